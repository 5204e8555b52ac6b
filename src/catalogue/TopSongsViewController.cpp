/*
 * Drives the Top Charts screen, which has two charts, songs and albums. Each chart keeps its own
 * lists, loaded and loading flags, and request handle, and is fetched only when first shown or
 * when shown again after a reset. The top switch chooses which chart the single table lists. The
 * scrolling genre strip stores the chosen genre id in settings and resets both charts. Tapping an
 * album opens its page. Tapping a song opens a song search; when the searchAssume setting is on,
 * the large cover is fetched first for the track metadata. Rows are read straight from the shown
 * chart's lists by key.
 */
#include "catalogue/TopSongsViewController.h"

#include "common/AppServices.h"

#include "catalogue/AdvertisingBanner.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/CatalogueNavigation.h"
#include "catalogue/CatalogueSettings.h"
#include "catalogue/CoverFetch.h"
#include "catalogue/TrackMetadata.h"
#include "common/SettingsKeys.h"
#include "common/SkinSteps.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "net/ImageLoader.h"
#include "services/AdBannerView.h"
#include "services/Analytics.h"
#include "services/SkinManager.h"
#include "ui/AlertView.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ProgressHUD.h"
#include "ui/ScrollingSegmentedControl.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TextAttributes.h"

#include <QUrl>
#include <QWidget>

