/*
 * Lists every song in the library sorted by name and narrows the rows by a typed prefix through
 * SongNameFilter. While searching, table rows are mapped to list rows through searchRows_, and
 * every row lookup, playback queue and deletion goes through that mapping. Store changes
 * invalidate the filter and recompute the matches. The detail sheet remembers its song by object
 * id. The song is then looked up again when a button is pressed, so the action reaches that song
 * even if rows have moved.
 */
#include "library/lists/FileTableController.h"

#include "common/AppServices.h"
#include "library/SongRemoval.h"
#include "library/TagEditsViewController.h"
#include "library/lists/AlbumThumbnails.h"
#include "library/lists/LibraryPlayback.h"
#include "library/lists/PlayQueue.h"
#include "library/lists/SongCell.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "store/FetchedResultsController.h"
#include "store/ManagedObjectContext.h"
#include "ui/ActionSheet.h"
#include "ui/NavigationController.h"
#include "ui/SearchBar.h"

namespace {
const QString kCellIdentifier = QStringLiteral("Cell");
// The settings keys under which the row and section of the last opened sheet are written.
const QString kRowKey = QStringLiteral("row");
const QString kSectionKey = QStringLiteral("section");
// Button indexes as the sheet reports them: the Delete button, then the first other button.
constexpr int kDeleteButton = 0;
constexpr int kEditTagsButton = 1;
} // namespace

FileTableController::FileTableController(AppServices &services, QObject *parent)
    : LibraryListController(services, parent)
{
}

FileTableController::~FileTableController() = default;

// No predicate, so every song is listed, ordered by name.
store::FetchRequest FileTableController::fetchRequest() const
{
    return store::FetchRequest(QStringLiteral("Song"), {}, {{QStringLiteral("name"), true}});
}

void FileTableController::viewDidLoad()
{
    LibraryListController::viewDidLoad();
    performFetch();
    buildNowPlayingButton();
    auto *bar = new ui::SearchBar;
    bar->setPlaceholder(tr("Search"));
    // Each text change rebuilds the results from the whole list.
    connect(bar, &ui::SearchBar::textChanged, this, &FileTableController::filterContentForSearchText);
    // Reading every name takes a moment on a long list: done when the field is entered, not on the
    // first keystroke.
    connect(bar, &ui::SearchBar::editingBegan, this, [this] {
        if (store::FetchedResultsController *results = fetchedResultsController())
            filter_.prepare(*results);
    });
    searchBar_ = bar;
    tableView()->setTableHeaderView(bar);
}

void FileTableController::viewDidAppear(bool animated)
{
    LibraryListController::viewDidAppear(animated);
    setNowPlayingButton();
    applySkin(SkinStep::BarStyle | SkinStep::BarTint | SkinStep::TitleColor);
}

// Empty text when there is no query context.
QString FileTableController::getSongCount(const Artist *artist)
{
    store::ManagedObjectContext *context = queryContext();
    return context ? SongRemoval::getSongCount(*context, artist) : QString();
}

QString FileTableController::getAlbumCount(const Album *album)
{
    store::ManagedObjectContext *context = queryContext();
    return context ? SongRemoval::getAlbumCount(*context, album) : QString();
}

// Emptying the text clears the results and leaves isSearching false, so the table falls back to
// the full list. The table is reloaded only if its view exists.
void FileTableController::filterContentForSearchText(const QString &text)
{
    searchText_ = text;
    searchRows_.clear();
    if (store::FetchedResultsController *results = fetchedResultsController(); results && isSearching())
        searchRows_ = filter_.search(*results, text);
    if (isViewLoaded())
        tableView()->reloadData();
}

// With matches {4, 9}, table row 1 maps to list row 9, and table row 2 or any negative row maps to
// -1.
int FileTableController::listRow(int tableRow) const
{
    if (!isSearching())
        return tableRow;
    return tableRow >= 0 && tableRow < int(searchRows_.size()) ? searchRows_[std::size_t(tableRow)] : -1;
}

Song *FileTableController::songAtRow(int row)
{
    const int inList = listRow(row);
    return inList < 0 ? nullptr : dynamic_cast<Song *>(objectAtRow(inList));
}

// While searching, all matches sit in section 0.
int FileTableController::numberOfRowsInSection(ui::TableView &tableView, int section)
{
    if (isSearching())
        return section == 0 ? int(searchRows_.size()) : 0;
    return LibraryListController::numberOfRowsInSection(tableView, section);
}

std::unique_ptr<ui::TableViewCell> FileTableController::makeCell(ui::TableView &tableView)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    return cell;
}

