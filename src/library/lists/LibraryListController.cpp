/*
 * Base for the library's table lists. It builds its live query lazily from the subclass's request,
 * reports one section of rows to the table, and turns the query's change notifications into table
 * updates between beginUpdates and endUpdates. Subclasses supply the request, an empty cell and
 * the filling of that cell. cellForRow joins the last two, and an Update change reuses
 * configureCell on the cell already shown. The controller also owns the now-playing button and its
 * bar item, and it hands skin steps to the shared skins.
 */
#include "library/lists/LibraryListController.h"

#include "common/AppServices.h"
#include "library/lists/LibraryPlayback.h"

#include "foundation/Log.h"
#include "store/FetchedResultsController.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationItem.h"

namespace {
// The rows read before the first paint: a screenful of even a tall window; the rest follows at once.
constexpr int kFirstRows = 100;
} // namespace

LibraryListController::LibraryListController(AppServices &services, QObject *parent)
    : ui::TableViewController(ui::TableViewStyle::Plain, parent)
    , services_(services)
{
}

LibraryListController::~LibraryListController() = default;

store::ManagedObjectContext *LibraryListController::queryContext() const
{
    // A context given by setManagedObjectContext wins over the services' context.
    return context_ ? context_ : services_.managedObjectContext();
}

store::FetchedResultsController *LibraryListController::fetchedResultsController()
{
    // Built only once, so the context chosen here stays with the query and a context set after the
    // first read does not reach it. With no context nothing is built, and the next call tries
    // again.
    if (!results_) {
        store::ManagedObjectContext *context = queryContext();
        if (!context)
            return nullptr;
        store::FetchRequest request = fetchRequest();
        // Rows are read in batches of 100.
        request.fetchBatchSize = kFirstRows;
        results_ = std::make_unique<store::FetchedResultsController>(std::move(request), context);
        results_->setDelegate(this);
    }
    return results_.get();
}

void LibraryListController::performFetch()
{
    store::FetchedResultsController *results = fetchedResultsController();
    if (!results)
        return;
    store::Error error;
    fetchFailed_ = !results->performFetch(&error);
    // A list that cannot be read shows no rows; ending the process would lose unsaved work.
    if (fetchFailed_)
        foundation::Log::write(
            QStringLiteral("Unresolved error %1, %2").arg(error.description(), error.userInfoDescription()));
}

store::ManagedObject *LibraryListController::objectAtRow(int row)
{
    store::FetchedResultsController *results = fetchedResultsController();
    // All rows live in section 0.
    return results ? results->objectAtIndexPath(store::IndexPath{0, row}) : nullptr;
}

int LibraryListController::numberOfSections(ui::TableView &)
{
    return 1;
}

int LibraryListController::numberOfRowsInSection(ui::TableView &, int section)
{
    store::FetchedResultsController *results = fetchedResultsController();
    return results ? results->numberOfObjectsInSection(section) : 0;
}

std::unique_ptr<ui::TableViewCell> LibraryListController::cellForRow(ui::TableView &tableView,
                                                                     const ui::IndexPath &indexPath)
{
    std::unique_ptr<ui::TableViewCell> cell = makeCell(tableView);
    configureCell(*cell, indexPath);
    return cell;
}

void LibraryListController::controllerWillChangeContent(store::FetchedResultsController &)
{
    // All three delegate calls are gated by the same two conditions, so a batch begun here is
    // ended in controllerDidChangeContent.
    if (tableFollowsStore() && isViewLoaded())
        tableView()->beginUpdates();
}

void LibraryListController::controllerDidChangeObject(store::FetchedResultsController &, store::ManagedObject *,
                                                      store::FetchedResultsChangeType type,
                                                      std::optional<store::IndexPath> indexPath,
                                                      std::optional<store::IndexPath> newIndexPath)
{
    if (!tableFollowsStore() || !isViewLoaded())
        return;
    ui::TableView *table = tableView();
    constexpr auto fade = ui::TableViewRowAnimation::Fade;
    // Insert carries only the new path and Delete only the old one. A Move is shown as a delete at
    // the old row plus an insert at the new row, both faded.
    switch (type) {
    case store::FetchedResultsChangeType::Insert:
        table->insertRowsAtIndexPaths({*newIndexPath}, fade);
        break;
    case store::FetchedResultsChangeType::Delete:
        table->deleteRowsAtIndexPaths({*indexPath}, fade);
        break;
    case store::FetchedResultsChangeType::Move:
        table->deleteRowsAtIndexPaths({*indexPath}, fade);
        table->insertRowsAtIndexPaths({*newIndexPath}, fade);
        break;
    case store::FetchedResultsChangeType::Update:
        // The row keeps its cell; the cell shows the object's values as they are now.
        if (ui::TableViewCell *cell = table->cellForRowAtIndexPath(*indexPath))
            configureCell(*cell, *newIndexPath);
        break;
    }
}

void LibraryListController::controllerDidChangeContent(store::FetchedResultsController &controller)
{
    if (!tableFollowsStore() || !isViewLoaded())
        return;
    ui::TableView *table = tableView();
    // Closes the batch begun in controllerWillChangeContent, then compares counts: a table of 10
    // rows over a result of 12 with only one insert reported is reloaded whole.
    table->endUpdates();
    // The rows of a result read only together with the change were never reported one by one.
    if (table->numberOfRowsInSection(0) != controller.numberOfObjectsInSection(0))
        table->reloadData();
}

void LibraryListController::buildNowPlayingButton()
{
    auto *button = new ui::Button(ui::Button::Type::Custom);
    button->setFixedSize(56, 26);
    button->setBackgroundImage(ui::Image::named(QStringLiteral("NowPlayingIcon")));
    button->setAccessibleName(tr("Now Playing"));
    button->setToolTip(tr("Now Playing"));
    connect(button, &ui::Button::touchUpInside, this, &LibraryListController::nowPlayingButtonAction);
    nowPlayingButton_ = button;
    barNowPlayingButtonItem_ = new ui::BarButtonItem(button, this);
}

void LibraryListController::setNowPlayingButton()
{
    // The bar reflects playback only as it is at the moment of this call.
    navigationItem()->setRightBarButtonItem(libraryPlayback::isPlaying(services_.playerControls()) ? barNowPlayingButtonItem_.data() : nullptr);
}

void LibraryListController::nowPlayingButtonAction()
{
    libraryPlayback::presentPlayer(*this, services_.playerControls());
}

void LibraryListController::applySkin(SkinSteps steps)
{
    applySkinSteps(services_.skins(), *this, steps);
}
