#pragma once

#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>

namespace services {
class SkinManager;
}
namespace ui {
class TableView;
}

// The side menu: three sections of fixed rows, each row leading to one of the application's
// shared screens.
class FrostedMenuViewController : public ui::ViewController, public ui::TableDataSource, public ui::TableDelegate {
    Q_OBJECT
public:
    // Where the rows lead: screens that outlive the menu, which shows each in a navigation
    // controller of its own. A row without a screen only closes the menu.
    struct Destinations {
        ui::ViewController *featured = nullptr;
        ui::ViewController *search = nullptr;
        // Its tab item's badge, the running downloads, is shown on its row.
        ui::ViewController *downloads = nullptr;
        // Shown with the navigation bar hidden.
        ui::ViewController *library = nullptr;
        ui::ViewController *settings = nullptr;
    };

    // The skin manager outlives the menu.
    FrostedMenuViewController(const Destinations &destinations, const services::SkinManager &skins,
                              QObject *parent = nullptr);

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

private:
    struct Destination {
        ui::ViewController *screen = nullptr;
        bool hidesBar = false;
    };
    Destination destinationFor(const ui::IndexPath &indexPath) const;

    QPointer<ui::ViewController> featured_;
    QPointer<ui::ViewController> search_;
    QPointer<ui::ViewController> downloads_;
    QPointer<ui::ViewController> library_;
    QPointer<ui::ViewController> settings_;
    const services::SkinManager &skins_;
};
