/*
 * Lists every genre sorted by name, showing only its name. Selecting a row builds an
 * ArtistTableController on the same query context and sets it to that genre before pushing it. The
 * artist list reads the genre's song and artist at that moment.
 */
#include "library/lists/GenreTableController.h"

#include "library/lists/ArtistTableController.h"
#include "library/model/Genre.h"

#include "ui/NavigationController.h"

namespace {
const QString kCellIdentifier = QStringLiteral("Cell");
} // namespace

GenreTableController::GenreTableController(AppServices &services, QObject *parent)
    : LibraryListController(services, parent)
{
}

GenreTableController::~GenreTableController() = default;

store::FetchRequest GenreTableController::fetchRequest() const
{
    return store::FetchRequest(QStringLiteral("Genre"), {}, {{QStringLiteral("name"), true}});
}

void GenreTableController::viewDidLoad()
{
    LibraryListController::viewDidLoad();
    // The fetch runs after the base view setup, before the now-playing button is built.
    performFetch();
    buildNowPlayingButton();
}

void GenreTableController::viewDidAppear(bool animated)
{
    LibraryListController::viewDidAppear(animated);
    setNowPlayingButton();
    // Only the bar style is applied here.
    applySkin(SkinStep::BarStyle);
}

std::unique_ptr<ui::TableViewCell> GenreTableController::makeCell(ui::TableView &tableView)
{
    std::unique_ptr<ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    return cell;
}

void GenreTableController::configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath)
{
    // Rows whose object is not a Genre stay blank.
    if (const auto *genre = dynamic_cast<const Genre *>(objectAtRow(indexPath.row)))
        cell.textLabel()->setText(genre->name());
}

void GenreTableController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    auto *genre = dynamic_cast<Genre *>(objectAtRow(indexPath.row));
    if (!genre)
        return;
    auto artists = std::make_unique<ArtistTableController>(services());
    artists->setManagedObjectContext(queryContext());
    // initWithGenre is called before the push so the artist list has its names when its view
    // loads.
    artists->initWithGenre(genre);
    if (ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(std::move(artists), true);
}
