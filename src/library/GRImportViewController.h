#pragma once

#include "library/GremlinListener.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/AlertViewDelegate.h"
#include "ui/IndexPath.h"
#include "ui/TableViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ui {
class ImagePickerController;
}

// A form that describes one media file for the outside media-import framework: its kind, the
// fields of that kind, and its cover art. The framework does not exist on this platform, so the
// finished form goes nowhere (Done and Cancel do nothing) and nothing in the application shows it;
// it is kept as a component.
//
// The request (importDict) holds "path", "mediaKind" (a key of humanizedMediaKinds) and
// "metadata", a map where a picked cover goes as JPEG bytes under "imageData".
class GRImportViewController : public ui::TableViewController,
                               public ui::ActionSheetDelegate,
                               public ui::AlertViewDelegate,
                               public GremlinListener {
    Q_OBJECT
public:
    // The tag of the kind sheet.
    static constexpr qint64 kindSheetTag = 0xfeedcafe;

    // One field of a kind: the key its label shows, its placeholder, whether it takes only digits,
    // and the text it starts with.
    struct Field {
        QString key;
        QString placeholder;
        bool numberPad = false;
        QString initialText;
    };

    // The kinds, key and shown name, in the order the kind sheet offers them.
    static std::vector<std::pair<QString, QString>> humanizedMediaKinds();
    // The fields of a kind, in order; kinds that share their fields answer the same list.
    static std::vector<Field> fieldsForKind(const QString &kind);
    // The shown text of a label key ("title" shows "Title").
    static QString localizedText(const QString &key);

    explicit GRImportViewController(QObject *parent = nullptr);
    ~GRImportViewController() override;

    QVariantMap importDict() const { return importDict_; }
    void setImportDict(const QVariantMap &request);
    QString mediaKind() const;
    // What the user typed into a field of the current kind (kinds that share their fields share
    // the texts too).
    QString fieldText(const QString &key) const;
    void setFieldText(const QString &key, const QString &text);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;
    void actionSheetWillDismiss(ui::ActionSheet &actionSheet, int buttonIndex) override;
    void alertViewClickedButton(ui::AlertView &alertView, int buttonIndex) override;

    void gremlinImportWasSuccessful(const QVariantMap &info) override;
    void gremlinImportDidFailWithError(QObject *import, const QString &errorDescription) override;

    // The bar buttons: there is nothing to hand the request to.
    void _cancelJob();
    void _finishImporting();

private:
    enum Section { PreviewSection = 0, KindSection = 1, FieldSection = 2, ArtworkSection = 3 };

    std::unique_ptr<ui::TableViewCell> artworkCell(ui::TableView &tableView);
    std::unique_ptr<ui::TableViewCell> fieldCell(const Field &field);
    void showKindSheet();
    void pickCover(const ui::IndexPath &row);
    void previewMedia();
    // Keeps the text of a field of the current kind without redrawing (the field itself typed it).
    void keepFieldText(const QString &key, const QString &value);
    // Which group of shared texts a kind uses.
    static QString fieldGroup(const QString &kind);

    QVariantMap importDict_;
    std::map<QString, QStringList> texts_; // per field group, one text per field
    std::optional<int> existingStatusBarStyle_;
    std::optional<ui::IndexPath> savedIndex_;
    QPointer<ui::ImagePickerController> picker_;
};
