#pragma once

#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

namespace ui {
class TableView;
}

// The side menu: three sections of fixed rows, each row leading to one of the application
// delegate's shared screens.
class FrostedMenuViewController : public ui::ViewController, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    explicit FrostedMenuViewController(QObject *parent = nullptr);

    ui::TableView *tableView() const;

    void viewDidLoad() override;

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    qreal heightForHeader(ui::TableView &tableView, int section) override;
    std::unique_ptr<QWidget> viewForHeader(ui::TableView &tableView, int section) override;
    void willDisplayCell(ui::TableView &tableView, ui::TableViewCell &cell, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;

    // The menu's row texts and section headers, by position.
    static QString rowText(const ui::IndexPath &indexPath);
    static QString headerText(int section);

protected:
    void loadView() override;
};
