#pragma once

#include "catalogue/CatalogueLists.h"

#include "net/RequestHandle.h"
#include "ui/ScrollingSegmentedControl.h"
#include "ui/SegmentedControl.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class AppServices;
struct TrackMetadata;

namespace services {
class AdBannerView;
}

// The catalogue's charts: the top songs or the top albums of one genre. The "Top Songs"/"Top
// Albums" switch picks the chart, a row of 17 genre segments the genre, whose catalogue id is kept
// under "genreKey". A song opens a song search for "title - artist" (with the track's metadata when
// "searchAssume" is on); an album opens its album page.
//
// Each chart is asked for once per genre and kept until the genre changes. At most one request
// per chart is out; a genre change stops both, so an answer for the genre before never lands.
class TopSongsViewController : public ui::ViewController,
                               public ui::TableDataSource,
                               public ui::TableDelegate,
                               public ui::ScrollingSegmentedControlDelegate {
    Q_OBJECT
public:
    enum class Chart { Songs = 0, Albums = 1 };
    struct Genre {
        QString title;
        int id = 0;
    };
    static constexpr int genreCount = 17;
    static constexpr qreal songRowHeight = 47;
    static constexpr qreal albumRowHeight = 63;
    // How long a song tap waits for the cover it hands on before it goes on without it.
    static constexpr int coverWaitMs = 4000;
    // Title and catalogue id of each genre segment, in segment order.
    static const std::array<Genre, genreCount> &genres();
    // "Music" for an index outside the table.
    static QString genreTitle(int index);
    // The segment of a catalogue genre id; none for an id outside the table (0, never chosen).
    static std::optional<int> genreIndexOfId(qint64 id);
    static QString failureAlertTitle(Chart chart);

    // The services take the downloads of the searches the charts open.
    explicit TopSongsViewController(AppServices &services, QObject *parent = nullptr);
    ~TopSongsViewController() override;

    Chart shownChart() const;
    bool isLoading(Chart chart) const;

    // Show the chart, asking for it first when it is not loaded.
    void getTopSongs();
    void getTopAlbums();
    void segmentedControlValueDidChange(int index);
    // Forgets both charts and asks for the shown one again.
    void reset();
    void setGenres();

    // The charts' fields, one entry per row.
    QStringList artists() const;
    QStringList albums() const;
    QStringList albumart() const;
    QStringList largeAlbumArt() const;
    QStringList genre() const;
    QStringList albumName() const;
    QStringList releaseDate() const;
    QStringList albumAlbumart() const;
    QStringList albumAlbums() const;
    QStringList albumArtist() const;
    QStringList albumid() const;

    // The six-key metadata a song row hands on.
    TrackMetadata metadataForSongRow(int row, const QByteArray &coverPng) const;

    ui::TableView *tableView() const { return tableView_; }
    ui::ScrollingSegmentedControl *genreSegment() const { return genreSegment_; }
    ui::SegmentedControl *segmentControl() const { return segmentControl_; }
    services::AdBannerView *bannerView() const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    int numberOfSegments(ui::ScrollingSegmentedControl &control) override;
    QString titleForSegment(ui::ScrollingSegmentedControl &control, int index) override;
    void didSelectSegment(ui::ScrollingSegmentedControl &control, int index) override;

signals:
    // A chart's request ended, with rows or with its failure alert.
    void chartFinished(TopSongsViewController::Chart chart);

private:
    struct ChartState {
        CatalogueLists lists;
        bool loaded = false;
        net::RequestHandle request;
        bool loading = false;
    };

    void show(Chart chart);
    void request(Chart chart);
    void received(Chart chart, const CatalogueLists &lists);
    void failed(Chart chart, const QString &message);
    ChartState &state(Chart chart);
    const ChartState &state(Chart chart) const;
    void openSongSearch(int row);
    void styleSwitch();

    AppServices &services_;
    ChartState songs_;
    ChartState albums_;
    QPointer<ui::TableView> tableView_;
    QPointer<ui::ScrollingSegmentedControl> genreSegment_;
    QPointer<ui::SegmentedControl> segmentControl_;
    QPointer<services::AdBannerView> bannerView_;
    QPointer<QObject> pendingTap_; // the song tap waiting for its cover; a newer tap replaces it
};