namespace {

// The switch is 200 by 30, centred horizontally 5 below the top.
constexpr QSize switchSize(200, 30);
constexpr int switchTop = 5;
constexpr int genreTop = 40;
// The segments and, under them, the thin scroll bar of the strip.
constexpr int genreHeight = 36;
// The table starts 2 below the strip: 40 + 36 + 2 = 78.
constexpr int tableTop = genreTop + genreHeight + 2;
const QString cellIdentifier = QStringLiteral("Cell");

// Builds a list key from a Latin-1 literal.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The order of this table is the order of the segments. A segment index picks an entry, and the
// entry's id is what gets stored in settings.
const std::array<TopSongsViewController::Genre, TopSongsViewController::genreCount> &TopSongsViewController::genres()
{
    static const std::array<Genre, genreCount> table{{
        {QStringLiteral("All"), 1},       {QStringLiteral("Alternative"), 20}, {QStringLiteral("Blues"), 2},
        {QStringLiteral("Classical"), 5}, {QStringLiteral("Country"), 6},      {QStringLiteral("Dance"), 17},
        {QStringLiteral("Electro"), 7},   {QStringLiteral("Fitness"), 50},     {QStringLiteral("Hip-Hop"), 18},
        {QStringLiteral("Jazz"), 11},     {QStringLiteral("Latino"), 12},      {QStringLiteral("Pop"), 14},
        {QStringLiteral("R&B"), 15},      {QStringLiteral("Raggae"), 24},      {QStringLiteral("Religious"), 22},
        {QStringLiteral("Rock"), 21},     {QStringLiteral("Songwriter"), 10},
    }};
    return table;
}

QString TopSongsViewController::genreTitle(int index)
{
    // An index outside the table, negative or past the last genre, gets the title "Music".
    if (index < 0 || index >= genreCount)
        return QStringLiteral("Music");
    return genres()[std::size_t(index)].title;
}

std::optional<int> TopSongsViewController::genreIndexOfId(qint64 id)
{
    // A linear search by id. For example, id 20 gives index 1, and an id not in the table gives
    // nullopt.
    for (int index = 0; index < genreCount; ++index) {
        if (genres()[std::size_t(index)].id == id)
            return index;
    }
    return std::nullopt;
}

QString TopSongsViewController::failureAlertTitle(Chart chart)
{
    return chart == Chart::Songs ? QStringLiteral("Could not find 'Top Songs'")
                                 : QStringLiteral("Could not find 'Top Albums'");
}

TopSongsViewController::TopSongsViewController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
{
    // The lists start empty but already carry the keys each request returns, so row counts and the
    // key accessors work before any fetch.
    songs_.lists = CatalogueLists(CatalogueAPI::keysOf(CatalogueRequest::SongChart));
    albums_.lists = CatalogueLists(CatalogueAPI::keysOf(CatalogueRequest::AlbumChart));
    setTitle(tr("Top Charts"));
}

TopSongsViewController::~TopSongsViewController()
{
    // Cancels both chart requests, whose callbacks capture this.
    songs_.request.cancel();
    albums_.request.cancel();
}

// These accessors read the songs chart; the four further down read the albums chart.
QStringList TopSongsViewController::artists() const { return songs_.lists.list(key("artist")); }
QStringList TopSongsViewController::albums() const { return songs_.lists.list(key("title")); }
QStringList TopSongsViewController::albumart() const { return songs_.lists.list(key("img55x55")); }
QStringList TopSongsViewController::largeAlbumArt() const { return songs_.lists.list(key("img400x400")); }
QStringList TopSongsViewController::genre() const { return songs_.lists.list(key("genre")); }
QStringList TopSongsViewController::albumName() const { return songs_.lists.list(key("albumName")); }
QStringList TopSongsViewController::releaseDate() const { return songs_.lists.list(key("releaseDate")); }
QStringList TopSongsViewController::albumAlbumart() const { return albums_.lists.list(key("img170x170")); }
QStringList TopSongsViewController::albumAlbums() const { return albums_.lists.list(key("albumName")); }
QStringList TopSongsViewController::albumArtist() const { return albums_.lists.list(key("artist")); }
QStringList TopSongsViewController::albumid() const { return albums_.lists.list(key("albumId")); }

TopSongsViewController::ChartState &TopSongsViewController::state(Chart chart)
{
    // Every per-chart step goes through this switch, so songs_ and albums_ are never addressed by
    // chart elsewhere except the accessors.
    return chart == Chart::Songs ? songs_ : albums_;
}

const TopSongsViewController::ChartState &TopSongsViewController::state(Chart chart) const
{
    return chart == Chart::Songs ? songs_ : albums_;
}

TopSongsViewController::Chart TopSongsViewController::shownChart() const
{
    // Before viewDidLoad there is no switch, so the songs chart counts as shown.
    return segmentControl_ && segmentControl_->selectedSegmentIndex() == 1 ? Chart::Albums : Chart::Songs;
}

bool TopSongsViewController::isLoading(Chart chart) const
{
    return state(chart).loading;
}

void TopSongsViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, services_.skins().colorForKey(key("topSongsBG")));
    root->setPalette(palette);

    tableView_ = new ui::TableView(ui::TableViewStyle::Plain, root);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    genreSegment_ = new ui::ScrollingSegmentedControl(root);
    genreSegment_->setTintColor(services_.skins().colorForKey(key("mainSegment")));
    genreSegment_->setDelegate(this);
    // A stored genre id that is not in the table selects segment 0, "All".
    genreSegment_->setSelectedSegmentIndex(genreIndexOfId(CatalogueSettings::genre(services_.settings())).value_or(0));

    segmentControl_ = new ui::SegmentedControl({tr("Top Songs"), tr("Top Albums")}, root);
    connect(segmentControl_, &ui::SegmentedControl::valueChanged, this,
            [this](int index) { segmentedControlValueDidChange(index); });
    // The switch is styled before its first selection, with text colours set by the current skin.
    styleSwitch();
    segmentControl_->setSelectedSegmentIndex(0);

    // Lays out once now, because the early return there skips layout until tableView_ exists.
    viewDidLayoutSubviews();
    // Both charts are requested at load, so switching later usually finds the other chart loaded.
    getTopAlbums();
    getTopSongs();
    // The banner is added after the first layout; later layouts place it again in
    // viewDidLayoutSubviews.
    bannerView_ = advertisingBanner::addTo(*this, services_.settings(), false);
}

void TopSongsViewController::styleSwitch()
{
    segmentControl_->setTintColor(services_.skins().colorForKey(key("mainSegment")));
    // Under the iTunes skin the switch keeps its default title colours; every other skin gets
    // white titles in both states.
    if (skin::isCurrent(services_.skins(), skin::iTunes))
        return;
    ui::TextAttributes white;
    white.foregroundColor = Qt::white;
    segmentControl_->setTitleTextAttributes(white, ui::ControlState::Normal);
    segmentControl_->setTitleTextAttributes(white, ui::ControlState::Selected);
}

void TopSongsViewController::viewDidLayoutSubviews()
{
    // Nothing exists to lay out before viewDidLoad.
    if (!tableView_)
        return;
    const QRect bounds = view()->rect();
    // Centred: with a view 320 wide the switch sits at x = (320 - 200) / 2 = 60.
    segmentControl_->setGeometry(QRect(QPoint((bounds.width() - switchSize.width()) / 2, switchTop), switchSize));
    genreSegment_->setGeometry(0, genreTop, bounds.width(), genreHeight);
    // Clamped so a view shorter than 78 gives the table zero height instead of a negative one.
    tableView_->setGeometry(0, tableTop, bounds.width(), qMax(0, bounds.height() - tableTop));
    if (bannerView_)
        advertisingBanner::place(*bannerView_, *view());
}

