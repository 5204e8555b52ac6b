#pragma once

#include "common/SkinSteps.h"

#include "store/FetchRequest.h"
#include "store/FetchedResultsControllerDelegate.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/TableViewController.h"

#include <QPointer>

#include <memory>

class AppServices;
namespace store {
class FetchedResultsController;
class ManagedObject;
class ManagedObjectContext;
} // namespace store

// What every library list shares: a live query over the services' store context built on first use,
// one section of its rows, a table that follows the store's changes (fading rows in and out and
// refilling the rows whose objects changed), the now-playing button and the skin on appearance.
//
// A list whose query cannot run logs "Unresolved error ..." and shows no rows; the process goes on.
class LibraryListController : public ui::TableViewController, public store::FetchedResultsControllerDelegate {
    Q_OBJECT
public:
    explicit LibraryListController(AppServices &services, QObject *parent = nullptr);
    ~LibraryListController() override;

    // What the list reaches beyond itself: the store, the shared player, the rescan and the tag
    // editor. A list it pushes gets the same.
    AppServices &services() const { return services_; }

    // The live query, built over the shared context on the first read; null without a store.
    store::FetchedResultsController *fetchedResultsController();
    // Given by the list that pushes this one; the list's own queries use the shared context.
    store::ManagedObjectContext *managedObjectContext() const { return context_; }
    void setManagedObjectContext(store::ManagedObjectContext *context) { context_ = context; }

    // The now-playing button: shown on the right of the bar while the shared player plays.
    ui::Button *nowPlayingButton() const { return nowPlayingButton_; }
    ui::BarButtonItem *barNowPlayingButtonItem() const { return barNowPlayingButtonItem_; }
    void setNowPlayingButton();
    void nowPlayingButtonAction();

    // The object shown at a row of the list's own table; null outside the result.
    store::ManagedObject *objectAtRow(int row);

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    void controllerWillChangeContent(store::FetchedResultsController &controller) override;
    void controllerDidChangeObject(store::FetchedResultsController &controller, store::ManagedObject *object,
                                   store::FetchedResultsChangeType type, std::optional<store::IndexPath> indexPath,
                                   std::optional<store::IndexPath> newIndexPath) override;
    void controllerDidChangeContent(store::FetchedResultsController &controller) override;

protected:
    // The list's query: entity, predicate and sort.
    virtual store::FetchRequest fetchRequest() const = 0;
    // A cell for the row, dequeued or new, not yet filled.
    virtual std::unique_ptr<ui::TableViewCell> makeCell(ui::TableView &tableView) = 0;
    // Fills the cell from the object of the row, for display and after a store update.
    virtual void configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath) = 0;
    // Whether changes of the store reach the list's own table (a list that shows something else in
    // its table for a while, such as search results, answers false and handles them itself).
    virtual bool tableFollowsStore() const { return true; }

    // Runs the query; on failure logs the error and leaves the list empty.
    void performFetch();
    void buildNowPlayingButton();
    void applySkin(SkinSteps steps);
    // The context the list's queries, counts and deletions use: the one given, else the services'
    // context; null when there is none.
    store::ManagedObjectContext *queryContext() const;

private:
    AppServices &services_;
    store::ManagedObjectContext *context_ = nullptr;
    std::unique_ptr<store::FetchedResultsController> results_;
    bool fetchFailed_ = false;
    QPointer<ui::Button> nowPlayingButton_;
    QPointer<ui::BarButtonItem> barNowPlayingButtonItem_;
};
