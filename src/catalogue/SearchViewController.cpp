/*
 * Runs the song search screen. searchWithTerm sends the term to the catalogue, and its answer
 * fills rows_. A catalogue failure shows an alert and a placeholder row, and starts a search of
 * the first MP3 site whose hits come back through SiteSearch. The table reads rows_ for its cells,
 * and a selected row opens an action sheet tagged with its row. Download hands the row to the
 * queue at once, while a preview does so when it asks for a download. Each search cancels request_
 * and replaces siteSearch_ before sending.
 */
#include "catalogue/SearchViewController.h"

#include "common/AppServices.h"

#include "catalogue/AdvertisingBanner.h"
#include "catalogue/CatalogueAPI.h"
#include "catalogue/DownloadQueue.h"
#include "catalogue/FPActivityView.h"
#include "catalogue/MP3SkullSearchAPI.h"
#include "catalogue/SongPreview.h"

#include "common/SettingsKeys.h"
#include "common/SkinSteps.h"

#include "foundation/Settings.h"
#include "services/AdBannerView.h"
#include "services/Analytics.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/KeyboardFocus.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// Heights in pixels. The search bar sits at the top, and the thin activity bar lies either at y 0
// of the list or right under the search bar at y 50.
constexpr int searchBarHeight = 50;
constexpr int activityHeight = 4;
// The row a download is shown in: the download list gives its rows this height and its own width.
constexpr int downloadRowHeight = 44;
constexpr int downloadRowWidth = 320;

// False when no application object exists, so rows fall back to the phone height.
bool isPad()
{
    const ui::Application *application = ui::Application::shared();
    return application && application->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
}

// A result row: title and artist drawn by the cell, the play time in a label at the right end.
class SearchResultCell : public ui::TableViewCell {
public:
    // The identifier matches the one cellForRow dequeues with, so these cells can be reused.
    SearchResultCell() : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, QStringLiteral("SearchResult"))
    {
        textLabel()->setFont(ui::Font::systemFont(16));
        setBackgroundColor(Qt::white);
        duration = new ui::Label(contentView());
        duration->setFont(ui::Font::systemFont(13));
        duration->setBackgroundColor(Qt::white);
        duration->setTextAlignment(Qt::AlignHCenter);
    }
    ui::Label *duration;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ui::TableViewCell::resizeEvent(event);
        // Centred on the row, which is taller on the pad.
        const int labelHeight = std::min(40, height());
        // The label is 50 wide, 5 from the right edge and at most 40 high: a 44 row puts it at y
        // 2, a 65 row at y 12.
        duration->setGeometry(contentView()->width() - 55, (height() - labelHeight) / 2, 50, labelHeight);
    }
};

} // namespace

// Carries the hits of one site search to the screen; replaced by each new search, so the hits of an
// older one reach nobody.
class SearchViewController::SiteSearch : public QObject, public MP3SkullSearchAPIDelegate {
public:
    explicit SiteSearch(SearchViewController &screen) : screen_(screen) {}
    void recievedDataFromAPI(const QList<SiteSearchResult> &results) override { screen_.recievedDataFromAPI(results); }
    void failedToRecieveDataWithError(const net::Error &error) override { screen_.failedToRecieveDataWithError(error); }

private:
    SearchViewController &screen_;
};

SearchViewController::SearchViewController(AppServices &services, QObject *parent)
    : ui::ViewController(parent)
    , services_(services)
    , downloads_(services.downloadQueue())
{
    setTitle(tr("Search"));
}

SearchViewController::~SearchViewController() = default;

std::unique_ptr<SearchViewController> SearchViewController::initWithSearch(const QString &term,
                                                                          AppServices &services)
{
    return open(term, std::nullopt, services);
}

std::unique_ptr<SearchViewController> SearchViewController::initWithSearch(const QString &term,
                                                                          const TrackMetadata &metadata,
                                                                          AppServices &services)
{
    return open(term, metadata, services);
}

