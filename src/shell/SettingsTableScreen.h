#pragma once

#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>

namespace ui {
class TableView;
}

// A settings page: a grouped table filling the screen, whose rows the page answers as the table's
// data source and delegate, under the title "Settings" and the light status bar. The settings
// screen and the skin picker are both built on it.
class SettingsTableScreen : public ui::ViewController, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    ~SettingsTableScreen() override;

    void viewDidLoad() override;
    // The pages' sections carry no header.
    QString titleForHeader(ui::TableView &tableView, int section) override;

    ui::TableView *tableView() const;

protected:
    explicit SettingsTableScreen(QObject *parent = nullptr);

    // Builds the page's view with the table in it, rows selectable.
    void loadView() override;
    // Builds every cell again, so each reads the settings it shows once more.
    void reloadTables();

private:
    QPointer<ui::TableView> tableView_;
};
