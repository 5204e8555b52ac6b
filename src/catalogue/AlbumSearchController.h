#pragma once

#include "catalogue/CatalogueLists.h"

#include "catalogue/FPActivityView.h"

#include "net/RequestHandle.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/SearchBarDelegate.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AppServices;
namespace services {
class AdBannerView;
}

// Searches the catalogue for albums by a term and opens the album page of a chosen one. The
// application keeps one as the "Album Search" child of the search screen; the tag editor pushes a
// new one for its album lookup (AppServices::makeAlbumLookup) with "isSettingTags" on, and a track
// tapped on an album page opened from there goes back to the editor. The activity bar runs while a search is out.
//
// One search at a time: a new search stops the one before, so results never mix.
class AlbumSearchController : public ui::ViewController,
                              public ui::TableDataSource,
                              public ui::TableDelegate,
                              public ui::SearchBarDelegate {
    Q_OBJECT
public:
    static constexpr qreal rowHeight = 75;
    // The title of the alert shown when a search fails.
    static QString failureAlertTitle();

    // The services go on to the album pages the search opens.
    explicit AlbumSearchController(AppServices &services, QObject *parent = nullptr);
    ~AlbumSearchController() override;

    // Escapes the term, keeps it and sends the search.
    void searchWithTerm(const QString &term);
    // The current term, escaped as it was sent, and as the user typed it.
    QString text() const { return text_; }
    QString term() const { return term_; }
    bool isSearching() const;

    // The answer's fields, one entry per album.
    QStringList albumTitle() const;
    QStringList artist() const;
    QStringList albumImage() const;
    QStringList albumid() const;

    ui::SearchBar *searchBar() const { return search_; }
    ui::TableView *table() const { return table_; }
    FPActivityView *activityView() const { return activityView_; }
    services::AdBannerView *bannerView() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void searchBarSearchButtonClicked(ui::SearchBar &searchBar) override;
    void searchBarTextDidBeginEditing(ui::SearchBar &searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar &searchBar) override;
    void dismissKeyboard();

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

signals:
    // A search ended: with results (possibly none) or with its failure alert.
    void searchFinished();

private:
    void received(const CatalogueLists &albums);
    void failed(const QString &message);
    void clearResults();
    void stopSearching();

    AppServices &services_;
    QPointer<ui::SearchBar> search_;
    QPointer<ui::TableView> table_;
    QPointer<FPActivityView> activityView_;
    QPointer<services::AdBannerView> bannerView_;
    QString text_;
    QString term_;
    CatalogueLists albums_;
    net::RequestHandle request_;
    bool searching_ = false;
};
