#pragma once

#include "ui/IndexPath.h"

#include <QWidget>
#include <QtGlobal>

#include <memory>

namespace ui {

class TableView;
class TableViewCell;

// A height answer that leaves the choice to the table (its row height, or the style's header and
// footer heights).
inline constexpr qreal TableViewAutomaticDimension = -1.0;

// What a table view tells and asks of its delegate. Every method is optional.
class TableDelegate {
public:
    virtual ~TableDelegate() = default;

    virtual qreal heightForRow(TableView &tableView, const IndexPath &indexPath);
    virtual qreal heightForHeader(TableView &tableView, int section);
    virtual qreal heightForFooter(TableView &tableView, int section);
    // A view to show instead of the header or footer title; the table owns it while it is on screen.
    virtual std::unique_ptr<QWidget> viewForHeader(TableView &tableView, int section);
    virtual std::unique_ptr<QWidget> viewForFooter(TableView &tableView, int section);
    // Called each time a cell is about to come on screen, after the data source filled it.
    virtual void willDisplayCell(TableView &tableView, TableViewCell &cell, const IndexPath &indexPath);
    virtual void didSelectRow(TableView &tableView, const IndexPath &indexPath);
    virtual void accessoryButtonTapped(TableView &tableView, const IndexPath &indexPath);
};

} // namespace ui
