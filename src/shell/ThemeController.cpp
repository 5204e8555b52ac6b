/*
 * Shows the skin picker as one table section with a row per entry of skinRows. Tapping a row
 * stores that row's skin name in the settings under themeKey and asks for a restart. Any alert
 * button but index 0 then runs restart. restart reads the stored name back, puts that skin in
 * force and re-applies the bar look. It then flushes the settings and saves the store before
 * ending the process. An observer added in viewDidLoad re-applies the look while the picker lives,
 * and the destructor takes it off.
 */
#include "shell/ThemeController.h"

#include "common/AppServices.h"
#include "common/SkinSteps.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "services/SkinManager.h"
#include "ui/AlertView.h"
#include "ui/TableViewCell.h"

#include <QCoreApplication>
#include <QMetaMethod>

#include <array>

namespace {

// One picker row: the title the cell shows and the skin name stored when the row is tapped.
struct SkinRow {
    const char *title;
    const char *skinName;
};
// Array position is the row index, so the first entry is row 0.
constexpr std::array<SkinRow, 2> skinRows{{{"1. Quaverly (Default)", "Dark"}, {"2. White", "iTunes"}}};

} // namespace

ThemeController::ThemeController(AppServices &services, QObject *parent)
    : SettingsTableScreen(parent)
    , services_(services)
{
    view();
}

ThemeController::~ThemeController()
{
    // Taken off before anything of the picker goes, so no notification reaches it half destroyed.
    foundation::NotificationCenter::defaultCenter().removeObserver(observerToken_);
}

void ThemeController::viewDidLoad()
{
    SettingsTableScreen::viewDidLoad();
    // The token is kept for the destructor; the lambda captures this, so it must not outlive the
    // picker.
    observerToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        this, QString(), [this](const foundation::Notification &) { applyTheme(); });
}

void ThemeController::viewDidAppear(bool animated)
{
    SettingsTableScreen::viewDidAppear(animated);
    // Each appearance sets both the bar style and the status bar through the skin, then refreshes
    // the rows.
    applySkinSteps(services_.skins(), *this, SkinStep::BarStyle | SkinStep::StatusBar);
    reloadTables();
}

void ThemeController::applyTheme()
{
    // Unlike viewDidAppear, the status bar is forced light here, between the bar style and the
    // title colour.
    applySkinSteps(services_.skins(), *this, SkinStep::BarStyle);
    setLightStatusBar();
    applySkinSteps(services_.skins(), *this, SkinStep::TitleColor);
}

int ThemeController::numberOfSections(ui::TableView &)
{
    return 1;
}

int ThemeController::numberOfRowsInSection(ui::TableView &, int)
{
    return static_cast<int>(skinRows.size());
}

std::unique_ptr<ui::TableViewCell> ThemeController::cellForRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default);
    // A row outside skinRows gets a cell with no text rather than an index past the array.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(skinRows.size()))
        cell->textLabel()->setText(QString::fromLatin1(skinRows[static_cast<std::size_t>(indexPath.row)].title));
    return cell;
}

void ThemeController::didSelectRow(ui::TableView &, const ui::IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(skinRows.size()))
        return;
    // The alert's answer arrives later in alertViewClickedButton; this call does not wait for it.
    ui::AlertView::show(tr("Acknowledgement"),
                        tr("Are you sure you want to switch to this skin? Due to early development, you must "
                           "restart this application."),
                        this, tr("Cancel"), {tr("Restart")});
    // The name is stored at the tap, before the alert is answered, so restart reads whichever row
    // was tapped last.
    services_.settings().setString(
        themeKey, QString::fromLatin1(skinRows[static_cast<std::size_t>(indexPath.row)].skinName));
}

void ThemeController::alertViewClickedButton(ui::AlertView &, int buttonIndex)
{
    // Index 0 is taken as declining; every other index restarts.
    if (buttonIndex != 0)
        restart();
}

void ThemeController::restart()
{
    // The skin comes from the settings, not from the row, so this is the value written by the last
    // tap.
    services_.skins().switchToTheme(services_.settings().stringForKey(themeKey));
    applyTheme();

    // The process ends only once nothing would be lost: the settings on disk, the store saved, and
    // no download left half written.
    services_.settings().flush();
    services_.saveContext();
    emit restarting();
    // With a listener on exitRequested the exit is left to it; without one the event loop is told
    // to quit with status 0.
    if (isSignalConnected(QMetaMethod::fromSignal(&ThemeController::exitRequested)))
        emit exitRequested(0);
    else
        QCoreApplication::exit(0);
}
