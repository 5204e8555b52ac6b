/*
 * Lists artists, either all of them or only the one named by a genre's song, sorted by name. Each
 * row shows the artist's name, framed album and song counts, and a profile picture loaded from its
 * address. initWithGenre must run before the view loads, because viewDidLoad reads the stored
 * names for the title and the fetch. Selecting a row pushes an AlbumTableController that shares
 * this query context.
 */
#include "library/lists/ArtistTableController.h"

#include "common/AppServices.h"
#include "library/lists/AlbumTableController.h"
#include "library/lists/LibraryArtistCell.h"
#include "library/lists/LibraryCounts.h"
#include "library/lists/PictureView.h"
#include "library/model/Artist.h"
#include "library/model/Genre.h"
#include "library/model/Song.h"

#include "foundation/Log.h"
#include "net/ImageLoader.h"
#include "store/FetchedResultsController.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

#include <QPointer>
#include <QUrl>

namespace {
const QString kCellIdentifier = QStringLiteral("ArtistCell");
// An artist whose stored profile image equals this text gets no picture at all, not even the
// placeholder.
const QString kImageError = QStringLiteral("ArtistImageError");
} // namespace

ArtistTableController::ArtistTableController(AppServices &services, QObject *parent)
    : LibraryListController(services, parent)
{
}

ArtistTableController::~ArtistTableController() = default;

// The genre flag is set even for a null genre. The names then stay null, the title is empty and
// the list holds nobody. For a genre "Jazz" whose song is by "X", the list shows the artists named
// "X".
void ArtistTableController::initWithGenre(Genre *genre)
{
    byGenre_ = true;
    genreName_ = genre ? genre->name() : QString();
    const Song *song = genre ? genre->songs() : nullptr;
    const Artist *artist = song ? song->artist() : nullptr;
    genreArtistName_ = artist ? artist->name() : QString();
}

store::FetchRequest ArtistTableController::fetchRequest() const
{
    store::Predicate predicate;
    if (byGenre_) {
        // A genre without a song (or whose song has no artist) lists nobody.
        predicate = genreArtistName_.isNull()
            ? store::Predicate::equal(QStringLiteral("name"), QVariant()) && store::Predicate::notEqual(QStringLiteral("name"), QVariant())
            : store::Predicate::equal(QStringLiteral("name"), genreArtistName_);
    }
    return store::FetchRequest(QStringLiteral("Artist"), predicate, {{QStringLiteral("name"), true}});
}

void ArtistTableController::viewDidLoad()
{
    LibraryListController::viewDidLoad();
    // Registering the factory lets the table build LibraryArtistCell itself when it has no cell to
    // reuse.
    tableView()->registerCellFactory(kCellIdentifier,
                                     [] { return std::make_unique<LibraryArtistCell>(kCellIdentifier); });
    setTitle(byGenre_ ? genreName_ : tr("Artists"));
    // The now-playing button is built once here and refreshed on each appearance.
    buildNowPlayingButton();
    performFetch();
}

void ArtistTableController::viewDidAppear(bool animated)
{
    LibraryListController::viewDidAppear(animated);
    applySkin(SkinStep::BarStyle | SkinStep::StatusBar | SkinStep::BarTint | SkinStep::TitleColor);
    setNowPlayingButton();
}

// Both counts are framed as zero when there is no query context.
QString ArtistTableController::getAlbumCount(const Artist *artist)
{
    store::ManagedObjectContext *context = queryContext();
    return libraryCounts::framed(context ? libraryCounts::albumsWithSongs(*context, artist) : 0);
}

QString ArtistTableController::getSongCount(const Artist *artist)
{
    store::ManagedObjectContext *context = queryContext();
    return libraryCounts::framed(context ? libraryCounts::songsOfArtist(*context, artist) : 0);
}

qreal ArtistTableController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return LibraryArtistCell::rowHeight;
}

std::unique_ptr<ui::TableViewCell> ArtistTableController::makeCell(ui::TableView &tableView)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_unique<LibraryArtistCell>(kCellIdentifier);
    return cell;
}

void ArtistTableController::configureCell(ui::TableViewCell &tableCell, const ui::IndexPath &indexPath)
{
    // A cell of another class, or a row that is not an Artist, leaves the cell untouched.
    auto *cell = qobject_cast<LibraryArtistCell *>(&tableCell);
    const auto *artist = dynamic_cast<const Artist *>(objectAtRow(indexPath.row));
    if (!cell || !artist)
        return;
    cell->artistLabel()->setText(artist->name());
    // Each configured row runs two count queries.
    cell->setContentsText(tr("%1 albums, %2 songs").arg(getAlbumCount(artist), getSongCount(artist)));

    PictureView *picture = cell->profileImage();
    const QString profile = artist->profileImage();
    if (profile == kImageError) {
        picture->setImage({});
        return;
    }
    // The placeholder goes in first, so a reused cell does not keep the previous artist's picture
    // while the load runs or when there is no address.
    const QImage placeholder = ui::Image::named(QStringLiteral("album-placeholder")).image();
    picture->setImage(placeholder);
    const QUrl address(profile);
    if (profile.isEmpty() || !address.isValid())
        return;
    // The cell can be destroyed before the picture arrives; the guarded pointer makes the callback
    // do nothing in that case.
    services().imageLoader().load(address, picture, [target = QPointer<PictureView>(picture)](const QImage &image) {
        if (target)
            target->setImage(image);
    });
}

void ArtistTableController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    auto *artist = dynamic_cast<Artist *>(objectAtRow(indexPath.row));
    if (!artist)
        return;
    // The album list gets the same query context and the artist, so it fetches that artist's
    // albums by name.
    auto albums = std::make_unique<AlbumTableController>(services());
    albums->setManagedObjectContext(queryContext());
    albums->setupWithArtists(artist);
    foundation::Log::write(QStringLiteral("Passing =====> %1").arg(artist->name()));
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(albums), true);
}
