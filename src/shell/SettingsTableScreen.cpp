/*
 * A base page that builds its one grouped table in loadView, answers that table as delegate and
 * data source through the subclass's overrides, and rebuilds the cells on request.
 */
#include "shell/SettingsTableScreen.h"

#include "common/SkinSteps.h"

#include "ui/TableView.h"

#include <QVBoxLayout>
#include <QWidget>

SettingsTableScreen::SettingsTableScreen(QObject *parent)
    : ui::ViewController(parent)
{
}

SettingsTableScreen::~SettingsTableScreen() = default;

void SettingsTableScreen::loadView()
{
    ui::ViewController::loadView();
    QWidget *root = view();
    auto *layout = new QVBoxLayout(root);
    // Zero margins let the table fill the view edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
    tableView_ = new ui::TableView(ui::TableViewStyle::Grouped, root);
    layout->addWidget(tableView_);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    tableView_->setAllowsSelection(true);
}

void SettingsTableScreen::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    setTitle(tr("Settings"));
    setLightStatusBar();
}

QString SettingsTableScreen::titleForHeader(ui::TableView &, int)
{
    return QString();
}

ui::TableView *SettingsTableScreen::tableView() const
{
    return tableView_;
}

void SettingsTableScreen::reloadTables()
{
    // Only tables that are direct children of the view are reloaded; the one made in loadView is
    // parented to the view, so it is among them.
    for (auto *table : view()->findChildren<ui::TableView *>(Qt::FindDirectChildrenOnly))
        table->reloadData();
}
