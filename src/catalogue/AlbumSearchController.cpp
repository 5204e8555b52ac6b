/*
 * Runs the album search screen: a search bar on top, the result table below it, a 4-point activity
 * bar over the table's top edge, and an ad banner. Pressing search empties the table, then either
 * stops everything for a blank term or starts a catalogue request. The reply lands in received or
 * failed; both clear the searching flag, stop the activity bar and emit searchFinished. The table
 * reads its rows from albums_, whose named columns are indexed by row, and tapping a row opens
 * that album's page by its id.
 */
#include "catalogue/AlbumSearchController.h"

#include "common/AppServices.h"

#include "catalogue/AdvertisingBanner.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/CatalogueNavigation.h"
#include "catalogue/FPActivityView.h"
#include "common/SkinSteps.h"

#include "foundation/Log.h"
#include "net/ImageLoader.h"
#include "services/AdBannerView.h"
#include "services/Analytics.h"
#include "ui/AlertView.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"

#include <QUrl>
#include <QWidget>

namespace {

constexpr int searchBarHeight = 50; // the search band, a little taller than the stock bar
constexpr int activityBarHeight = 4;
const QString cellIdentifier = QStringLiteral("Album");

} // namespace

QString AlbumSearchController::failureAlertTitle()
{
    return QStringLiteral("Could not find 'Top Albums'");
}

AlbumSearchController::AlbumSearchController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
    , albums_(CatalogueAPI::keysOf(CatalogueRequest::AlbumSearch))
{
    setTitle(tr("Album Search"));
}

AlbumSearchController::~AlbumSearchController()
{
    // The reply callbacks capture this, so the request is cancelled before the controller goes.
    request_.cancel();
}

// Each accessor returns one column of the current results, read by its key.
QStringList AlbumSearchController::albumTitle() const { return albums_.list(QStringLiteral("albumName")); }
QStringList AlbumSearchController::artist() const { return albums_.list(QStringLiteral("artist")); }
QStringList AlbumSearchController::albumImage() const { return albums_.list(QStringLiteral("img200x200")); }
QStringList AlbumSearchController::albumid() const { return albums_.list(QStringLiteral("albumId")); }

services::AdBannerView *AlbumSearchController::bannerView() const
{
    return bannerView_;
}

bool AlbumSearchController::isSearching() const
{
    return searching_;
}

void AlbumSearchController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // Logs the escaped term of the last search; it is empty unless a search ran before the view
    // loaded.
    foundation::Log::write(QStringLiteral("I GOT IT...I GOT IT!!! ====> %1").arg(text_));
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);

    table_ = new ui::TableView(ui::TableViewStyle::Plain, root);
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->setRowHeight(rowHeight);

    search_ = new ui::SearchBar(root);
    search_->setDelegate(this);
    search_->setPlaceholder(tr("Album or artist"));

    // Placed just under the search bar, 4 points tall, over the table's first row.
    activityView_ = new FPActivityView(QRect(0, searchBarHeight, root->width(), activityBarHeight),
                                       ui::Image::named(QStringLiteral("download-bar")), QMargins(1, 0, 1, 0), root);

    // False: requests from this screen never name a test device.
    bannerView_ = advertisingBanner::addTo(*this, services_.settings(), false);
    // Called directly so the subviews get their first frames from the view's current size.
    viewDidLayoutSubviews();
}

void AlbumSearchController::viewDidLayoutSubviews()
{
    // search_ is null until viewDidLoad has built the subviews.
    if (!search_)
        return;
    const QRect bounds = view()->rect();
    search_->setGeometry(0, 0, bounds.width(), searchBarHeight);
    // qMax keeps the table's height at zero when the view is shorter than the 50-point search bar.
    table_->setGeometry(0, searchBarHeight, bounds.width(), qMax(0, bounds.height() - searchBarHeight));
    activityView_->setGeometry(0, searchBarHeight, bounds.width(), activityBarHeight);
    // The table overlaps the activity bar's strip, so the bar is raised above it.
    activityView_->raise();
    if (bannerView_)
        advertisingBanner::place(*bannerView_, *view());
}

void AlbumSearchController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    applySkinSteps(services_.skins(), *this,
                   SkinStep::BarStyle | SkinStep::StatusBar | SkinStep::BarTint | SkinStep::TitleColor);
    // Puts the term back in the bar when it differs, for example when searchWithTerm ran while the
    // screen was away.
    if (!term_.isEmpty() && search_->text() != term_)
        search_->setText(term_);
}

