#pragma once

#include "ui/AlertViewDelegate.h"
#include "ui/TableDataSource.h"
#include "ui/TableDelegate.h"
#include "ui/ViewController.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace ui {
class TableView;
}

// The skin picker: lists the two skins and, once the user confirms a restart, makes the chosen
// skin the one in force and ends the process, so that the next launch shows it. Made anew for each
// visit and owned by the navigation controller that shows it.
class ThemeController : public ui::ViewController,
                        public ui::TableDataSource,
                        public ui::TableDelegate,
                        public ui::AlertViewDelegate {
    Q_OBJECT
public:
    // The name of the last skin row tapped, read only by the restart.
    inline static const QString themeKey = QStringLiteral("theme");

    // What the restart does once the settings are written out and the application delegate has
    // saved the library store: cancel running downloads (the download manager registers this, so
    // no partial file is left), then end the process with the status. An unset exit quits the
    // event loop with the status, which ends the process as the application's main returns.
    struct RestartHooks {
        std::function<void()> cancelDownloads;
        std::function<void(int status)> exit;
    };
    static RestartHooks &restartHooks();

    explicit ThemeController(QObject *parent = nullptr);
    ~ThemeController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Re-applies the bar look; runs on every notification posted while the picker lives.
    void applyTheme();

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    QString titleForHeader(ui::TableView &tableView, int section) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void alertViewClickedButton(ui::AlertView &alertView, int buttonIndex) override;

    ui::TableView *tableView() const;

private:
    void restart();

    QPointer<ui::TableView> tableView_;
    int observerToken_ = 0;
};
