#pragma once

#include "library/lists/LibraryListController.h"

class Artist;
class Genre;

// The Artists tab: every artist in name order with its album and song counts and its picture; a
// row opens the albums of that artist.
class ArtistTableController : public LibraryListController {
    Q_OBJECT
public:
    explicit ArtistTableController(AppServices &services, QObject *parent = nullptr);
    ~ArtistTableController() override;

    // Lists only the artists of the genre's song (a genre holds one song), matched by name, under
    // the genre's name; set before the list is shown.
    void initWithGenre(Genre *genre);

    // Albums of the artist that have songs, and songs of the artist, as framed counts.
    QString getAlbumCount(const Artist *artist);
    QString getSongCount(const Artist *artist);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

protected:
    store::FetchRequest fetchRequest() const override;
    std::unique_ptr<ui::TableViewCell> makeCell(ui::TableView &tableView) override;
    void configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath) override;

private:
    bool byGenre_ = false;
    QString genreName_;
    QString genreArtistName_;
};