std::unique_ptr<SearchViewController> SearchViewController::open(const QString &term,
                                                                std::optional<TrackMetadata> metadata,
                                                                AppServices &services)
{
    auto screen = std::make_unique<SearchViewController>(services);
    screen->metaData_ = std::move(metadata);
    // search_ is only created in viewDidLoad, and it must exist by the time it is used on the
    // lines below.
    screen->view();
    screen->placeActivityBelowSearchBar();
    // Only "%20" is turned back into a space: "Song%20-%20Artist" becomes "Song - Artist", and any
    // other escape stays as it is.
    const QString readable = QString(term).replace(QLatin1String("%20"), QLatin1String(" "));
    screen->search_->setText(readable);
    screen->searchWithTerm(readable);
    services.analytics().sendScreenView(readable);
    return screen;
}

void SearchViewController::viewDidLoad()
{
    QWidget *root = view();
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);

    search_ = new ui::SearchBar(root);
    search_->setDelegate(this);
    search_->setPlaceholder(tr("Song or artist"));

    table_ = new ui::TableView(ui::TableViewStyle::Plain, root);
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->setBackgroundColor(Qt::white);
    QWidget::setTabOrder(search_->textField(), table_);

    // The activity bar starts at the top of the list's viewport; placeActivityBelowSearchBar
    // replaces it for screens opened with a term.
    activityView_ = new FPActivityView(QRect(0, 0, root->width(), activityHeight),
                                       ui::Image::named(QStringLiteral("download-bar")), QMargins(1, 0, 1, 0),
                                       table_->viewport());
    bannerView_ = advertisingBanner::addTo(*this, services_.settings(), false);
    viewDidLayoutSubviews();
}

void SearchViewController::placeActivityBelowSearchBar()
{
    // A screen opened with a term shows its bar right under the search bar instead.
    delete activityView_;
    // The old bar is deleted and a new one made on the root view, where y 50 is just below the
    // search bar. raise() keeps it above the table, whose top it overlaps.
    activityView_ = new FPActivityView(QRect(0, searchBarHeight, view()->width(), activityHeight),
                                       ui::Image::named(QStringLiteral("download-bar")), QMargins(1, 0, 1, 0), view());
    activityBelowSearchBar_ = true;
    activityView_->raise();
    viewDidLayoutSubviews();
}

void SearchViewController::viewDidLayoutSubviews()
{
    // Before viewDidLoad has created the children there is nothing to lay out.
    if (!search_)
        return;
    const int width = view()->width();
    const int height = view()->height();
    search_->setGeometry(0, 0, width, searchBarHeight);
    // The list runs to the foot of the view: the banner draws nothing and lets clicks through.
    table_->setGeometry(0, searchBarHeight, width, std::max(0, height - searchBarHeight));
    if (activityView_)
        activityView_->setGeometry(0, activityBelowSearchBar_ ? searchBarHeight : 0, width, activityHeight);
    if (bannerView_) {
        // Raised last so the banner sits over the list it overlaps.
        advertisingBanner::place(*bannerView_, *view());
        bannerView_->raise();
    }
}

void SearchViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    applySkinSteps(services_.skins(), *this, SkinStep::BarStyle | SkinStep::StatusBar);
    // The box takes the keyboard when the screen opens, so a term can be typed at once. The focus
    // stays where it is inside the screen (on the results, say) when the screen comes back, and on
    // the bar's control (the segments) that switched to this screen.
    QWidget *focus = QApplication::focusWidget();
    const ui::NavigationController *navigation = navigationController();
    const bool onTheBar = focus && navigation && ui::keyboardFocus::isInside(focus, *navigation->navigationBar());
    if (!onTheBar && !ui::keyboardFocus::isInside(focus, *view()))
        search_->becomeFirstResponder();
}

