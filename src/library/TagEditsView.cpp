// The tag editor's screen: its bar, the cover button, the two sections of rows and their fields.

#include "library/TagEditsViewController.h"

#include "common/AppServices.h"
#include "common/SkinSteps.h"
#include "foundation/Dispatch.h"
#include "graphics/ImageData.h"
#include "library/model/Album.h"
#include "library/model/Song.h"
#include "media/MediaPreviewController.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/FixedWidthBlock.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImagePickerController.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Section 0 holds the two action rows and section 1 the six tag rows. The row numbers of section 1
// are the TagField values in order.
enum Section { ActionSection = 0, TagSection = 1 };
enum ActionRow { SearchRow = 0, PreviewRow = 1 };

// The labels are only marked for translation here. tr() translates each one where a cell or field
// takes it, under the editor's context.
const char *const fieldLabels[tagFieldCount] = {
    QT_TRANSLATE_NOOP("TagEditsViewController", "Title"), QT_TRANSLATE_NOOP("TagEditsViewController", "Artist"),
    QT_TRANSLATE_NOOP("TagEditsViewController", "Album"), QT_TRANSLATE_NOOP("TagEditsViewController", "Year"),
    QT_TRANSLATE_NOOP("TagEditsViewController", "Track"), QT_TRANSLATE_NOOP("TagEditsViewController", "Genre"),
};

// Geometry in points: the cover block is 320 wide, a tag label fills the first 125, and the field
// starts at 135 and stops 10 short of the right edge.
constexpr int blockWidth = 320;
constexpr int labelWidth = 125;
constexpr int fieldLeft = 135;
constexpr int fieldRightMargin = 10;

// A tag row: the bold label and the field beside it, which runs to the cell's right edge whatever
// the cell's width.
class TagRowCell : public ui::TableViewCell {
public:
    // The cell reparents the field into its content view, so the field lives exactly as long as
    // the cell.
    TagRowCell(const QString &label, QLineEdit *field)
        : ui::TableViewCell(ui::TableViewCellStyle::Default)
        , label_(new ui::Label(label, contentView()))
        , field_(field)
    {
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        label_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue-Bold"), 14));
        label_->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field_->setParent(contentView());
        field_->setFont(ui::Font::named(QStringLiteral("HelveticaNeue"), 14));
        field_->setFrame(false);
        field_->setAttribute(Qt::WA_MacShowFocusRect, true);
        // Positions are set on each resize of the content view rather than by a layout, so the
        // field keeps its left edge at 135 for any cell width.
        contentView()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == contentView() && event->type() == QEvent::Resize) {
            const QSize size = contentView()->size();
            label_->setGeometry(0, 0, labelWidth, size.height());
            // The field is inset one point top and bottom. In a 320-wide cell it is 320 - 135 - 10
            // = 175 wide, and it is never narrower than 40.
            field_->setGeometry(fieldLeft, 1, qMax(40, size.width() - fieldLeft - fieldRightMargin), size.height() - 2);
        }
        return ui::TableViewCell::eventFilter(watched, event);
    }

private:
    ui::Label *label_;
    QLineEdit *field_;
};

} // namespace

void TagEditsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    QWidget *root = view();
    // The root view's key presses reach eventFilter, which closes a presented editor on Escape.
    root->installEventFilter(this);
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The editor's own bar serves when no navigation controller shows it (the player's modal editor).
    navBar_ = new ui::NavigationBar(root);
    auto *item = new ui::NavigationItem(this);
    auto *done = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Done, this);
    // Done and Save both call saveTags, which itself closes the editor when there is nothing to
    // write.
    done->setAction(this, [this] { saveTags(); });
    item->setLeftBarButtonItem(done);
    navBar_->setItems({item});
    layout->addWidget(navBar_);

    auto *save = new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Save, this);
    save->setAction(this, [this] { saveTags(); });
    // Save goes on the controller's navigation item, the one a navigation controller's bar shows.
    navigationItem()->setRightBarButtonItem(save);

    tagTableView_ = new ui::TableView(ui::TableViewStyle::Grouped, root);
    tagTableView_->setDataSource(this);
    tagTableView_->setDelegate(this);
    // The table must exist before makeHeader runs, because the header copies the table's
    // background colour.
    tagTableView_->setTableHeaderView(makeHeader());
    layout->addWidget(tagTableView_, 1);
    // The title depends on a song set up before the view loaded, so it is set as soon as the bar
    // exists.
    refreshTitle();
}

