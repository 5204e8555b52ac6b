#pragma once

#include "catalogue/DownloadQueue.h"
#include "catalogue/FPActivityView.h"
#include "catalogue/MP3SkullSearchAPIDelegate.h"
#include "catalogue/SearchResultRows.h"
#include "catalogue/TrackMetadata.h"

#include "net/RequestHandle.h"
#include "services/AdBannerView.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/SearchBar.h"
#include "ui/SearchBarDelegate.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppServices;
class CatalogueLists;
class SongPreview;

// The song search: a term goes to the catalogue's song search, each hit is listed with its title,
// artist and play time, and a hit can be previewed as a stream or handed to the download list.
// When the catalogue fails, the first MP3 site is searched instead. Only the answer to the latest
// search is shown: answers to older ones are dropped.
//
// The application delegate keeps one shared instance; album pages and the song chart push new
// ones opened with a term ("Track - Artist"), with or without the track's tags. Each is handed the
// download queue its downloads go to; one without a queue downloads nothing.
class SearchViewController : public ui::ViewController,
                             public ui::TableDataSource,
                             public ui::TableDelegate,
                             public ui::SearchBarDelegate,
                             public ui::ActionSheetDelegate,
                             public MP3SkullSearchAPIDelegate {
    Q_OBJECT
public:
    // Hands its downloads to the services' download queue and asks through their HTTP client.
    explicit SearchViewController(AppServices &services, QObject *parent = nullptr);
    ~SearchViewController() override;

    // A new screen that searches for the term at once ("%20" read as a space), reports the term as a
    // screen view to the services' analytics and hands its downloads to their download queue.
    static std::unique_ptr<SearchViewController> initWithSearch(const QString &term, AppServices &services);
    // The same, and a download from it carries the track's tags while "searchAssume" is on.
    static std::unique_ptr<SearchViewController> initWithSearch(const QString &term, const TrackMetadata &metadata,
                                                                AppServices &services);

    const std::optional<TrackMetadata> &metaData() const { return metaData_; }
    DownloadQueue *downloadQueue() const { return downloads_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Empties the rows and sends the catalogue's song search for the term.
    void searchWithTerm(const QString &term);
    // The current term, escaped as it was sent.
    QString text() const { return text_; }
    const SearchResultRows &rows() const { return rows_; }

    ui::SearchBar *search() const { return search_; }
    ui::TableView *table() const { return table_; }
    FPActivityView *activityView() const { return activityView_; }
    // The preview on screen, if any.
    SongPreview *preview() const { return preview_.get(); }

    void recievedDataFromAPI(const QList<SiteSearchResult> &results) override;
    void failedToRecieveDataWithError(const net::Error &error) override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    void searchBarTextDidBeginEditing(ui::SearchBar &searchBar) override;
    void searchBarSearchButtonClicked(ui::SearchBar &searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar &searchBar) override;
    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;

    void viewDidLayoutSubviews() override;
    services::AdBannerView *bannerView() const { return bannerView_; }

private:
    class SiteSearch;

    static std::unique_ptr<SearchViewController> open(const QString &term, std::optional<TrackMetadata> metadata,
                                                      AppServices &services);
    void handOver(const QString &url, const QString &name, const std::optional<TrackMetadata> &metadata);

    void placeActivityBelowSearchBar();
    void catalogueAnswered(const CatalogueLists &results);
    void catalogueFailed(const net::Error &error);
    void dismissKeyboard();
    void download(int row);
    void preview(int row);

    QPointer<ui::SearchBar> search_;
    QPointer<ui::TableView> table_;
    QPointer<FPActivityView> activityView_;
    QPointer<services::AdBannerView> bannerView_;
    SearchResultRows rows_;
    QString text_;
    std::optional<TrackMetadata> metaData_;
    AppServices &services_;
    QPointer<DownloadQueue> downloads_;
    std::unique_ptr<SongPreview> preview_;
    std::unique_ptr<SiteSearch> siteSearch_;
    net::RequestHandle request_;
    bool activityBelowSearchBar_ = false;
};
