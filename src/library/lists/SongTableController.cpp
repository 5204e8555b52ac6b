/*
 * Lists songs from the store and plays them. fetchRequest picks either every song by name or one
 * album's songs by track, makeCell and configureCell fill the rows, and didSelectRow turns a
 * tapped row into a queue through queueForRow. setAlbum must come before viewDidLoad, because the
 * fetch, the title and the header are all decided there from album_ and the names it captured.
 * viewWillAppear recolours the navigation bar from the album's archived colours.
 */
#include "library/lists/SongTableController.h"

#include "common/AppServices.h"
#include "library/lists/AlbumHeaderView.h"
#include "library/lists/AlbumThumbnails.h"
#include "library/lists/LibraryPlayback.h"
#include "library/lists/LibrarySongTwoCell.h"
#include "library/lists/PlayQueue.h"
#include "library/lists/SongCell.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/Song.h"

#include "foundation/KeyedArchive.h"
#include "foundation/Log.h"
#include "graphics/DarkColor.h"
#include "store/FetchedResultsController.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/ParallaxBackground.h"
#include "ui/TextAttributes.h"

namespace {
// Identifier that viewDidLoad registers with a factory, so album rows come back as
// LibrarySongTwoCell.
const QString kTrackCell = QStringLiteral("SongTwoCell");
// Identifier of the all-songs rows; viewDidLoad registers no factory for it, so makeCell builds a
// subtitle cell when none is dequeued.
const QString kSongCell = QStringLiteral("Cell");
} // namespace

SongTableController::SongTableController(AppServices &services, QObject *parent)
    : LibraryListController(services, parent)
{
}

SongTableController::~SongTableController() = default;

void SongTableController::setAlbum(Album *album)
{
    album_ = album;
    // The list is of these names for as long as it lives, even if the records change meanwhile.
    albumName_ = album ? album->name() : QString();
    // A missing album, or an album without an artist, leaves the matching name empty.
    const Artist *artist = album ? album->artist() : nullptr;
    artistName_ = artist ? artist->name() : QString();
}

void SongTableController::setupWithAlbum(Album *album)
{
    foundation::Log::write(QStringLiteral("%1").arg(album ? album->name() : QStringLiteral("(null)")));
}

store::FetchRequest SongTableController::fetchRequest() const
{
    // With no album the list holds every song, in ascending name order.
    if (!album_)
        return store::FetchRequest(QStringLiteral("Song"), {}, {{QStringLiteral("name"), true}});
    // Songs are matched by the album name and artist name captured in setAlbum, not by the album
    // record, and are sorted in ascending track order.
    const store::Predicate predicate = store::Predicate::equal(QStringLiteral("album.name"), albumName_)
        && store::Predicate::equal(QStringLiteral("artist.name"), artistName_);
    return store::FetchRequest(QStringLiteral("Song"), predicate, {{QStringLiteral("track"), true}});
}

void SongTableController::viewDidLoad()
{
    LibraryListController::viewDidLoad();
    performFetch();
    ui::TableView *table = tableView();
    // The factory makes each row under kTrackCell a LibrarySongTwoCell.
    table->registerCellFactory(kTrackCell, [] { return std::make_unique<LibrarySongTwoCell>(kTrackCell); });
    buildNowPlayingButton();
    // Without an album, the title and the header are left out.
    if (!album_)
        return;
    setTitle(albumName_);
    // The album's head sits behind the top of the list and moves more slowly than the rows when
    // the list is pulled down; the table is its parent from here on.
    header_ = new AlbumHeaderView(*album_);
    // header_ is a QPointer, so it reads null once the table destroys the header it now owns.
    ui::ParallaxBackground::addBackgroundView(*table, header_, parallaxWindowHeight, 0, parallaxFactor);
}

void SongTableController::viewWillAppear(bool animated)
{
    LibraryListController::viewWillAppear(animated);
    // Applied on each appearance, not once at load, because the bar belongs to the navigation
    // controller and not to this list.
    if (album_)
        applyAlbumColours();
}

void SongTableController::viewDidAppear(bool animated)
{
    LibraryListController::viewDidAppear(animated);
    setNowPlayingButton();
    applySkin(SkinStep::BarStyle);
}

void SongTableController::applyAlbumColours()
{
    ui::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    const QList<QColor> colours = foundation::KeyedArchive::unarchiveColors(album_->colors());
    // Fewer than two archived colours leave the bar as it was.
    if (colours.size() < 2)
        return;
    // The first colour is the background and the second the foreground.
    const QColor &back = colours.at(0);
    const QColor &front = colours.at(1);
    const bool darkBack = graphics::isDarkColor(back);
    ui::NavigationBar *bar = navigation->navigationBar();
    // The bar tint is the background at 80% opacity.
    QColor tint = back;
    tint.setAlphaF(0.8f);
    bar->setBarTintColor(tint);
    // A dark foreground would not show on a dark background, so the buttons turn white then; for
    // example, a black back with a navy front gives white buttons.
    bar->setTintColor(darkBack && graphics::isDarkColor(front) ? QColor(Qt::white) : front);
    ui::TextAttributes title = bar->titleTextAttributes();
    // The title and the status bar follow only the background's darkness: white text and light
    // status content on dark, black text and the default style otherwise.
    title.foregroundColor = darkBack ? Qt::white : Qt::black;
    bar->setTitleTextAttributes(title);
    bar->setTranslucent(true);
    if (ui::Application *application = ui::Application::shared())
        application->setStatusBarStyle(darkBack ? ui::Application::StatusBarStyle::LightContent
                                                : ui::Application::StatusBarStyle::Default);
}

std::unique_ptr<ui::TableViewCell> SongTableController::makeCell(ui::TableView &tableView)
{
    const QString &identifier = album_ ? kTrackCell : kSongCell;
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(identifier);
    // If nothing is dequeued, a subtitle cell is made under the same identifier; configureCell
    // then fills it like an all-songs row.
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, identifier);
    return cell;
}

void SongTableController::configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath)
{
    const auto *song = dynamic_cast<const Song *>(objectAtRow(indexPath.row));
    // A row whose object is missing or is not a Song is left as it is.
    if (!song)
        return;
    if (auto *trackCell = qobject_cast<LibrarySongTwoCell *>(&cell)) {
        // A song without a track tag reads 0, so its row shows "0".
        trackCell->trackLabel()->setText(QString::number(song->track()));
        trackCell->songLabel()->setText(song->name());
        trackCell->durationLabel()->setText(song->duration());
        return;
    }
    // Any cell that is not a track cell is filled by fillSongCell, with the thumbnails service.
    fillSongCell(cell, *song, services().albumThumbnails());
}

PlayQueue SongTableController::queueForRow(int row)
{
    store::FetchedResultsController *results = fetchedResultsController();
    // Without a results controller the queue is empty.
    if (!results)
        return {};
    PlayQueue queue = PlayQueue::fromResults(*results, row);
    if (album_)
        foundation::Log::write(QStringLiteral("=======%1").arg(queue.paths().join(QStringLiteral(", "))));
    return queue;
}

void SongTableController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    // Playing starts from the queue that begins at the tapped row.
    libraryPlayback::play(*this, services().playerControls(), queueForRow(indexPath.row));
}
