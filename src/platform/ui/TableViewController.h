#pragma once

#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

#include <QPointer>

namespace ui {

// A screen whose view is a table, and which is the table's data source and delegate unless told
// otherwise. Subclasses answer the rows. Each time the screen is about to appear, the selected
// row is deselected (animated) unless clearsSelectionOnViewWillAppear is turned off.
class TableViewController : public ViewController, public TableDataSource, public TableDelegate {
    Q_OBJECT

public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain, QObject *parent = nullptr);
    ~TableViewController() override;

    TableViewStyle style() const { return style_; }
    // The table, built with the view.
    TableView *tableView();

    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }

    void viewWillAppear(bool animated) override;

protected:
    void loadView() override;

private:
    TableViewStyle style_;
    QPointer<TableView> tableView_;
    bool clearsSelection_ = true;
};

} // namespace ui