void FileTableController::configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath)
{
    const Song *song = songAtRow(indexPath.row);
    if (!song)
        return;
    // The accessory is the detail button that opens the song's sheet.
    fillSongCell(cell, *song, services().albumThumbnails());
    cell.setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
}

void FileTableController::controllerDidChangeContent(store::FetchedResultsController &controller)
{
    // Any store change may rename or remove songs, so the names the filter read are discarded
    // first.
    filter_.invalidate();
    if (isSearching()) {
        // The rows of the list moved under the results: find them again.
        filterContentForSearchText(searchText_);
        return;
    }
    // Outside a search the base class applies the change to the table as usual.
    LibraryListController::controllerDidChangeContent(controller);
}

PlayQueue FileTableController::queueForRow(int row)
{
    store::FetchedResultsController *results = fetchedResultsController();
    const int inList = listRow(row);
    if (!results || inList < 0)
        return {};
    // The queue is built from the full fetched list, starting at the clicked song's list row, even
    // when it was clicked in search results.
    return PlayQueue::fromResults(*results, inList);
}

void FileTableController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    if (indexPath.row == 0) {
        services().rescanLibrary();
        return;
    }
    // An empty queue is passed on when the row maps to no song.
    libraryPlayback::play(*this, services().playerControls(), queueForRow(indexPath.row));
}

bool FileTableController::canEditRow(ui::TableView &, const ui::IndexPath &)
{
    return true;
}

// Only the Delete style acts. The song is found through the search mapping, and the table reloads
// whether or not anything was deleted.
void FileTableController::commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle style,
                                             const ui::IndexPath &indexPath)
{
    if (style != ui::TableViewCellEditingStyle::Delete)
        return;
    if (Song *song = songAtRow(indexPath.row))
        deleteSong(song);
    tableView.reloadData();
}

void FileTableController::accessoryButtonTapped(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    if (Song *song = songAtRow(indexPath.row)) {
        showSheet(*song, indexPath);
        tableView.deselectRowAtIndexPath(indexPath, true);
    }
}

// The title reads "song - album", with nothing after the dash when the song has no album.
void FileTableController::showSheet(Song &song, const ui::IndexPath &indexPath)
{
    const Album *album = song.album();
    auto sheet = std::make_unique<ui::ActionSheet>(
        QStringLiteral("%1 - %2").arg(song.name(), album ? album->name() : QString()), this, tr("Cancel"),
        tr("Delete"), QStringList{tr("Edit Tags")});
    // The sheet acts on this song, wherever its row is by the time a button is pressed.
    sheetSong_ = song.objectId();
    // The row and section are written and flushed each time a sheet opens.
    foundation::Settings &settings = services().settings();
    settings.setInteger(kRowKey, indexPath.row);
    settings.setInteger(kSectionKey, indexPath.section);
    settings.synchronize();
    ui::ActionSheet::showInView(std::move(sheet), view());
    foundation::Log::write(QStringLiteral("Hi."));
}

void FileTableController::actionSheetClickedButton(ui::ActionSheet &, int buttonIndex)
{
    store::ManagedObjectContext *context = queryContext();
    // The id is looked up again in the current context; a song that is gone or deleted by now
    // makes the button do nothing.
    Song *song = context && sheetSong_ ? dynamic_cast<Song *>(context->existingObjectWithId(*sheetSong_)) : nullptr;
    // Clearing the id before acting means a second press cannot act on the same song.
    sheetSong_.reset();
    if (!song || song->isDeleted())
        return;
    if (buttonIndex == kEditTagsButton) {
        editTags(*song);
    } else if (buttonIndex == kDeleteButton) {
        foundation::Log::write(getSongCount(song->artist()));
        foundation::Log::write(getAlbumCount(song->album()));
        deleteSong(song);
    }
}

// Dismissing the sheet forgets its song whichever button closed it.
void FileTableController::actionSheetWillDismiss(ui::ActionSheet &, int)
{
    sheetSong_.reset();
}

void FileTableController::editTags(Song &song)
{
    // Nothing happens unless both a tag editor and a navigation controller are present.
    TagEditsViewController *editor = services().tagEditor();
    if (editor && navigationController())
        navigationController()->pushViewController(editor->initWithSong(&song), true);
}

// Returns false without touching the store for a missing context, a null song or one already
// deleted. Removing the song passes its album and artist so they can go with their last song. A
// failed save is logged with the store's description.
bool FileTableController::deleteSong(Song *song)
{
    store::ManagedObjectContext *context = queryContext();
    if (!context || !song || song->isDeleted())
        return false;
    SongRemoval::removeSong(*context, song, song->album(), song->artist());
    store::Error error;
    if (context->save(&error))
        return true;
    foundation::Log::write(QStringLiteral("The song could not be deleted: %1").arg(error.description()));
    return false;
}
