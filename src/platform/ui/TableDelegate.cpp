/*
 * Default delegate answers: every height is TableViewAutomaticDimension, so the table falls back
 * to its row height or its style's header and footer heights. No header or footer views are
 * offered, and the notifications do nothing.
 */
#include "ui/TableDelegate.h"

namespace ui {

qreal TableDelegate::heightForRow(TableView &, const IndexPath &)
{
    return TableViewAutomaticDimension;
}

qreal TableDelegate::heightForHeader(TableView &, int)
{
    return TableViewAutomaticDimension;
}

qreal TableDelegate::heightForFooter(TableView &, int)
{
    return TableViewAutomaticDimension;
}

std::unique_ptr<QWidget> TableDelegate::viewForHeader(TableView &, int)
{
    return nullptr;
}

std::unique_ptr<QWidget> TableDelegate::viewForFooter(TableView &, int)
{
    return nullptr;
}

void TableDelegate::willDisplayCell(TableView &, TableViewCell &, const IndexPath &) {}

void TableDelegate::didSelectRow(TableView &, const IndexPath &) {}

void TableDelegate::accessoryButtonTapped(TableView &, const IndexPath &) {}

} // namespace ui