services::AdBannerView *TopSongsViewController::bannerView() const
{
    return bannerView_;
}

void TopSongsViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    applySkinSteps(services_.skins(), *this,
                   SkinStep::BarStyle | SkinStep::StatusBar | SkinStep::BarTint | SkinStep::TitleColor);
    // Sent on every appearance, not only the first; the skin steps are likewise reapplied each
    // time.
    services_.analytics().sendScreenView(QStringLiteral("Top Charts"));
}

void TopSongsViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // A song still waiting for its cover opens nothing once the user has gone elsewhere.
    if (pendingTap_) {
        delete pendingTap_;
        // The HUD shown while the cover loads is hidden without animation, since the view is
        // leaving.
        ui::ProgressHUD::hideHUDForView(tableView_, false);
    }
}

void TopSongsViewController::getTopSongs()
{
    show(Chart::Songs);
}

void TopSongsViewController::getTopAlbums()
{
    show(Chart::Albums);
}

void TopSongsViewController::show(Chart chart)
{
    ChartState &chartState = state(chart);
    // A fetch starts only when the chart is neither loaded nor loading, so switching back and
    // forth does not refetch. A chart whose fetch failed is fetched again the next time it is
    // shown.
    if (!chartState.loaded && !chartState.loading)
        request(chart);
    // The table reloads even while the fetch runs, showing the current, possibly empty, lists.
    if (tableView_)
        tableView_->reloadData();
}

void TopSongsViewController::request(Chart chart)
{
    ChartState &chartState = state(chart);
    // Set before the request, so a further show during the fetch does not start a second one.
    chartState.loading = true;
    auto onSuccess = [this, chart](const CatalogueLists &lists) { received(chart, lists); };
    auto onFailure = [this, chart](const net::Error &error) { failed(chart, error.description()); };
    net::HttpClient &client = services_.httpClient();
    const foundation::Settings &settings = services_.settings();
    // The handle is kept so reset and the destructor can cancel the request.
    chartState.request = chart == Chart::Songs ? CatalogueAPI::topSongs(client, settings, this, onSuccess, onFailure)
                                               : CatalogueAPI::topAlbums(client, settings, this, onSuccess, onFailure);
}

void TopSongsViewController::received(Chart chart, const CatalogueLists &lists)
{
    ChartState &chartState = state(chart);
    chartState.loading = false;
    chartState.loaded = true;
    chartState.lists = lists;
    setTitle(QStringLiteral("JSON Retrieved"));
    // Only the chart on screen reloads the table; the other chart's lists are stored quietly for
    // later.
    if (tableView_ && shownChart() == chart)
        tableView_->reloadData();
    // Sent on success and on failure alike.
    emit chartFinished(chart);
}

void TopSongsViewController::failed(Chart chart, const QString &message)
{
    // loaded stays false, so the chart is requested again the next time it is shown.
    state(chart).loading = false;
    ui::AlertView::show(failureAlertTitle(chart), message, nullptr, tr("Ok"));
    emit chartFinished(chart);
}

void TopSongsViewController::segmentedControlValueDidChange(int index)
{
    // Only the switch's two indexes load a chart; any other index is ignored.
    if (index == 0)
        getTopSongs();
    else if (index == 1)
        getTopAlbums();
}

void TopSongsViewController::reset()
{
    for (const Chart chart : {Chart::Songs, Chart::Albums}) {
        ChartState &chartState = state(chart);
        // Cancelled first, so an answer for the old genre cannot arrive after the lists are
        // cleared.
        chartState.request.cancel();
        chartState.loading = false;
        chartState.loaded = false;
        // The lists are emptied but keep their keys, so row counts read zero until the new data
        // arrives.
        chartState.lists = CatalogueLists(chartState.lists.keys());
    }
    // Only the shown chart is fetched now; the other waits until the user switches to it.
    show(shownChart());
}

void TopSongsViewController::setGenres()
{
    foundation::Log::write(QStringLiteral("GENREEEE"));
}

int TopSongsViewController::numberOfSegments(ui::ScrollingSegmentedControl &)
{
    return genreCount;
}

QString TopSongsViewController::titleForSegment(ui::ScrollingSegmentedControl &, int index)
{
    return genreTitle(index);
}

