#pragma once

#include "library/lists/AlbumHeaderView.h"
#include "library/lists/LibraryListController.h"

#include <QPointer>

class Album;
class Song;
struct PlayQueue;

// Songs of the library: all of them in name order (the Songs tab), or the songs of one album in
// track order under the album's header (a parallax background), with the bar in the album's colours. A row hands the
// listed songs to the shared player, starting at that row, and shows the player.
class SongTableController : public LibraryListController {
    Q_OBJECT
public:
    // The album's head shows through a window this high above the rows, and goes back up by this
    // share of a pull.
    static constexpr double parallaxWindowHeight = 210;
    static constexpr double parallaxFactor = 0.55;

    explicit SongTableController(AppServices &services, QObject *parent = nullptr);
    ~SongTableController() override;

    // The album to list; set before the list is shown. None lists every song.
    Album *album() const { return album_; }
    void setAlbum(Album *album);
    void setupWithAlbum(Album *album);

    // What a tap on the row hands to the player.
    PlayQueue queueForRow(int row);
    AlbumHeaderView *header() const { return header_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

protected:
    store::FetchRequest fetchRequest() const override;
    std::unique_ptr<ui::TableViewCell> makeCell(ui::TableView &tableView) override;
    void configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath) override;

private:
    void applyAlbumColours();

    Album *album_ = nullptr;
    QString albumName_;
    QString artistName_;
    QPointer<AlbumHeaderView> header_;
};