void SearchViewController::searchWithTerm(const QString &term)
{
    // The old rows, the old site search and the pending catalogue request are all dropped before
    // the new request is stored in request_.
    rows_.clear();
    siteSearch_.reset();
    request_.cancel();
    // text_ keeps the escaped form, while searchSongs receives the raw term.
    text_ = CatalogueAPI::escapeTerm(term);
    if (table_)
        table_->reloadData();
    if (activityView_)
        activityView_->start();
    // The callbacks capture this, so the answer lands in catalogueAnswered or catalogueFailed on
    // this screen.
    request_ = CatalogueAPI::searchSongs(
        services_.httpClient(), services_.settings(), term, this,
        [this](const CatalogueLists &results) { catalogueAnswered(results); },
        [this](const net::Error &error) { catalogueFailed(error); });
}

void SearchViewController::catalogueAnswered(const CatalogueLists &results)
{
    // Row i takes the i-th entry of each of the four named lists: the third hit is title, artist,
    // url and duration at index 2.
    for (int i = 0; i < results.count(); ++i) {
        rows_.append(results.value(QStringLiteral("title"), i), results.value(QStringLiteral("artist"), i),
                     results.value(QStringLiteral("url"), i), results.value(QStringLiteral("duration"), i));
    }
    table_->reloadData();
    activityView_->stop();
}

void SearchViewController::catalogueFailed(const net::Error &error)
{
    // siteSearch_ owns the receiver the site reports to; site itself is only a local, gone when
    // this method returns.
    siteSearch_ = std::make_unique<SiteSearch>(*this);
    MP3SkullSearchAPI site(services_.httpClient(), services_.settings());
    site.setDelegate(siteSearch_.get());
    // The site is searched with the box's text, not with the escaped text_.
    site.performSearchWithQuery(search_->text());
    // The placeholder goes in after the site request is sent; hits that recievedDataFromAPI
    // appends later come after it.
    rows_.appendPlaceholder();
    table_->reloadData();
    ui::AlertView::show(tr("Did not recieve refrences"), error.description(), nullptr, tr("Ok"));
    activityView_->stop();
}

void SearchViewController::recievedDataFromAPI(const QList<SiteSearchResult> &results)
{
    // The hits go after the "No Results" row, which stays first and offers nothing.
    for (const SiteSearchResult &hit : results)
        rows_.append(hit.title(), hit.artist(), hit.downloadLocation(), QString());
    table_->reloadData();
}

// A site failure changes nothing: the placeholder row stays and no alert is shown.
void SearchViewController::failedToRecieveDataWithError(const net::Error &)
{
}

int SearchViewController::numberOfSections(ui::TableView &)
{
    return 1;
}

int SearchViewController::numberOfRowsInSection(ui::TableView &, int)
{
    return rows_.count();
}

qreal SearchViewController::heightForRow(ui::TableView &, const ui::IndexPath &)
{
    return isPad() ? 65 : 44;
}

std::unique_ptr<ui::TableViewCell> SearchViewController::cellForRow(ui::TableView &tableView,
                                                                     const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> reused = tableView.dequeueReusableCellWithIdentifier(QStringLiteral("SearchResult"));
    // A fresh SearchResultCell is made when no reusable cell of that type comes back.
    std::unique_ptr<SearchResultCell> cell(dynamic_cast<SearchResultCell *>(reused.release()));
    if (!cell)
        cell = std::make_unique<SearchResultCell>();
    const int row = indexPath.row;
    // value() gives an empty string for a row outside a list, so the cell shows a blank field
    // there.
    cell->textLabel()->setText(rows_.titles.value(row));
    cell->detailTextLabel()->setText(rows_.artist.value(row));
    cell->duration->setText(rows_.duration.value(row));
    cell->setSelectionStyle(rows_.isPlaceholder(row) ? ui::TableViewCellSelectionStyle::None
                                                     : ui::TableViewCellSelectionStyle::Default);
    return cell;
}