QWidget *TagEditsViewController::makeHeader()
{
    auto *header = new QWidget;
    header->resize(blockWidth, 110);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    // The header paints the table's background, so the area around the centred block matches the
    // grouped table.
    palette.setColor(QPalette::Window, tagTableView_->backgroundColor());
    header->setPalette(palette);

    // The cover sits where it would in a 320-point block centred in the table's width.
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *block = new ui::FixedWidthBlock(QSize(blockWidth, 110), header);
    row->addWidget(block);

    albumArt_ = new ui::Button(ui::Button::Type::Custom, block->content());
    albumArt_->setGeometry(25, 10, 80, 80);
    albumArt_->setAutoFillBackground(true);
    QPalette coverPalette = albumArt_->palette();
    coverPalette.setColor(QPalette::Button, Qt::darkGray);
    coverPalette.setColor(QPalette::Window, Qt::darkGray);
    albumArt_->setPalette(coverPalette);
    albumArt_->setAccessibleName(tr("Cover"));
    albumArt_->setToolTip(tr("Choose a cover picture"));
    albumArt_->setFocusPolicy(Qt::StrongFocus);
    // A mouse press opens the picker through touchUpInside. The clicked handler below skips
    // presses made with the pointer over the button, so one press opens one picker.
    connect(albumArt_, &ui::Button::touchUpInside, this, &TagEditsViewController::selectedAlbumArtButton);
    connect(albumArt_, &QAbstractButton::clicked, this, [this](bool) {
        // The keyboard presses the button without a touch.
        if (!albumArt_->underMouse())
            selectedAlbumArtButton();
    });
    // A cover already chosen in this set-up wins over the album's stored art, so a rebuilt header
    // keeps the user's pick.
    showCover(chosenCover_.value_or(imageData_));
    return header;
}

void TagEditsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    refreshTitle();
}

void TagEditsViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The skin is applied on every appearance, to the controller's bar settings and to the own bar
    // when it exists.
    applySkinSteps(services_.skins(), *this, SkinStep::BarStyle | SkinStep::BarTint | SkinStep::TitleColor);
    if (navBar_)
        applySkinSteps(services_.skins(), *navBar_, SkinStep::BarStyle | SkinStep::BarTint | SkinStep::TitleColor);
    // Back from the album lookup without a track picked.
    albumLookupLeft();
}

// Escape closes an editor shown over the window (the player's) without saving, as other dialogs do.
bool TagEditsViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only a presented editor closes on Escape, and not while a save of the shown song runs. The
    // key is consumed in that case; otherwise it passes on.
    if (watched == view() && event->type() == QEvent::KeyPress && presentingViewController()
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !isSaving()) {
        dismissViewController(true);
        return true;
    }
    return ui::ViewController::eventFilter(watched, event);
}

QString TagEditsViewController::barTitle() const
{
    // With a song, the title is the song's name and its album's name. With only a path, it is the
    // loaded title and album, e.g. "Song - Album". With neither, it is the generic title.
    if (selectedSong_)
        return QStringLiteral("%1 - %2").arg(selectedSong_->name(), selectedAlbum_ ? selectedAlbum_->name() : QString());
    if (!filePath_.isEmpty())
        return QStringLiteral("%1 - %2").arg(loaded_[TagField::Title], loaded_[TagField::Album]);
    return tr("Edit Tags");
}

void TagEditsViewController::refreshTitle()
{
    const QString title = barTitle();
    setTitle(title);
    // Both the controller's title and the own bar's first item carry the text, whichever of the
    // two is on screen.
    if (navBar_ && !navBar_->items().isEmpty())
        navBar_->items().constFirst()->setTitle(title);
    // Inside a navigation controller its bar shows the title and Save; the own bar would only repeat
    // them.
    if (navBar_)
        navBar_->setVisible(navigationController() == nullptr);
}

void TagEditsViewController::refreshFields()
{
    if (tagTableView_)
        tagTableView_->reloadData();
}

void TagEditsViewController::showCover(const QByteArray &bytes)
{
    if (albumArt_)
        albumArt_->setBackgroundImage(ui::Image::fromData(bytes));
}

void TagEditsViewController::showSavingState()
{
    const bool saving = isSaving();
    // Save and Done are both disabled while the shown set-up has a save under way, so a second
    // save of it cannot start from the bar.
    if (ui::BarButtonItem *save = navigationItem()->rightBarButtonItem())
        save->setEnabled(!saving);
    if (navBar_ && !navBar_->items().isEmpty()) {
        if (ui::BarButtonItem *done = navBar_->items().constFirst()->leftBarButtonItem())
            done->setEnabled(!saving);
    }
}

QLineEdit *TagEditsViewController::textField(TagField field) const
{
    // The QPointer clears itself when the row's field is destroyed along with its cell, so a row
    // that is not built answers null.
    return fields_[static_cast<std::size_t>(field)];
}

ui::TableView *TagEditsViewController::tagTableView() const { return tagTableView_; }
ui::NavigationBar *TagEditsViewController::navBar() const { return navBar_; }
ui::Button *TagEditsViewController::albumArt() const { return albumArt_; }

