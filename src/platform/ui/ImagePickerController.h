#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/SquareCropDialog.h"

class QFileDialog;
class QWidget;

namespace ui {

// Lets the user pick a picture: a file dialog on the user's Pictures folder that offers image
// files, then, when editing is allowed, a square crop of the picture. Nothing blocks: the picture is
// decoded off the main thread and the answer comes by signal, exactly once per present(): picked or
// cancelled. The controller belongs to whoever made it; deleting it closes its dialogs.
class ImagePickerController : public QObject {
    Q_OBJECT
public:
    explicit ImagePickerController(QWidget *parent);
    ~ImagePickerController() override;

    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    // Where the file dialog opens; the Pictures folder (or the home folder when there is none)
    // unless set.
    QString directory() const;
    void setDirectory(const QString &directory) { directory_ = directory; }

    void present();
    // The dialog on screen while the user chooses a file, or the crop; null otherwise.
    QFileDialog *fileDialog() const;
    SquareCropDialog *cropDialog() const;

    // The file filters the dialog offers, images first.
    static QStringList nameFilters();

signals:
    // `edited` is the crop when editing is allowed, else the original.
    void didFinishPickingMedia(const QImage &original, const QImage &edited);
    void didCancel();
    // The chosen file could not be read as a picture; the picker has ended.
    void didFail(const QString &path);

private:
    void fileChosen(const QString &path);
    void pictureLoaded(const QString &path, const QImage &image);

    QPointer<QWidget> parent_;
    QPointer<QFileDialog> fileDialog_;
    QPointer<SquareCropDialog> cropDialog_;
    QString directory_;
    bool allowsEditing_ = false;
};

} // namespace ui
