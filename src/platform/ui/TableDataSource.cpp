#include "ui/TableDataSource.h"

namespace ui {

int TableDataSource::numberOfSections(TableView &)
{
    return 1;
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
