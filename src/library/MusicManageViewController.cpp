/*
 * Shows the music folder's entries, not the library's records, as one table section. prepareTable
 * lists the folder through LibraryScanner::contentPaths, keeps only the entry names and drops all
 * cached tags. cellForRow shows a row's cached tags, or else its bare name while readInBackground
 * reads the tags off the main thread. entryArrived caches the result, reloads that one row and
 * emits entryRead. A click opens an action sheet whose title is the row's full path; its buttons
 * edit tags (only for a file the library already records), play the file, or hand it to the
 * import. Delete removes the file from the disk.
 */
#include "library/MusicManageViewController.h"

#include "common/AppServices.h"
#include "common/MenuButton.h"
#include "common/SettingsKeys.h"
#include "library/LibraryScanner.h"
#include "library/MusicMetadata.h"
#include "library/TagEditsViewController.h"
#include "library/TagFileWriter.h"
#include "library/lists/LibraryPlayback.h"
#include "library/model/Song.h"
#include "library/MusicPlayerViewController.h"

#include "foundation/Dispatch.h"
#include "foundation/Settings.h"
#include "store/ManagedObjectContext.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TabBarItem.h"
#include "ui/TextAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {
// The one identifier cells are dequeued and made under, so a reused cell is always a Subtitle cell
// with a detail label.
const QString kCellIdentifier = QStringLiteral("Cell");
constexpr qreal kRowHeight = 55;
// Button indices in the order didSelectRow gives the sheet its titles: "Edit Tags" first, then
// "Play", then "Library >".
constexpr int kEditTags = 0;
constexpr int kPlay = 1;
constexpr int kAddToLibrary = 2;

// Runs on a background thread. Each MusicMetadata getter reads the file again, so one entry costs
// three reads.
MusicManageViewController::EntryInfo readEntry(const QString &path)
{
    const MusicMetadata metadata(QUrl::fromLocalFile(path));
    return {metadata.getTitle(), metadata.getArtist(), metadata.getArtwork()};
}
} // namespace

MusicManageViewController::MusicManageViewController(AppServices &services, QObject *parent)
    : ui::TableViewController(ui::TableViewStyle::Plain, parent)
    , services_(services)
{
    // Set on the navigation bars' shared appearance, not on this controller's own bar.
    ui::TextAttributes title;
    title.foregroundColor = QColor(68, 68, 68);
    title.shadowColor = Qt::transparent;
    ui::NavigationBar::appearance().titleTextAttributes = title;
}

MusicManageViewController::~MusicManageViewController() = default;

void MusicManageViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    setTitle(tr("Library"));
    if (ui::NavigationController *navigation = navigationController()) {
        ui::TabBarItem *item = ui::TabBarItem::of(navigation);
        item->setTitle(tr("Music"));
        item->setTag(0);
    }
    auto *button = new ui::Button(ui::Button::Type::Custom);
    button->setFixedSize(56, 26);
    button->setBackgroundImage(ui::Image::named(QStringLiteral("NowPlayingIcon")));
    button->setAccessibleName(tr("Now Playing"));
    connect(button, &ui::Button::touchUpInside, this, [this] { libraryPlayback::presentPlayer(*this, services_.playerControls()); });
    // Built once and kept; setNowPlayingButton only shows or hides it.
    barNowPlayingButtonItem_ = new ui::BarButtonItem(button, this);
    installMenuButton(*this);
}

void MusicManageViewController::viewWillAppear(bool animated)
{
    // The folder is listed again each time the screen appears, so files added or removed elsewhere
    // show up, and every row's tags are read again.
    prepareTable();
    ui::TableViewController::viewWillAppear(animated);
    setNowPlayingButton();
    if (ui::NavigationController *navigation = navigationController())
        navigation->navigationBar()->setBarTintColor(Qt::white);
}

void MusicManageViewController::setNowPlayingButton()
{
    // The right-hand item is there only while music plays, and it is removed otherwise.
    navigationItem()->setRightBarButtonItem(libraryPlayback::isPlaying(services_.playerControls()) ? barNowPlayingButtonItem_.data() : nullptr);
}

void MusicManageViewController::prepareTable()
{
    // Only the names are kept; pathAtRow joins them to the folder again.
    fileList_.clear();
    for (const QString &path : LibraryScanner::contentPaths(services_.settings(), *services_.tagFileWriter()))
        fileList_ << QFileInfo(path).fileName();
    // Tags read earlier may be stale: the files can have changed meanwhile.
    infos_.clear();
    // Before the view is loaded there is no table to tell.
    if (isViewLoaded())
        tableView()->reloadData();
}

QString MusicManageViewController::pathAtRow(int row) const
{
    // An out-of-range row gives an empty path, which deleteFileAtIndex treats as "nothing to
    // delete".
    if (row < 0 || row >= fileList_.size())
        return {};
    // The folder is read from the settings again on each call. For example, folder "/m" and entry
    // "a.mp3" give "/m/a.mp3".
    return QStringLiteral("%1/%2").arg(services_.settings().value(settingsKeys::installDirectory),
                                       fileList_.at(row));
}

const MusicManageViewController::EntryInfo *MusicManageViewController::infoForPath(const QString &path) const
{
    const auto found = infos_.constFind(path);
    // The pointer points into the hash, so a caller should not keep it across an insert, remove or
    // clear of infos_.
    return found == infos_.constEnd() ? nullptr : &found.value();
}

int MusicManageViewController::numberOfRowsInSection(ui::TableView &, int section)
{
    // Everything lives in section 0; any other section is empty.
    return section == 0 ? int(fileList_.size()) : 0;
}