void SearchViewController::didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const int row = indexPath.row;
    if (row < 0 || row >= rows_.count() || rows_.isPlaceholder(row))
        return;
    // The sheet's title is "Title - Artist". The handler below maps the destructive button index
    // to download and the first other button, Preview, to preview.
    auto sheet = std::make_unique<ui::ActionSheet>(QStringLiteral("%1 - %2").arg(rows_.titles[row], rows_.artist[row]),
                                                   this, tr("Cancel"), tr("Download"), QStringList{tr("Preview")});
    // The tag carries the row to actionSheetClickedButton. That method checks the row again,
    // because a new search may have changed rows_ while the sheet was open.
    sheet->setTag(row);
    ui::ActionSheet::showInView(std::move(sheet), view());
}

void SearchViewController::actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex)
{
    const int row = int(actionSheet.tag());
    if (row < 0 || row >= rows_.count() || rows_.isPlaceholder(row))
        return;
    if (buttonIndex == actionSheet.destructiveButtonIndex())
        download(row);
    else if (buttonIndex == actionSheet.firstOtherButtonIndex())
        preview(row);
}

void SearchViewController::preview(int row)
{
    // The row's strings are copied by value into the lambda below, so a later change to rows_ does
    // not alter what gets downloaded.
    const QString url = rows_.urlLink[row];
    const QString title = rows_.titles[row];
    const QString artistName = rows_.artist[row];
    // A new preview replaces the one before.
    preview_.reset();
    preview_ = std::make_unique<SongPreview>(url, title, artistName);
    // Pressing download in the preview queues the file under "Title - Artist". The connection ends
    // when either this screen or the preview is destroyed.
    connect(preview_.get(), &SongPreview::downloadRequested, this, [this, url, title, artistName] {
        // Only a preview of a screen opened with a track's tags carries them, and only once.
        const QString name = QStringLiteral("%1 - %2").arg(title, artistName);
        if (!downloads_)
            return;
        if (services_.settings().value(settingsKeys::searchAssume) && metaData_) {
            handOver(url, name, metaData_);
            metaData_.reset();
        } else {
            handOver(url, name, std::nullopt);
        }
    });
}

void SearchViewController::download(int row)
{
    const QString name = QStringLiteral("%1 - %2").arg(rows_.titles[row], rows_.artist[row]);
    // Unlike a preview, a direct download never clears metaData_, so each download from this
    // screen carries the tags while searchAssume is on.
    if (services_.settings().value(settingsKeys::searchAssume))
        handOver(rows_.urlLink[row], name, metaData_);
    else
        handOver(rows_.urlLink[row], name, std::nullopt);
}

void SearchViewController::handOver(const QString &url, const QString &name,
                                    const std::optional<TrackMetadata> &metadata)
{
    // Each download row is given the fixed 44 by 320 size. Without a queue the hand-over is
    // dropped.
    if (downloads_)
        downloads_->addDownload(url, metadata, name, downloadRowHeight, downloadRowWidth);
}

void SearchViewController::searchBarTextDidBeginEditing(ui::SearchBar &searchBar)
{
    searchBar.setShowsCancelButton(true, true);
    table_->reloadData();
}

void SearchViewController::searchBarSearchButtonClicked(ui::SearchBar &searchBar)
{
    rows_.clear();
    dismissKeyboard();
    searchWithTerm(searchBar.text());
    // The list scrolls back to the top, animated, for the new results.
    table_->setContentOffset(QPointF(0, 0), true);
    // The list takes the keyboard, so the arrows and Enter reach the results.
    table_->setFocus();
}

void SearchViewController::searchBarCancelButtonClicked(ui::SearchBar &)
{
    dismissKeyboard();
}

void SearchViewController::dismissKeyboard()
{
    // Gives up the keyboard and hides the cancel button that editing showed.
    search_->resignFirstResponder();
    search_->setShowsCancelButton(false, true);
}
