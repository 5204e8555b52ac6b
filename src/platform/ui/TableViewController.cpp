/*
 * Builds a table sized to the main screen, with the controller as its data source and delegate.
 * Each viewWillAppear deselects the selected row unless clearing is turned off.
 */
#include "ui/TableViewController.h"

#include "ui/Window.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style, QObject *parent)
    : ViewController(parent), style_(style)
{
}

TableViewController::~TableViewController() = default;

TableView *TableViewController::tableView()
{
    // On first access view() runs loadView, which sets tableView_.
    view();
    return tableView_;
}

void TableViewController::loadView()
{
    auto *table = new TableView(style_);
    table->resize(Window::mainScreenBounds().size());
    table->setDataSource(this);
    table->setDelegate(this);
    tableView_ = table;
    setView(table);
}

void TableViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // tableView_ is null if the view was never loaded or the table has been deleted.
    if (!clearsSelection_ || !tableView_)
        return;
    if (const std::optional<IndexPath> selected = tableView_->indexPathForSelectedRow())
        tableView_->deselectRowAtIndexPath(*selected, animated);
}

} // namespace ui
