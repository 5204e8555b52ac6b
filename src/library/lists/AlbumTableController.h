#pragma once

#include "library/lists/LibraryListController.h"

#include <QPointer>

class Album;
class Artist;

// Albums in name order: all of them (the Albums tab), or those of one artist, matched by the
// artist's name. A row opens the album's songs under its header.
class AlbumTableController : public LibraryListController {
    Q_OBJECT
public:
    explicit AlbumTableController(AppServices &services, QObject *parent = nullptr);
    ~AlbumTableController() override;

    // Lists the albums of this artist; set before the list is shown.
    void setupWithArtists(Artist *artist);
    Artist *artist() const { return artist_; }
    // Songs of the album, as a framed count.
    QString getSongCount(const Album *album);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

protected:
    store::FetchRequest fetchRequest() const override;
    std::unique_ptr<ui::TableViewCell> makeCell(ui::TableView &tableView) override;
    void configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath) override;

private:
    Artist *artist_ = nullptr;
    QString artistName_;
};
