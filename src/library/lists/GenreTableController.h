/*
 * Plugs a genre list into LibraryListController by supplying the fetch request and the cell
 * creation and filling hooks, plus its own load, appearance and row selection steps.
 */
#pragma once

#include "library/lists/LibraryListController.h"

// Genres in name order; a row opens the artists of that genre.
class GenreTableController : public LibraryListController {
    Q_OBJECT
public:
    explicit GenreTableController(AppServices &services, QObject *parent = nullptr);
    ~GenreTableController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

protected:
    store::FetchRequest fetchRequest() const override;
    std::unique_ptr<ui::TableViewCell> makeCell(ui::TableView &tableView) override;
    void configureCell(ui::TableViewCell &cell, const ui::IndexPath &indexPath) override;
};
