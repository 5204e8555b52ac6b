/*
 * Default answers for a data source that overrides nothing: one section with no rows, no cell,
 * empty header and footer titles, no editable rows, and committing an edit does nothing.
 */
#include "ui/TableDataSource.h"

namespace ui {

int TableDataSource::numberOfSections(TableView &)
{
    return 1;
}

int TableDataSource::numberOfRowsInSection(TableView &, int)
{
    return 0;
}

std::unique_ptr<TableViewCell> TableDataSource::cellForRow(TableView &, const IndexPath &)
{
    return nullptr;
}

QString TableDataSource::titleForHeader(TableView &, int)
{
    return {};
}

QString TableDataSource::titleForFooter(TableView &, int)
{
    return {};
}

bool TableDataSource::canEditRow(TableView &, const IndexPath &)
{
    return false;
}

void TableDataSource::commitEditingStyle(TableView &, TableViewCellEditingStyle, const IndexPath &) {}

} // namespace ui
