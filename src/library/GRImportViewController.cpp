/*
 * Drives the import form: a grouped table of four sections (preview, kind, fields, artwork) fed
 * from the request map importDict_. Its "mediaKind" entry picks the field rows through
 * fieldsForKind. Field texts live in texts_, one list per field group, indexed like that group's
 * field list. Kinds in the same group (song and music video, podcast and video podcast) therefore
 * share what was typed. The kind sheet and the cover picker rewrite importDict_ and reload the
 * table.
 */
#include "library/GRImportViewController.h"

#include "graphics/ImageData.h"
#include "library/GREditableImportTableViewCell.h"
#include "media/MediaPreviewController.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Image.h"
#include "ui/ImagePickerController.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QUrl>

namespace {

// The preview and artwork rows share the first identifier. Field rows are not dequeued at all.
const QString artworkCellId = QStringLiteral("ArtworkCell");
const QString kindCellId = QStringLiteral("KindCell");

QString text(const char *source)
{
    // Looks the text up in this class's translation context. Without a translation, the source
    // text itself comes back.
    return QCoreApplication::translate("GRImportViewController", source);
}

} // namespace

std::vector<std::pair<QString, QString>> GRImportViewController::humanizedMediaKinds()
{
    // The order here is the order of the kind sheet's buttons. The first value is what "mediaKind"
    // holds; the second is what the kind row and the sheet show.
    return {
        {QStringLiteral("song"), text("Song")},
        {QStringLiteral("music-video"), text("Music Video")},
        {QStringLiteral("podcast"), text("Podcast")},
        {QStringLiteral("videoPodcast"), text("Video Podcast")},
        {QStringLiteral("tv-episode"), text("TV Episode")},
        {QStringLiteral("feature-movie"), text("Movie")},
    };
}

QString GRImportViewController::fieldGroup(const QString &kind)
{
    // Two kinds borrow the fields of another, so "videoPodcast" gives "podcast". Every other kind
    // is its own group, so "song" gives "song".
    if (kind == QLatin1String("music-video"))
        return QStringLiteral("song");
    if (kind == QLatin1String("videoPodcast"))
        return QStringLiteral("podcast");
    return kind;
}

// A field's position in the returned list is its slot in texts_ for the kind's group. An unknown
// or empty kind gets no fields.
std::vector<GRImportViewController::Field> GRImportViewController::fieldsForKind(const QString &kind)
{
    const Field title{QStringLiteral("title"), text("An awesome title.")};
    const Field genre{QStringLiteral("genre"), text("An awesome genre."), false, {}};
    // Year, episode and season are number-pad fields, and their placeholders are literal digits,
    // not translated texts.
    const Field year{QStringLiteral("year"), QStringLiteral("2013"), true, {}};
    const Field episode{QStringLiteral("episode"), QStringLiteral("1"), true, {}};
    const QString group = fieldGroup(kind);
    if (group == QLatin1String("song"))
        return {{QStringLiteral("title"), text("An awesome title."), false, text("Song")},
                {QStringLiteral("artist"), text("An awesome artist.")},
                {QStringLiteral("album"), text("An awesome album.")},
                genre,
                year};
    if (group == QLatin1String("podcast"))
        return {title, {QStringLiteral("name"), text("An awesome podcast name.")}, episode, genre, year};
    if (group == QLatin1String("tv-episode"))
        return {title,
                {QStringLiteral("series"), text("An awesome series name.")},
                {QStringLiteral("season"), QStringLiteral("1"), true, {}},
                episode,
                year};
    if (group == QLatin1String("feature-movie"))
        return {title, year};
    return {};
}

