/*
 * Checks the settings screen's skin picker. ThemeController is pushed onto a navigation controller
 * in a visible window and driven by tapping rows and pressing buttons of the alerts DialogHook
 * records. OnScreen connects to the picker's restarting and exitRequested signals. It records the
 * order of these steps, the store saves counted at restart, and what a fresh Settings on the same
 * file reads at exit. A tap writes the chosen theme key at once; a cancel leaves the skin in
 * force; a confirmed restart saves, signals restarting, then asks to exit with status 0. The last
 * fixture checks, inside a launched application, that the real store is saved before exit.
 */
#include "shell/ThemeController.h"

#include "support/FakeAppServices.h"
#include "support/LaunchFixture.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "services/SkinManager.h"
#include "shell/CoreDataStack.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "library/model/Artist.h"
#include "ui/Application.h"
#include "ui/DialogHook.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// gtest uses a PrintTo it finds for the printed type, so failing QString comparisons show quoted
// text.
[[maybe_unused]] static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using foundation::Settings;

// The alert's message must match this text exactly.
const QString acknowledgement = QStringLiteral(
    "Are you sure you want to switch to this skin? Due to early development, you must restart this application.");

// The picker pushed on a navigation controller on screen, as the settings screen shows it, with the
// restart's hooks recording what they were asked, in order.
struct OnScreen {
    // Members are built in order: the application comes first, and settings comes before
    // navigation, which takes it as its root. Destruction runs in reverse.
    ui::Application application;
    testsupport::FakeAppServices services;
    ui::ViewController settings;
    ui::NavigationController navigation{&settings};
    ui::Window window;
    // QPointer becomes null once the navigation controller deletes the picker, which the popping
    // test relies on.
    QPointer<ThemeController> picker;
    QStringList steps;
    // The services' save count when restarting is signalled, to show that the save came first.
    std::optional<int> savesAtRestarting;
    std::optional<int> exitStatus;
    std::optional<QString> themeOnDiskAtExit;
    std::optional<QString> skinOnDiskAtExit;

    // The screens' skin is the one given when the picker first appears.
    explicit OnScreen(const QString &skin = QStringLiteral("Dark"))
    {
        // The skin is switched before the picker is made, so the picker first appears under it.
        services.skins().switchToTheme(skin);
        window.setRootViewController(&navigation);
        window.makeKeyAndVisible();
        // The navigation controller takes ownership; only a weak pointer stays here.
        auto owned = std::make_unique<ThemeController>(services);
        picker = owned.get();
        navigation.pushViewController(std::move(owned), false);

        QObject::connect(picker, &ThemeController::restarting, [this] {
            steps << "cancelDownloads";
            savesAtRestarting = services.saves;
        });
        QObject::connect(picker, &ThemeController::exitRequested, [this](int status) {
            steps << "exit";
            exitStatus = status;
            // What a new launch would read.
            Settings onDisk(services.settings().filePath());
            themeOnDiskAtExit = onDisk.stringForKey(ThemeController::themeKey);
            skinOnDiskAtExit = onDisk.stringForKey(services::SkinManager::currentSkinSettingsKey);
        });
    }

    ui::TableView &table() { return *picker->tableView(); }
    // Rows are tapped by calling the picker's selection handler directly, always in section 0.
    void tap(int row) { picker->didSelectRow(table(), {0, row}); }
};

class ThemeControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::DialogHook::instance().clear();
    }
    void TearDown() override
    {
        // Any alert still open is answered with its first button, Cancel, so none carries into the
        // next test. Deferred deletions are then run.
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ThemeControllerTest, ListsTheTwoSkinsWithoutMarkingTheOneInForce)
{
    OnScreen screen;
    ui::TableView &table = screen.table();
    EXPECT_EQ(table.style(), ui::TableViewStyle::Grouped);
    ASSERT_EQ(table.numberOfSections(), 1);
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_TRUE(table.headerTitleForSection(0).isEmpty());
    EXPECT_TRUE(table.footerTitleForSection(0).isEmpty());
    // Neither row is marked, not even the one for the skin in force.
    const QStringList names{"1. Quaverly (Default)", "2. White"};
    for (int row = 0; row < 2; ++row) {
        ui::TableViewCell *cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), names[row]);
        EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::None);
    }
    EXPECT_EQ(screen.picker->title(), "Settings");
}

