#pragma once

#include "shell/SettingsTableScreen.h"

#include "ui/AlertViewDelegate.h"

#include <QString>

class AppServices;

// The skin picker: lists the two skins and, once the user confirms a restart, makes the chosen
// skin the one in force and ends the process, so that the next launch shows it. Made anew for each
// visit and owned by the navigation controller that shows it.
class ThemeController : public SettingsTableScreen, public ui::AlertViewDelegate {
    Q_OBJECT
public:
    // The name of the last skin row tapped, read only by the restart.
    inline static const QString themeKey = QStringLiteral("theme");

    // The services save the library store before the restart ends the process.
    explicit ThemeController(AppServices &services, QObject *parent = nullptr);
    ~ThemeController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Re-applies the bar look; runs on every notification posted while the picker lives.
    void applyTheme();

    int numberOfSections(ui::TableView &tableView) override;
    int numberOfRowsInSection(ui::TableView &tableView, int section) override;
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void didSelectRow(ui::TableView &tableView, const ui::IndexPath &indexPath) override;
    void alertViewClickedButton(ui::AlertView &alertView, int buttonIndex) override;

signals:
    // A confirmed restart: the chosen skin is in force, the settings are on disk and the library
    // store is saved. The process ends right after, so whatever would be left half written stops
    // now (the running downloads are cancelled, leaving no partial file).
    void restarting();
    // The process ends with this status, after restarting. While nothing is connected the event
    // loop quits with it, which ends the process as the application's main returns.
    void exitRequested(int status);

private:
    void restart();

    AppServices &services_;
    int observerToken_ = 0;
};