qreal MusicManageViewController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return kRowHeight;
}

std::unique_ptr<ui::TableViewCell> MusicManageViewController::cellForRow(ui::TableView &tableView,
                                                                         const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    const QString path = pathAtRow(indexPath.row);
    if (const EntryInfo *info = infoForPath(path)) {
        cell->textLabel()->setText(info->title);
        cell->detailTextLabel()->setText(info->artist);
        cell->imageView()->setImage(info->artwork);
    } else {
        cell->textLabel()->setText(fileList_.value(indexPath.row));
        cell->detailTextLabel()->setText({});
        cell->imageView()->setImage({});
        readInBackground(path);
    }
    return cell;
}

void MusicManageViewController::readInBackground(const QString &path)
{
    // A read already under way for this path is not started again, for example when a row scrolls
    // out of view and back before its tags arrive.
    if (reading_.value(path))
        return;
    reading_.insert(path, true);
    // If the controller is destroyed while the read runs, the result is dropped on the main
    // thread. The path is then never removed from reading_, but that hash dies with the
    // controller.
    QPointer<MusicManageViewController> self(this);
    foundation::Dispatch::toBackground([self, path] {
        EntryInfo info = readEntry(path);
        foundation::Dispatch::toMain([self, path, info = std::move(info)] {
            if (self)
                self->entryArrived(path, info);
        });
    });
}

void MusicManageViewController::entryArrived(const QString &path, const EntryInfo &info)
{
    // The row is looked up again by name, because the list may have been rebuilt or rows deleted
    // while the read ran. The path check rejects a same-named entry that belongs to a different
    // folder.
    reading_.remove(path);
    infos_.insert(path, info);
    if (isViewLoaded()) {
        const int row = int(fileList_.indexOf(QFileInfo(path).fileName()));
        if (row >= 0 && pathAtRow(row) == path)
            tableView()->reloadRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)}, ui::TableViewRowAnimation::None);
    }
    // Emitted whether or not the view is loaded.
    emit entryRead(path);
}

bool MusicManageViewController::canEditRow(ui::TableView &, const ui::IndexPath &)
{
    // Every row offers Delete.
    return true;
}

void MusicManageViewController::commitEditingStyle(ui::TableView &, ui::TableViewCellEditingStyle style,
                                                   const ui::IndexPath &indexPath)
{
    if (style == ui::TableViewCellEditingStyle::Delete)
        deleteFileAtIndex(indexPath.row);
}

void MusicManageViewController::deleteFileAtIndex(int row)
{
    const QString path = pathAtRow(row);
    if (path.isEmpty())
        return;
    // A sub-folder is not a file: it stays, and so does its row.
    if (!QFile::remove(path)) {
        ui::AlertView::show(tr("Could not delete"), tr("'%1' could not be removed.").arg(fileList_.at(row)), nullptr,
                            tr("OK"));
        return;
    }
    // The list shrinks before the table is told, so the table's row count already matches when the
    // row is deleted.
    fileList_.removeAt(row);
    infos_.remove(path);
    if (isViewLoaded())
        tableView()->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)}, ui::TableViewRowAnimation::Fade);
}

void MusicManageViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    // The path becomes the sheet's title, and actionSheetClickedButton reads it back from there.
    sheetPath_ = pathAtRow(indexPath.row);
    auto sheet = std::make_unique<ui::ActionSheet>(sheetPath_, this, tr("Cancel"), tr("Edit Tags"),
                                                   QStringList{tr("Play"), tr("Library >")});
    sheet->setTag(indexPath.row);
    ui::ActionSheet::showInView(std::move(sheet), view());
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void MusicManageViewController::actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex)
{
    // The path comes from the sheet's title, not from its tag or from sheetPath_.
    const QString path = actionSheet.title();
    if (buttonIndex == kEditTags) {
        editTags(path);
    } else if (buttonIndex == kPlay) {
        MusicPlayerViewController *player = services_.musicPlayer();
        // Only a regular file is played; a sub-folder or a file that has gone does nothing.
        if (player && QFileInfo(path).isFile()) {
            player->initWithPath(path);
            libraryPlayback::presentPlayer(*this, services_.playerControls());
        }
    } else if (buttonIndex == kAddToLibrary) {
        // "Library >": the file is handed to the import, which may leave it out.
        services_.importFile(path);
    }
}

void MusicManageViewController::editTags(const QString &path)
{
    TagEditsViewController *editor = services_.tagEditor();
    store::ManagedObjectContext *context = services_.managedObjectContext();
    // Without an editor, a store context or a navigation controller, the request is silently
    // ignored.
    if (!editor || !context || !navigationController())
        return;
    // The editor works on a library record: a file not recorded yet has to be added first.
    const auto found = context->executeFetchRequest(
        store::FetchRequest(QStringLiteral("Song"), store::Predicate::equal(QStringLiteral("songPath"), path)));
    // A failed fetch is treated like no match, so it also ends in the "Not in the library" alert;
    // when several songs share the path, the first one is edited.
    Song *song = found && !found->empty() ? dynamic_cast<Song *>(found->front()) : nullptr;
    if (!song) {
        ui::AlertView::show(tr("Not in the library"),
                            tr("Add '%1' to the library with \"Library >\" before editing its tags.")
                                .arg(QFileInfo(path).fileName()),
                            nullptr, tr("OK"));
        return;
    }
    navigationController()->pushViewController(editor->initWithSong(song), true);
}
