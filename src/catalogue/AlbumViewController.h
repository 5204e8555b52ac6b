#pragma once

#include "catalogue/AlbumPageGeometry.h"
#include "catalogue/CatalogueLists.h"

#include "net/RequestHandle.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/TableViewController.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AlbumPageHeaderView;
class AppServices;
struct TagHandOff;
struct TrackMetadata;

namespace ui {
class Label;
class NavigationBar;
class ProgressHUD;
struct NavigationBarLook;
} // namespace ui

// The page of one catalogue album: a header made from the album's cover (the cover, a blurred copy
// behind it, the album's texts and a band in one of the cover's colours), the album's tracks and a
// copyright line under them. The opener makes a new page per visit, gives it the album id with
// setSentAlbumID and pushes it (see openAlbumPage). The bar takes its colours from the cover while
// the page is shown and gets the look it had back when the page goes.
//
// A tapped track opens a song search for "title - artist", with the track's metadata when
// "searchAssume" is on. While the tag editor waits for tags ("isSettingTags") and sits below this
// page on its navigation stack, a tapped track is handed back to it instead (TagHandOffReceiver).
//
// The cover is fetched, blurred and reduced to its colours off the main thread; a track tap waits
// for the cover at most coverWaitMs and goes on without it.
class AlbumViewController : public ui::TableViewController, public ui::ActionSheetDelegate {
    Q_OBJECT
public:
    enum class State { Loading, Shown, Failed };

    static constexpr int coverWaitMs = 4000;
    // The title of the alert shown when the album's tracks cannot be had.
    static QString failureAlertTitle();

    // The phone page. The services take the downloads of the searches the page opens.
    explicit AlbumViewController(AppServices &services, QObject *parent = nullptr);
    AlbumViewController(AppServices &services, const AlbumPageGeometry &geometry, QObject *parent = nullptr);
    ~AlbumViewController() override;

    // The catalogue album id, sent unchanged in the album-tracks request; set before the page shows.
    QString sentAlbumID() const { return sentAlbumID_; }
    void setSentAlbumID(const QString &albumId) { sentAlbumID_ = albumId; }

    const AlbumPageGeometry &geometry() const { return geometry_; }
    State state() const { return state_; }

    // The answer's fields, one entry per track in answer order.
    QStringList albumName() const;
    QStringList albumImage() const;
    QStringList artist() const;
    QStringList trackName() const;
    QStringList releaseDate() const;
    QStringList genre() const;
    QStringList copyright() const;

    // The header's parts once the answer is in; the colours and the blurred cover once the cover is.
    AlbumPageHeaderView *headerView() const;
    std::optional<QColor> firstColor() const { return firstColor_; }
    std::optional<QColor> secondColor() const { return secondColor_; }

    // Starts the album-tracks request.
    void getData();
    // Builds the header, footer, bar button and title from the loaded lists.
    void setupTheController();
    // The "Share" / "More by Artist" sheet, from the bar button or the menu key (Shift+F10).
    void searchArtist();

    // What a tap on the row builds, for the row's track.
    TrackMetadata metadataForRow(int row, const QByteArray &coverPng) const;
    TagHandOff tagsForRow(int row, const QByteArray &coverPng) const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;

signals:
    // The answer was read (or the request failed): the rows are there.
    void loaded();
    // The cover arrived and the header shows it blurred, with the bar in its colours.
    void headerReady();

private:
    void received(const CatalogueLists &tracks);
    void failed(const QString &message);
    void loadCover();
    void coverProcessed(const QImage &blurred, const QList<QColor> &colors);
    void applyBarColors();
    void restoreBar();
    QString entry0(const QString &key) const;
    QString pageName() const;
    // The tag editor waiting below this page, or null.
    ui::ViewController *tagEditorOnStack() const;
    void handTagsBack(int row, ui::ViewController *editor);
    // A tap that waits for the cover: shows the progress overlay and answers the context of the
    // wait, which a newer tap ends.
    QObject *beginTap();
    void endTap();
    void openSearchForRow(int row);
    void share();

    AppServices &services_;
    AlbumPageGeometry geometry_;
    QString sentAlbumID_;
    CatalogueLists tracks_;
    State state_ = State::Loading;
    net::RequestHandle request_;
    QPointer<ui::ProgressHUD> progress_;
    QPointer<AlbumPageHeaderView> header_;
    QPointer<ui::Label> footerLabel_;
    std::optional<QColor> firstColor_;
    std::optional<QColor> secondColor_;
    QPointer<ui::NavigationBar> bar_;
    std::unique_ptr<ui::NavigationBarLook> barBefore_;
    QPointer<QObject> pendingTap_; // the tap waiting for its cover; a newer tap replaces it
};
