#pragma once

#include "library/lists/LibraryListController.h"
#include "library/lists/SongNameFilter.h"

#include "store/ObjectId.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/SearchBar.h"

#include <QPointer>

#include <optional>
#include <vector>

class Album;
class Artist;
class Song;
struct PlayQueue;
namespace ui {
class ActionSheet;
} // namespace ui

// The Files tab: every song in name order, with a search field that narrows the list to the
// songs whose names begin with the typed text. Each row's detail button offers "Delete" (the song
// leaves the library, with its album and artist when it was their last song) and "Edit Tags";
// Delete on a row deletes at once. A click on the first row rescans the music folder; on any other
// row it plays every song from the one clicked.
//
// While a search is typed the table shows the matching songs; they are found again whenever the
// store changes, so a deleted song never stays among them.
class FileTableController : public LibraryListController, public ui::ActionSheetDelegate {
    Q_OBJECT
public:
    explicit FileTableController(AppServices &services, QObject *parent = nullptr);
    ~FileTableController() override;

    // How many other songs share the song's artist or album, as text ("0": none).
    QString getSongCount(const Artist *artist);
    QString getAlbumCount(const Album *album);

    ui::SearchBar *searchBar() const { return searchBar_; }
    // Rebuilds the search results for the text.
    void filterContentForSearchText(const QString &text);
    bool isSearching() const { return !searchText_.isEmpty(); }
    // The song of a row of the table as it shows now (the list, or the search results).
    Song *songAtRow(int row);
    int searchResultCount() const { return int(searchRows_.size()); }
    // What a click on a row other than the first hands to the player.
    PlayQueue queueForRow(int row);
    // The song the open detail sheet acts on; none while no sheet is open.
    std::optional<store::ObjectId> sheetSong() const { return sheetSong_; }

    // Deletes the song from the library (not its file): its album and artist too when it was their
    // last song. Answers whether the store took the change.
    bool deleteSong(Song *song);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    bool canEditRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void commitEditingStyle(ui::TableView &tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void accessoryButtonTapped(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    void actionSheetClickedButton(ui::ActionSheet &actionSheet, int buttonIndex) override;
    void actionSheetWillDismiss(ui::ActionSheet &actionSheet, int buttonIndex) override;

    void controllerDidChangeContent(store::FetchedResultsController &controller) override;

protected:
    store::FetchRequest fetchRequest() const override;
    std::unique_ptr<ui::TableViewCell> makeCell(ui::TableView &tableView) override;
    void configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath) override;
    bool tableFollowsStore() const override { return !isSearching(); }

private:
    // The list's row of a row as the table shows it; -1 when there is none.
    int listRow(int tableRow) const;
    void showSheet(Song &song, const ui::IndexPath &indexPath);
    void editTags(Song &song);

    QPointer<ui::SearchBar> searchBar_;
    QString searchText_;
    std::vector<int> searchRows_;
    SongNameFilter filter_;
    std::optional<store::ObjectId> sheetSong_;
};