void TopSongsViewController::didSelectSegment(ui::ScrollingSegmentedControl &, int index)
{
    // An index outside the table changes nothing.
    if (index < 0 || index >= genreCount)
        return;
    // The new id is stored before reset, whose fetches are handed these settings.
    services_.settings().setInteger(CatalogueSettings::genreKey, genres()[std::size_t(index)].id);
    reset();
}

int TopSongsViewController::numberOfSections(ui::TableView &)
{
    return 1;
}

int TopSongsViewController::numberOfRowsInSection(ui::TableView &, int)
{
    // Zero while a chart is empty, e.g. right after a genre change.
    return state(shownChart()).lists.count();
}

std::unique_ptr<ui::TableViewCell> TopSongsViewController::cellForRow(ui::TableView &tableView,
                                                                      const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    // A new subtitle cell is made only when none can be reused.
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, cellIdentifier);
    const int row = indexPath.row;
    const bool songs = shownChart() == Chart::Songs;
    const CatalogueLists &lists = state(shownChart()).lists;
    cell->textLabel()->setText(lists.value(songs ? key("title") : key("albumName"), row));
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->detailTextLabel()->setText(lists.value(key("artist"), row));
    ui::TableViewCell *target = cell.get();
    // The placeholder goes in first, so a reused cell does not show the previous row's art while
    // the new image loads.
    target->imageView()->setImage(ui::Image::named(QStringLiteral("album-placeholder.png")).image());
    // Songs use the small 55x55 art and albums the 170x170 art, matching the row heights below.
    services_.imageLoader().load(QUrl(lists.value(songs ? key("img55x55") : key("img170x170"), row)), target,
                                    [target](const QImage &image) { target->imageView()->setImage(image); });
    return cell;
}

qreal TopSongsViewController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return shownChart() == Chart::Songs ? songRowHeight : albumRowHeight;
}

void TopSongsViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int row = indexPath.row;
    // A row outside the shown lists is ignored, e.g. a tap arriving just after a reset emptied
    // them.
    if (row < 0 || row >= state(shownChart()).lists.count())
        return;
    if (shownChart() == Chart::Albums)
        catalogueNavigation::openAlbumPage(*this, services_, albums_.lists.value(key("albumId"), row));
    else
        openSongSearch(row);
}

void TopSongsViewController::openSongSearch(int row)
{
    // The search term joins title and artist, e.g. "Song" and "Band" give "Song - Band".
    const QString term =
        QStringLiteral("%1 - %2").arg(songs_.lists.value(key("title"), row), songs_.lists.value(key("artist"), row));
    // With the setting off, the search opens at once with no metadata and no cover fetch.
    if (!services_.settings().value(settingsKeys::searchAssume)) {
        catalogueNavigation::openSongSearch(*this, services_, term, std::nullopt);
        return;
    }
    // Each tap gets a fresh context object. The earlier one is deleted first, as viewWillDisappear
    // does, so only the latest tap's cover leads anywhere.
    delete pendingTap_;
    pendingTap_ = new QObject(this);
    ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    // Taken now: a genre change while the cover is on its way empties the lists.
    TrackMetadata metadata = metadataForSongRow(row, {});
    // Waits at most coverWaitMs for the 400x400 cover. The callback is tied to pendingTap_, so
    // deleting that object abandons it.
    CoverFetch::pngBytes(services_.imageLoader(), QUrl(songs_.lists.value(key("img400x400"), row)), coverWaitMs,
                         pendingTap_, [this, term, metadata](const QByteArray &cover) mutable {
                             ui::ProgressHUD::hideHUDForView(tableView_, true);
                             // deleteLater, since this runs inside a callback tied to that very
                             // object.
                             pendingTap_->deleteLater();
                             pendingTap_ = nullptr;
                             // The fetched cover fills the album art that was left empty when the
                             // metadata was taken.
                             metadata.albumArt = cover;
                             catalogueNavigation::openSongSearch(*this, services_, term, metadata);
                         });
}

TrackMetadata TopSongsViewController::metadataForSongRow(int row, const QByteArray &coverPng) const
{
    TrackMetadata metadata;
    metadata.trackName = songs_.lists.value(key("title"), row);
    metadata.artist = songs_.lists.value(key("artist"), row);
    metadata.album = songs_.lists.value(key("albumName"), row);
    metadata.genre = songs_.lists.value(key("genre"), row);
    // The year is derived from the row's releaseDate string.
    metadata.year = TrackMetadata::yearOf(songs_.lists.value(key("releaseDate"), row));
    metadata.albumArt = coverPng;
    return metadata;
}
