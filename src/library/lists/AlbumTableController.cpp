/*
 * Lists albums for the library's Albums tab or for one artist. The list is driven by the fetch
 * request this controller builds, which LibraryListController runs after the view loads. Each row
 * is filled from the fetched Album objects with the album's name, its artist and a cached cover
 * thumbnail. Selecting a row builds a SongTableController on the same query context and pushes it
 * onto the navigation stack.
 */
#include "library/lists/AlbumTableController.h"

#include "common/AppServices.h"
#include "library/lists/AlbumThumbnails.h"
#include "library/lists/LibraryCounts.h"
#include "library/lists/SongTableController.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"

#include "foundation/Log.h"
#include "ui/NavigationController.h"

namespace {
const QString kCellIdentifier = QStringLiteral("Cell");
// Every row has this height, whatever its content.
constexpr qreal kRowHeight = 60;
constexpr int kThumbnailSide = 120;
} // namespace

AlbumTableController::AlbumTableController(AppServices &services, QObject *parent)
    : LibraryListController(services, parent)
{
}

AlbumTableController::~AlbumTableController() = default;

// A null artist clears both the pointer and the stored name, so the next fetch lists every album.
void AlbumTableController::setupWithArtists(Artist *artist)
{
    foundation::Log::write(QStringLiteral("%1").arg(artist ? artist->name() : QStringLiteral("(null)")));
    artist_ = artist;
    // The list is of that name for as long as it lives, even if the record goes meanwhile.
    artistName_ = artist ? artist->name() : QString();
}

// With an artist set, albums match on the stored name rather than on the record, so two artists
// sharing a name list each other's albums; without one, the empty predicate leaves every album in.
// The sort key is the album name.
store::FetchRequest AlbumTableController::fetchRequest() const
{
    store::Predicate predicate;
    if (artist_)
        predicate = store::Predicate::equal(QStringLiteral("artist.name"), artistName_);
    return store::FetchRequest(QStringLiteral("Album"), predicate, {{QStringLiteral("name"), true}});
}

void AlbumTableController::viewDidLoad()
{
    LibraryListController::viewDidLoad();
    // The title comes from the stored name, which stays set even if the artist record has gone
    // since setup.
    setTitle(artist_ ? artistName_ : tr("Albums"));
    tableView()->setContentInset(QMarginsF(0, 0, 0, 25));
    // The fetch runs only after the base class has loaded the view, so the table exists when rows
    // arrive.
    performFetch();
}

void AlbumTableController::viewDidAppear(bool animated)
{
    LibraryListController::viewDidAppear(animated);
    applySkin(SkinStep::BarStyle | SkinStep::StatusBar | SkinStep::BarTint | SkinStep::TitleColor);
}

// With no query context the count is framed as zero rather than left empty.
QString AlbumTableController::getSongCount(const Album *album)
{
    store::ManagedObjectContext *context = queryContext();
    return libraryCounts::framed(context ? libraryCounts::songsOfAlbum(*context, album) : 0);
}

qreal AlbumTableController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return kRowHeight;
}

std::unique_ptr<ui::TableViewCell> AlbumTableController::makeCell(ui::TableView &tableView)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A new Subtitle cell is made only when the table has none to reuse under this identifier.
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    return cell;
}

void AlbumTableController::configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath)
{
    // A row whose object is not an Album leaves the cell as it was.
    auto *album = dynamic_cast<Album *>(objectAtRow(indexPath.row));
    if (!album)
        return;
    cell.textLabel()->setText(album->name());
    const Artist *artist = album->artist();
    cell.detailTextLabel()->setText(artist ? artist->name() : QString());
    // The thumbnail comes last because fetching it turns the album back into a fault; name and
    // artist are read before that.
    cell.imageView()->setImage(services().albumThumbnails().forAlbum(album, kThumbnailSide));
}

void AlbumTableController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    auto *album = dynamic_cast<Album *>(objectAtRow(indexPath.row));
    if (!album)
        return;
    // The song list shares this controller's query context, so it sees the same objects. Without a
    // navigation controller nothing is pushed, and the new controller is destroyed when this scope
    // ends.
    auto songs = std::make_unique<SongTableController>(services());
    songs->setManagedObjectContext(queryContext());
    songs->setAlbum(album);
    songs->setupWithAlbum(album);
    foundation::Log::write(QStringLiteral("Passing =====> %1").arg(album->name()));
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(songs), true);
}