TEST_F(ThemeControllerTest, ARowTapAsksForARestartAndRecordsTheRowsSkinAtOnce)
{
    struct Case {
        int row;
        QString theme;
    };
    // Row 0 stands for "Dark" and row 1 for the other skin. The theme key is written when the row
    // is tapped, before any button is pressed.
    for (const Case &c : {Case{0, "Dark"}, Case{1, "iTunes"}}) {
        SCOPED_TRACE(c.theme.toStdString());
        OnScreen screen;
        screen.tap(c.row);
        const auto alert = ui::DialogHook::instance().last();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->kind, ui::DialogHook::Kind::Alert);
        EXPECT_EQ(alert->title, "Acknowledgement");
        EXPECT_EQ(alert->message, acknowledgement);
        EXPECT_EQ(alert->buttonTitles, (QStringList{"Cancel", "Restart"}));
        EXPECT_EQ(alert->cancelButtonIndex, 0);
        EXPECT_EQ(screen.services.settings().stringForKey(ThemeController::themeKey), c.theme) << "before any answer";
        // Cancel closes the alert so the next case starts with none open.
        ui::DialogHook::instance().pressButton(0);
    }
}

TEST_F(ThemeControllerTest, CancelLeavesTheSkinInForce)
{
    OnScreen screen;
    const services::SkinManager &skins = screen.services.skins();
    ui::NavigationBar *bar = screen.navigation.navigationBar();
    const ui::BarStyle styleBefore = bar->barStyle();
    const ui::TextAttributes titleBefore = bar->titleTextAttributes();

    screen.tap(1);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    EXPECT_EQ(skins.currentSkinName(), "Dark");
    EXPECT_EQ(screen.services.settings().stringForKey(services::SkinManager::currentSkinSettingsKey), "Dark");
    // Two keys differ after a cancel: the theme key keeps the tapped row's skin, while the skin in
    // force and its settings key stay "Dark".
    EXPECT_EQ(screen.services.settings().stringForKey(ThemeController::themeKey), "iTunes");
    EXPECT_EQ(bar->barStyle(), styleBefore);
    EXPECT_EQ(bar->titleTextAttributes(), titleBefore);
    EXPECT_TRUE(screen.steps.isEmpty());
    EXPECT_FALSE(screen.exitStatus);
}

// Nothing is lost when the process ends: the settings are on disk and no download is left
// running; only then does the process end, with status 0.
TEST_F(ThemeControllerTest, RestartRecordsTheNewSkinForTheNextLaunchAndEndsTheProcessCleanly)
{
    OnScreen screen;
    const services::SkinManager &skins = screen.services.skins();
    screen.tap(1);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1));

    // Downloads are told to stop before exit, and by exit both keys are already on disk.
    EXPECT_EQ(screen.steps, (QStringList{"cancelDownloads", "exit"}));
    EXPECT_EQ(screen.exitStatus, 0);
    EXPECT_EQ(screen.themeOnDiskAtExit, "iTunes");
    EXPECT_EQ(screen.skinOnDiskAtExit, "iTunes");
    EXPECT_EQ(skins.currentSkinName(), "iTunes");

    // The next launch starts with the skin recorded.
    Settings nextLaunch(screen.services.settings().filePath());
    // A fresh SkinManager over a new Settings on the same file starts with the recorded skin.
    services::SkinManager nextSkins(nextLaunch, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    EXPECT_EQ(nextSkins.currentSkinName(), "iTunes");
}

// The picker saves the store through the services it was made with: never on a cancel, once on
// a confirmed restart, and before the downloads are told to stop.
TEST_F(ThemeControllerTest, OnlyAConfirmedRestartSavesTheStoreThroughItsServicesBeforeDownloadsStop)
{
    OnScreen screen;
    screen.tap(1);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0)); // Cancel
    // A cancel saves nothing. The later Restart saves exactly once, and before restarting is
    // signalled.
    EXPECT_EQ(screen.services.saves, 0);

    screen.tap(1);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1)); // Restart
    EXPECT_EQ(screen.services.saves, 1);
    EXPECT_EQ(screen.savesAtRestarting, 1);
}

TEST_F(ThemeControllerTest, ConfirmingTheSkinInForceStillEndsTheProcess)
{
    OnScreen screen;
    const services::SkinManager &skins = screen.services.skins();
    int skinChanges = 0;
    QObject listener;
    // Counts skin-change notifications. Confirming the skin already in force must still exit with
    // status 0 but post none.
    foundation::NotificationCenter::defaultCenter().addObserver(
        &listener, services::SkinManager::skinDidChangeNotification,
        [&skinChanges](const foundation::Notification &) { ++skinChanges; });

    screen.tap(0);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1));
    EXPECT_EQ(screen.exitStatus, 0);
    EXPECT_EQ(skins.currentSkinName(), "Dark");
    EXPECT_EQ(skinChanges, 0);
}