void AlbumSearchController::searchWithTerm(const QString &term)
{
    // Each new search cancels the previous request, so only the latest can fill the table.
    request_.cancel();
    term_ = term;
    // The escaped form serves as the analytics screen name; the request itself is given the raw
    // term.
    text_ = CatalogueAPI::escapeTerm(term);
    services_.analytics().sendScreenView(text_);
    // Set before the request starts, so isSearching is true for the whole wait.
    searching_ = true;
    if (activityView_)
        activityView_->start();
    request_ = CatalogueAPI::searchAlbums(
        services_.httpClient(), services_.settings(), term, this,
        [this](const CatalogueLists &albums) { received(albums); },
        [this](const net::Error &error) { failed(error.description()); });
}

void AlbumSearchController::received(const CatalogueLists &albums)
{
    searching_ = false;
    // Replaces every column at once; the reload then redraws all rows from them.
    albums_ = albums;
    if (table_)
        table_->reloadData();
    if (activityView_)
        activityView_->stop();
    emit searchFinished();
}

void AlbumSearchController::failed(const QString &message)
{
    searching_ = false;
    // The alert has no delegate and a single Ok button.
    ui::AlertView::show(failureAlertTitle(), message, nullptr, tr("Ok"));
    if (activityView_)
        activityView_->stop();
    emit searchFinished();
}

void AlbumSearchController::stopSearching()
{
    // The answer of a search given up must not refill the list the user has just emptied.
    request_.cancel();
    searching_ = false;
    if (activityView_)
        activityView_->stop();
}

void AlbumSearchController::clearResults()
{
    albums_ = CatalogueLists(CatalogueAPI::keysOf(CatalogueRequest::AlbumSearch));
    if (table_)
        table_->reloadData();
}

void AlbumSearchController::searchBarSearchButtonClicked(ui::SearchBar &searchBar)
{
    searchBar.resignFirstResponder();
    clearResults();
    const QString term = searchBar.text().trimmed();
    // A blank term stops any search in flight and forgets the old term, so viewDidAppear won't put
    // it back.
    if (term.isEmpty()) {
        stopSearching();
        term_.clear();
        text_.clear();
    } else
        searchWithTerm(term);
    // Scrolls back to the top, animated, whether or not a search started.
    table_->setContentOffset(QPointF(0, 0), true);
    searchBar.setShowsCancelButton(false, true);
    table_->setFocus(Qt::OtherFocusReason);
}

void AlbumSearchController::searchBarTextDidBeginEditing(ui::SearchBar &searchBar)
{
    searchBar.setShowsCancelButton(true, true);
}

void AlbumSearchController::searchBarCancelButtonClicked(ui::SearchBar &)
{
    dismissKeyboard();
}

void AlbumSearchController::dismissKeyboard()
{
    if (!search_)
        return;
    search_->resignFirstResponder();
    search_->setShowsCancelButton(false, true);
    if (table_)
        table_->setFocus(Qt::OtherFocusReason);
}

int AlbumSearchController::numberOfSections(ui::TableView &)
{
    return 1;
}

int AlbumSearchController::numberOfRowsInSection(ui::TableView &, int)
{
    return albums_.count();
}

std::unique_ptr<ui::TableViewCell> AlbumSearchController::cellForRow(ui::TableView &tableView,
                                                                     const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(cellIdentifier);
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, cellIdentifier);
    const int row = indexPath.row;
    cell->textLabel()->setText(albums_.value(QStringLiteral("albumName"), row));
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->detailTextLabel()->setText(albums_.value(QStringLiteral("artist"), row));
    cell->setBackgroundColor(Qt::transparent);
    ui::TableViewCell *target = cell.get();
    // The placeholder goes in first so a reused cell never shows another row's cover while this
    // one loads.
    target->imageView()->setImage(ui::Image::named(QStringLiteral("album-placeholder.png")).image());
    // target is the raw cell pointer. The unique_ptr is returned to the table, and the callback
    // writes into that same cell.
    services_.imageLoader().load(
        QUrl(albums_.value(QStringLiteral("img200x200"), row)), target,
        [target](const QImage &image) { target->imageView()->setImage(image); }, {},
        net::ImageLoader::CachePolicy::RefreshCached);
    return cell;
}

qreal AlbumSearchController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return rowHeight;
}

void AlbumSearchController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Rejects a row outside the current results, for instance one left over after the results were
    // cleared.
    if (indexPath.row >= 0 && indexPath.row < albums_.count())
        catalogueNavigation::openAlbumPage(*this, services_, albums_.value(QStringLiteral("albumId"), indexPath.row));
}
