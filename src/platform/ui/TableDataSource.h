#pragma once

#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

#include <QString>

#include <memory>

namespace ui {

class TableView;

// What a table view asks of the object that supplies its rows. The table owns every cell it is
// given. One data source may serve several tables; the table is passed to every call.
class TableDataSource {
public:
    virtual ~TableDataSource() = default;

    virtual int numberOfSections(TableView &tableView);
    virtual int numberOfRowsInSection(TableView &tableView, int section);
    // Usually dequeues a cell by its reuse identifier, or makes a new one, then fills it.
    virtual std::unique_ptr<TableViewCell> cellForRow(TableView &tableView, const IndexPath &indexPath);
    virtual QString titleForHeader(TableView &tableView, int section);
    virtual QString titleForFooter(TableView &tableView, int section);
    // Rows are not editable unless the data source says so; an editable row offers "Delete".
    virtual bool canEditRow(TableView &tableView, const IndexPath &indexPath);
    virtual void commitEditingStyle(TableView &tableView, TableViewCellEditingStyle style, const IndexPath &indexPath);
};

} // namespace ui