int TagEditsViewController::numberOfSections(ui::TableView &)
{
    return 2;
}

int TagEditsViewController::numberOfRowsInSection(ui::TableView &, int section)
{
    // Two action rows, then one row for each of the six tag fields.
    return section == ActionSection ? 2 : static_cast<int>(tagFieldCount);
}

std::unique_ptr<ui::TableViewCell> TagEditsViewController::cellForRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    if (indexPath.section == ActionSection) {
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default);
        cell->textLabel()->setText(indexPath.row == SearchRow ? tr("Set tags by Search") : tr("Preview Media"));
        cell->textLabel()->setTextAlignment(Qt::AlignHCenter);
        // The lookup is pushed, so an editor shown without a navigation controller cannot open it.
        if (indexPath.row == SearchRow && !navigationController())
            cell->textLabel()->setTextColor(Qt::gray);
        return cell;
    }
    // Tag rows map straight onto TagField: row 3 is Year.
    const auto field = static_cast<TagField>(indexPath.row);
    // Each build makes a new field from current_, so a reload shows the values the editor holds,
    // not those typed into an old field.
    auto *edit = new QLineEdit(current_[field]);
    edit->setCursorPosition(0); // a long value shows its beginning
    edit->setAccessibleName(tr(fieldLabels[indexPath.row]));
    // textEdited fires for typing only, not for setText, so the writes made by setCurrentValue do
    // not come back through here.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { current_[field] = text; });
    connect(edit, &QLineEdit::returnPressed, edit, [edit] { edit->clearFocus(); });
    // The slot keeps the latest field built for the row, and textField reads it.
    fields_[static_cast<std::size_t>(field)] = edit;
    return std::make_unique<TagRowCell>(tr(fieldLabels[indexPath.row]), edit);
}

void TagEditsViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    if (indexPath.section == ActionSection) {
        if (indexPath.row == PreviewRow)
            previewMedia();
        else
            setTagsBySearch();
    } else if (QLineEdit *edit = textField(static_cast<TagField>(indexPath.row))) {
        // Selecting a tag row puts the caret in that row's field.
        edit->setFocus(Qt::OtherFocusReason);
    }
    // The row is deselected at once, so the table shows no lasting selection.
    tableView.deselectRowAtIndexPath(indexPath, false);
}

void TagEditsViewController::selectedAlbumArtButton()
{
    // While a picker is open, another press does nothing. picker_ turns null once the picker is
    // deleted, which lets the next press open one.
    if (picker_)
        return;
    picker_ = new ui::ImagePickerController(view());
    picker_->setAllowsEditing(true);
    const auto done = [this] {
        if (picker_)
            picker_->deleteLater();
    };
    connect(picker_, &ui::ImagePickerController::didFinishPickingMedia, this,
            [this, done](const QImage &, const QImage &edited) {
                // The edited image, not the original one, becomes the cover.
                coverPicked(edited);
                done();
            });
    connect(picker_, &ui::ImagePickerController::didCancel, this, done);
    connect(picker_, &ui::ImagePickerController::didFail, this, [this, done](const QString &path) {
        // A file that cannot be read as a picture is reported with its path, and the picker is
        // closed.
        ui::AlertView::show(tr("Not a picture"), tr("\"%1\" could not be read as a picture.").arg(path), nullptr, tr("OK"));
        done();
    });
    picker_->present();
}

// The cover is written as PNG bytes, made off the main thread; a very large picture is brought down
// to a size that suits a cover first.
void TagEditsViewController::coverPicked(const QImage &edited)
{
    constexpr int largestSide = 1200;
    // The set-up number taken now lets a cover that finishes after the editor was set up for
    // another song be dropped.
    const quint64 generation = generation_;
    QPointer<TagEditsViewController> self(this);
    // Scaling and PNG encoding run on a background thread, with the image captured by value. Only
    // the bytes go back to the main thread.
    foundation::Dispatch::toBackground([self, generation, edited] {
        const QByteArray bytes = graphics::ImageData::png(graphics::ImageData::scaledToFit(edited, largestSide));
        foundation::Dispatch::toMain([self, generation, bytes] {
            // The result is dropped if the editor is gone, if it was set up again, or if encoding
            // gave no bytes.
            if (self && generation == self->generation_ && !bytes.isEmpty())
                self->setCover(bytes);
        });
    });
}

void TagEditsViewController::previewMedia()
{
    if (filePath_.isEmpty())
        return;
    auto preview = std::make_unique<media::MediaPreviewController>(QUrl::fromLocalFile(filePath_));
    preview->setShouldAutoplay(true);
    // The preview is presented modally and starts playing at once.
    presentViewController(std::move(preview), true);
}
