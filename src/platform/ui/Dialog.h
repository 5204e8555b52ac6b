#pragma once

#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace ui {

// What alerts and action sheets share: the button titles and indexes, the tag, showing the
// overlay and recording it with the DialogHook, and the one way a dialog closes. A shown dialog
// belongs to the application object until it closes, then deletes itself.
//
// A click (or the hook's press, or a key) runs clickButtonAtIndex: the subclass tells its delegate
// of the click, then the dialog closes. Closing tells the subclass (willDismiss) before the overlay
// fades and dismissed() is emitted. A delegate may delete the dialog from either call; the dialog
// notices and stops there.
class Dialog : public QObject {
    Q_OBJECT

public:
    ~Dialog() override;

    const QString &title() const { return title_; }
    qint64 tag() const { return tag_; }
    void setTag(qint64 tag) { tag_ = tag; }

    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    QString buttonTitleAtIndex(int index) const { return buttonTitles_.value(index); }
    QStringList buttonTitles() const { return buttonTitles_; }
    // -1 when the dialog has no cancel button.
    int cancelButtonIndex() const { return cancelIndex_; }
    bool isVisible() const { return visible_; }

    // What a click on the button does: the delegate is told, then the dialog closes. Answers false
    // for an index that names no button or a dialog that is not on screen.
    bool clickButtonAtIndex(int index);
    // Closes the dialog as if the button had been pressed, without a click reaching the delegate.
    void dismissWithClickedButtonIndex(int index, bool animated);

signals:
    void dismissed(int buttonIndex);

protected:
    Dialog(QString title, QStringList buttonTitles, int cancelIndex, int destructiveIndex);

    // Takes ownership away from the caller and shows the dialog over the window of the view;
    // answers the dialog for use while it is on screen.
    template <typename Kind>
    static Kind *keepAndPresent(std::unique_ptr<Kind> dialog, QWidget *view)
    {
        Kind *shown = dialog.release();
        keep(shown, view);
        return shown;
    }

    virtual DialogOverlay *makeOverlay(QWidget *host, std::vector<DialogOverlay::Button> buttons) = 0;
    virtual DialogHook::Kind kind() const = 0;
    // The texts the hook records besides the title and buttons.
    virtual void describe(DialogHook::Record &record) const;
    virtual void tellClicked(int index) = 0;
    virtual void tellWillDismiss(int index);

private:
    static void keep(Dialog *dialog, QWidget *view);
    void present(QWidget *view);
    void close(int index, bool animated);

    QString title_;
    QStringList buttonTitles_;
    int cancelIndex_;
    int destructiveIndex_;
    qint64 tag_ = 0;
    bool visible_ = false;
    QPointer<DialogOverlay> overlay_;
};

} // namespace ui