QString GRImportViewController::localizedText(const QString &key)
{
    // QT_TRANSLATE_NOOP only marks these labels for extraction. They are translated when looked
    // up, through text().
    static const std::map<QString, const char *> shown{
        {QStringLiteral("title"), QT_TRANSLATE_NOOP("GRImportViewController", "Title")},
        {QStringLiteral("artist"), QT_TRANSLATE_NOOP("GRImportViewController", "Artist")},
        {QStringLiteral("album"), QT_TRANSLATE_NOOP("GRImportViewController", "Album")},
        {QStringLiteral("genre"), QT_TRANSLATE_NOOP("GRImportViewController", "Genre")},
        {QStringLiteral("year"), QT_TRANSLATE_NOOP("GRImportViewController", "Year")},
        {QStringLiteral("name"), QT_TRANSLATE_NOOP("GRImportViewController", "Name")},
        {QStringLiteral("episode"), QT_TRANSLATE_NOOP("GRImportViewController", "Episode")},
        {QStringLiteral("series"), QT_TRANSLATE_NOOP("GRImportViewController", "Series")},
        {QStringLiteral("season"), QT_TRANSLATE_NOOP("GRImportViewController", "Season")},
        {QStringLiteral("kind"), QT_TRANSLATE_NOOP("GRImportViewController", "Kind")},
    };
    const auto found = shown.find(key);
    // A key without a label is translated as its own source text.
    return found == shown.end() ? text(key.toUtf8().constData()) : text(found->second);
}

GRImportViewController::GRImportViewController(QObject *parent)
    : ui::TableViewController(ui::TableViewStyle::Grouped, parent)
{
    // The texts of every field group start as the fields do, before any view: a caller may fill a
    // field before the form is shown.
    for (const auto &[kind, shown] : humanizedMediaKinds()) {
        QStringList &texts = texts_[fieldGroup(kind)];
        // Song comes before music video in humanizedMediaKinds, so the "song" group is filled
        // once, from the song fields, and music video then finds it non-empty. The same happens
        // for podcast and video podcast.
        if (texts.isEmpty()) {
            for (const Field &field : fieldsForKind(kind))
                texts << field.initialText;
        }
    }
}

GRImportViewController::~GRImportViewController() = default;

void GRImportViewController::setImportDict(const QVariantMap &request)
{
    // Only the request is replaced; texts_ is left alone, so texts typed earlier stay with their
    // groups. Before the view loads, the first display reads the new map anyway.
    importDict_ = request;
    if (isViewLoaded())
        tableView()->reloadData();
}

QString GRImportViewController::mediaKind() const
{
    // A request without "mediaKind" gives an empty kind, and so no field rows.
    return importDict_.value(QStringLiteral("mediaKind")).toString();
}

QString GRImportViewController::fieldText(const QString &key) const
{
    const std::vector<Field> fields = fieldsForKind(mediaKind());
    const auto group = texts_.find(fieldGroup(mediaKind()));
    // Finds the key's slot in the current kind's field list. QStringList::value gives an empty
    // text when the slot is missing, and a key the kind lacks gives an empty text as well.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key == key)
            return group == texts_.end() ? fields[i].initialText : group->second.value(static_cast<qsizetype>(i));
    }
    return {};
}

void GRImportViewController::setFieldText(const QString &key, const QString &value)
{
    keepFieldText(key, value);
    // A field on screen shows the new text at once.
    if (isViewLoaded())
        tableView()->reloadData();
}

void GRImportViewController::keepFieldText(const QString &key, const QString &value)
{
    // Writes only when the key belongs to the current kind. A key of another kind changes nothing,
    // and nothing is reloaded, so a field being typed in is not rebuilt.
    const std::vector<Field> fields = fieldsForKind(mediaKind());
    const auto group = texts_.find(fieldGroup(mediaKind()));
    if (group == texts_.end())
        return; // a kind without fields
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key == key && static_cast<qsizetype>(i) < group->second.size())
            group->second[static_cast<qsizetype>(i)] = value;
    }
}

void GRImportViewController::viewDidLoad()
{
    // The base class runs first; the bar buttons and cell factories follow.
    ui::TableViewController::viewDidLoad();
    setTitle(text("Import Media"));
    auto *cancel = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, this);
    cancel->setAction(this, [this] { _cancelJob(); });
    navigationItem()->setLeftBarButtonItem(cancel);
    auto *done = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    done->setAction(this, [this] { _finishImporting(); });
    navigationItem()->setRightBarButtonItem(done);

    tableView()->registerCellFactory(artworkCellId, [] {
        // Subtitle style provides the detail label that the artwork row fills.
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, artworkCellId);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    });
    tableView()->registerCellFactory(kindCellId, [] {
        // The kind row shows the kind where a field would be; a tap on it opens the kind sheet.
        auto cell = std::make_unique<GREditableImportTableViewCell>(kindCellId);
        // Read-only, with no focus and no mouse events, the field lets the tap reach the row, so
        // didSelectRow opens the kind sheet. Selection comes back on because the cell's
        // constructor turns it off.
        cell->textField()->setReadOnly(true);
        cell->textField()->setFocusPolicy(Qt::NoFocus);
        cell->textField()->setAttribute(Qt::WA_TransparentForMouseEvents);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
        return cell;
    });
}

void GRImportViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    if (ui::Application *application = ui::Application::shared()) {
        // The current style is kept so viewWillDisappear can put it back.
        existingStatusBarStyle_ = static_cast<int>(application->statusBarStyle());
        application->setStatusBarStyle(ui::Application::StatusBarStyle::Default, animated);
    }
}

void GRImportViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    ui::Application *application = ui::Application::shared();
    // The style is restored only when one was saved, that is, when an application existed as the
    // view appeared.
    if (application && existingStatusBarStyle_)
        application->setStatusBarStyle(static_cast<ui::Application::StatusBarStyle>(*existingStatusBarStyle_), animated);
}

int GRImportViewController::numberOfSections(ui::TableView &)
{
    // The count is fixed, whatever the kind.
    return 4;
}

int GRImportViewController::numberOfRowsInSection(ui::TableView &, int section)
{
    // For example, a song has 5 field rows, a movie 2 and an unknown kind 0; every other section
    // has one row.
    return section == FieldSection ? static_cast<int>(fieldsForKind(mediaKind()).size()) : 1;
}

qreal GRImportViewController::heightForRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    // The artwork row is taller so that it can hold the 72-point cover.
    return indexPath.section == ArtworkSection ? 88 : 48;
}

std::unique_ptr<ui::TableViewCell> GRImportViewController::cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    switch (indexPath.section) {
    case PreviewSection: {
        auto cell = tableView.dequeueReusableCellWithIdentifier(artworkCellId);
        // The preview row reuses the artwork cell, so the cover and detail text left from that use
        // are cleared.
        cell->imageView()->setImage(QImage());
        cell->textLabel()->setText(text("Preview Media"));
        cell->detailTextLabel()->setText({});
        return cell;
    }
    case KindSection: {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kindCellId);
        auto *kindCell = static_cast<GREditableImportTableViewCell *>(cell.get());
        kindCell->keyLabel()->setText(localizedText(QStringLiteral("kind")));
        QString shown;
        for (const auto &[key, name] : humanizedMediaKinds()) {
            if (key == mediaKind())
                shown = name;
        }
        // A kind missing from humanizedMediaKinds shows an empty field.
        kindCell->textField()->setText(shown);
        return cell;
    }
    case FieldSection: {
        const std::vector<Field> fields = fieldsForKind(mediaKind());
        // at() expects a row below the field count, which numberOfRowsInSection guarantees for
        // this section.
        return fieldCell(fields.at(static_cast<std::size_t>(indexPath.row)));
    }
    default:
        return artworkCell(tableView);
    }
}

std::unique_ptr<ui::TableViewCell> GRImportViewController::fieldCell(const Field &field)
{
    // Each field row is built fresh, so a validator or text connection from an earlier field never
    // carries over.
    auto cell = std::make_unique<GREditableImportTableViewCell>();
    cell->keyLabel()->setText(localizedText(field.key));
    QLineEdit *edit = cell->textField();
    edit->setPlaceholderText(field.placeholder);
    edit->setText(fieldText(field.key));
    edit->setAccessibleName(localizedText(field.key));
    if (field.numberPad) {
        // "\d*" accepts only digits, with an empty field included.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
        edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
    }
    // Each keystroke is kept without a reload, so the field keeps its focus. The key is resolved
    // against the kind that is current at the time of the edit.
    connect(edit, &QLineEdit::textEdited, this, [this, key = field.key](const QString &typed) { keepFieldText(key, typed); });
    return cell;
}

std::unique_ptr<ui::TableViewCell> GRImportViewController::artworkCell(ui::TableView &tableView)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(artworkCellId);
    // The cover comes from importDict_'s "metadata" map under "imageData". If it is missing, the
    // bytes are empty and the row shows no image.
    const QByteArray bytes = importDict_.value(QStringLiteral("metadata")).toMap().value(QStringLiteral("imageData")).toByteArray();
    const QImage cover = graphics::ImageData::imageWithImage(graphics::ImageData::decode(bytes), QSizeF(72, 72));
    cell->imageView()->setImage(bytes.isEmpty() ? QImage() : cover);
    cell->textLabel()->setText(text("Cover Art"));
    cell->detailTextLabel()->setText(text("Tap to change."));
    return cell;
}

void GRImportViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    switch (indexPath.section) {
    case PreviewSection:
        previewMedia();
        break;
    case KindSection:
        // The kind row is deselected at once because the sheet shows the choice.
        tableView.deselectRowAtIndexPath(indexPath, true);
        showKindSheet();
        break;
    case ArtworkSection:
        // The artwork row stays selected until the picker ends; finish then deselects it through
        // savedIndex_.
        pickCover(indexPath);
        break;
    // Taps on field rows do nothing here; the cell's own text field handles editing.
    default:
        break;
    }
}

void GRImportViewController::previewMedia()
{
    auto preview = std::make_unique<media::MediaPreviewController>(
        QUrl::fromLocalFile(importDict_.value(QStringLiteral("path")).toString()));
    preview->setShouldAutoplay(true);
    presentViewController(std::move(preview), true);
}

void GRImportViewController::showKindSheet()
{
    QStringList names;
    for (const auto &[key, name] : humanizedMediaKinds())
        names << name;
    // The buttons carry the display names. actionSheetWillDismiss maps a chosen title back to its
    // key, so the names must stay distinct.
    auto sheet = std::make_unique<ui::ActionSheet>(QString(), this, text("Cancel"), QString(), names);
    sheet->setTag(kindSheetTag);
    ui::ActionSheet::showInView(std::move(sheet), view());
}

void GRImportViewController::actionSheetClickedButton(ui::ActionSheet &, int)
{
}

void GRImportViewController::actionSheetWillDismiss(ui::ActionSheet &actionSheet, int buttonIndex)
{
    // Cancel keeps the kind. Any other button replaces "mediaKind" with the key whose name
    // matches. The reload that follows in either case rebuilds the field rows from the group's
    // kept texts.
    if (buttonIndex != actionSheet.cancelButtonIndex()) {
        const QString title = actionSheet.buttonTitleAtIndex(buttonIndex);
        for (const auto &[key, name] : humanizedMediaKinds()) {
            if (name == title)
                importDict_.insert(QStringLiteral("mediaKind"), key);
        }
    }
    tableView()->reloadData();
}

void GRImportViewController::pickCover(const ui::IndexPath &row)
{
    // One picker at a time: a tap while the picker is open is ignored.
    if (picker_)
        return;
    savedIndex_ = row;
    picker_ = new ui::ImagePickerController(view());
    // Shared by picking, cancelling and failing. It deselects the artwork row, forgets it and
    // schedules the picker's deletion with deleteLater.
    const auto finish = [this] {
        if (savedIndex_)
            tableView()->deselectRowAtIndexPath(*savedIndex_, true);
        savedIndex_.reset();
        if (picker_)
            picker_->deleteLater();
    };
    connect(picker_, &ui::ImagePickerController::didFinishPickingMedia, this,
            [this, finish](const QImage &original, const QImage &) {
                QVariantMap metadata = importDict_.value(QStringLiteral("metadata")).toMap();
                // The original image, encoded as JPEG at quality 100, replaces any earlier cover;
                // the second image is not used. The metadata map is a copy, so it has to be stored
                // back.
                metadata.insert(QStringLiteral("imageData"), graphics::ImageData::jpeg(original, 100));
                importDict_.insert(QStringLiteral("metadata"), metadata);
                finish();
                // The reload comes after finish, so the artwork row shows the new cover
                // unselected.
                tableView()->reloadData();
            });
    connect(picker_, &ui::ImagePickerController::didCancel, this, finish);
    connect(picker_, &ui::ImagePickerController::didFail, this, finish);
    picker_->present();
}

void GRImportViewController::alertViewClickedButton(ui::AlertView &, int)
{
}

void GRImportViewController::gremlinImportWasSuccessful(const QVariantMap &)
{
}

void GRImportViewController::gremlinImportDidFailWithError(QObject *, const QString &errorDescription)
{
    // Shows the error description in an alert with a single Dismiss button, with this controller
    // as the delegate.
    ui::AlertView::show(text("Import Failed"), errorDescription, this, text("Dismiss"));
}

void GRImportViewController::_cancelJob()
{
}

void GRImportViewController::_finishImporting()
{
}