TEST_F(ThemeControllerTest, AnyNotificationReappliesTheBarLookWhileThePickerLivesAndNoneAfter)
{
    foundation::NotificationCenter &center = foundation::NotificationCenter::defaultCenter();
    const int observersBefore = center.observerCount();
    OnScreen screen;
    const services::SkinManager &skins = screen.services.skins();
    // While alive, the picker keeps exactly one observer in the default center.
    EXPECT_EQ(center.observerCount(), observersBefore + 1);

    ui::NavigationBar *bar = screen.navigation.navigationBar();
    // Bar and status bar are reset and an unrelated notification is posted. The picker reapplies
    // the dark look: black translucent bar, the skin's navigation text colour and light status bar
    // content.
    bar->setBarStyle(ui::BarStyle::Default);
    bar->setTitleTextAttributes({});
    screen.application.setStatusBarStyle(ui::Application::StatusBarStyle::Default);
    center.post(QStringLiteral("SomethingUnrelated"));
    EXPECT_EQ(bar->barStyle(), ui::BarStyle::Black);
    EXPECT_TRUE(bar->isTranslucent());
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, skins.colorForKey("navigationText"));
    EXPECT_EQ(screen.application.statusBarStyle(), ui::Application::StatusBarStyle::LightContent);

    // Closed: popped and deleted by its navigation controller.
    screen.navigation.popViewController(false);
    // Running deferred deletions actually deletes the popped picker. Its observer is then gone and
    // a later post changes nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen.picker.isNull());
    EXPECT_EQ(center.observerCount(), observersBefore);
    bar->setBarStyle(ui::BarStyle::Default);
    center.post(QStringLiteral("SomethingUnrelated"));
    EXPECT_EQ(bar->barStyle(), ui::BarStyle::Default);
}

TEST_F(ThemeControllerTest, AppearingUnderTheLightSkinLeavesTheBarStyleAlone)
{
    // Under the light skin the bar style stays Default, but the title colour and light status bar
    // are still applied.
    OnScreen screen(QStringLiteral("iTunes"));
    const services::SkinManager &skins = screen.services.skins();
    EXPECT_EQ(screen.navigation.navigationBar()->barStyle(), ui::BarStyle::Default);
    screen.picker->applyTheme();
    EXPECT_EQ(screen.navigation.navigationBar()->barStyle(), ui::BarStyle::Default);
    EXPECT_EQ(screen.navigation.navigationBar()->titleTextAttributes().foregroundColor,
              skins.colorForKey("navigationText"));
    EXPECT_EQ(screen.application.statusBarStyle(), ui::Application::StatusBarStyle::LightContent);
}

// In the running application the restart saves the library store before downloads are
// cancelled and the process ends: what the user changed is in the store file by then.
class ThemeControllerInTheApplication : public LaunchFixture {};

TEST_F(ThemeControllerInTheApplication, RestartSavesTheStoreBeforeTheProcessEnds)
{
    launch();
    // The skin is set to "Dark" so row 1 asks for a change, and is set back at the end because the
    // confirmed restart switches it.
    delegate->services().skins().switchToTheme(QStringLiteral("Dark"));
    store::ManagedObjectContext *context = delegate->managedObjectContext();
    // An artist is inserted but left unsaved, so only the restart's save can put it in the store.
    auto *artist = context->insertNewObject<Artist>(QStringLiteral("Artist"));
    ASSERT_NE(artist, nullptr);
    artist->setName(QStringLiteral("Unsaved Artist"));
    ASSERT_TRUE(context->hasChanges());

    std::optional<qint64> savedArtistsAtCancel;
    bool exited = false;
    ThemeController picker(delegate->services());
    QObject::connect(&picker, &ThemeController::restarting, [&] {
        // A connection of its own sees only what was saved.
        savedArtistsAtCancel = delegate->coreDataStack().newBackgroundContext()->countForFetchRequest(
            store::FetchRequest(QStringLiteral("Artist")));
    });
    QObject::connect(&picker, &ThemeController::exitRequested, [&](int) { exited = true; });
    // Row 1 is tapped and Restart is pressed. By the time restarting is signalled, a separate
    // connection must count the artist and the main context must have no changes left.
    picker.didSelectRow(*picker.tableView(), {0, 1});
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1));

    EXPECT_TRUE(exited);
    EXPECT_EQ(savedArtistsAtCancel, 1);
    EXPECT_FALSE(context->hasChanges());
    delegate->services().skins().switchToTheme(QStringLiteral("Dark"));
}

} // namespace
