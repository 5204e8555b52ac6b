/*
 * Launches the application with a chosen skin and works its side menu: picking rows, reaching the
 * menu by keyboard and F10, and how the menu and the segmented containers look under each skin.
 * launchWithSkin records the skin before launching, then finds the side menu container at the
 * window's root and the menu inside it. TearDown records Dark again, so the next test starts from
 * that skin. pick opens the menu and selects a row through the table's delegate method. content
 * reads the navigation controller that holds the current destination.
 */
#include "support/LaunchFixture.h"
#include "support/Wait.h"

#include "catalogue/DownloadManager.h"
#include "shell/FrostedMenuViewController.h"
#include "shell/FrostedNavigationController.h"
#include "shell/MainSegmentedView.h"
#include "shell/SearchSegmentedController.h"

#include "services/SkinManager.h"
#include "ui/AlertView.h"
#include "ui/DialogHook.h"
#include "ui/Font.h"
#include "ui/IndexPath.h"
#include "ui/NavigationBar.h"
#include "ui/SegmentedControl.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace {

class SideMenuTest : public LaunchFixture {
protected:
    void launchWithSkin(const QString &skinName)
    {
        // Recorded before launch so the launch picks it up.
        recordSkin(skinName);
        launch();
        menuContainer = qobject_cast<ui::SideMenuContainer *>(delegate->window()->rootViewController());
        ASSERT_NE(menuContainer, nullptr);
        menu = qobject_cast<FrostedMenuViewController *>(menuContainer->menuViewController());
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override
    {
        LaunchFixture::TearDown();
        recordSkin("Dark");
    }

    // Launched in an active window whose keys nothing else takes.
    void launchForTheKeyboard()
    {
        launchWithSkin("Dark");
        ui::Window *window = delegate->window();
        // Key clicks need an active window, so activation is waited for before any key is sent.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The first launch's notice comes up a turn after the home is built and would take the keys
        // of the whole window.
        ASSERT_TRUE(testsupport::waitUntil([] { return ui::DialogHook::instance().openCount() > 0; }, 5000));
        // Presses the first button of each open dialog until none is left, so no dialog keeps the
        // keyboard.
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
    }

    FrostedNavigationController *content() const
    {
        // Null when the content is another kind of controller.
        return qobject_cast<FrostedNavigationController *>(menuContainer->contentViewController());
    }

    void pick(int section, int row)
    {
        menuContainer->presentMenuViewController();
        // Checked so a pick is never made on a menu that did not open.
        ASSERT_TRUE(menuContainer->isMenuVisible());
        menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(row, section));
    }

    // Saves a picture of the window when MELODRIFT_SCREENSHOTS names a folder, for a person to look at.
    void saveScreenshot(const QString &name) const
    {
        // An unset or empty variable skips the picture. Otherwise the folder is made if missing
        // and the PNG is named after name.
        const QString folder = qEnvironmentVariable("MELODRIFT_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        delegate->window()->grab().save(folder + "/" + name + ".png");
    }

    ui::SideMenuContainer *menuContainer = nullptr;
    FrostedMenuViewController *menu = nullptr;
};

TEST_F(SideMenuTest, EachPickShowsItsDestinationInANewNavigationControllerAndHidesTheMenu)
{
    launchWithSkin("Dark");
    const struct {
        int section;
        int row;
        ui::ViewController *destination;
        bool barHidden;
    } picks[] = {
        {0, 0, delegate->mainSegment(), false},   {0, 1, delegate->searchSegmented(), false},
        {0, 2, delegate->downloadManager(), false}, {1, 0, delegate->libraryTab(), true},
        {2, 0, delegate->settingsView(), false},
    };
    for (const auto &p : picks) {
        // A QPointer turns null when its controller is deleted, which the wait below uses to see
        // the old content go.
        const QPointer<FrostedNavigationController> before = content();
        pick(p.section, p.row);
        ASSERT_NE(content(), nullptr);
        EXPECT_NE(content(), before.data()) << "a new navigation controller for every pick";
        EXPECT_TRUE(testsupport::waitUntil([&] { return before.isNull(); })) << "the previous content goes";
        EXPECT_EQ(content()->viewControllers(), QList<ui::ViewController *>{p.destination});
        EXPECT_EQ(content()->isNavigationBarHidden(), p.barHidden);
        EXPECT_FALSE(menuContainer->isMenuVisible());
    }
}

TEST_F(SideMenuTest, PickingTheShownDestinationAgainDropsWhatWasPushedButKeepsTheScreen)
{
    launchWithSkin("Dark");
    pick(0, 2);
    ui::ViewController *downloads = delegate->downloadManager();
    // The mark shows that the same downloads object survives the second pick.
    downloads->setProperty("state", "kept");
    // Owned by the test; the navigation controller holds only its pointer.
    auto pushed = std::make_unique<ui::ViewController>();
    content()->pushViewController(pushed.get(), false);
    ASSERT_EQ(content()->viewControllers().size(), 2);

    // Picking the shown row again must leave only the downloads screen, still carrying the mark.
    pick(0, 2);
    EXPECT_EQ(content()->viewControllers(), QList<ui::ViewController *>{downloads});
    EXPECT_EQ(downloads->property("state").toString(), "kept");
}

TEST_F(SideMenuTest, ATapWithoutADestinationStillHidesTheMenu)
{
    launchWithSkin("Dark");
    ui::ViewController *before = content();
    // Section 0 has three rows, so row 7 has no destination. The menu must close and the content
    // object stay the same.
    pick(0, 7);
    EXPECT_FALSE(menuContainer->isMenuVisible());
    EXPECT_EQ(content(), before);
}

// The menu is worked from the keyboard alone: the arrows pick a row, Enter opens it, and the page
// that opens has the keyboard; Escape closes the menu and hands the keyboard back.
TEST_F(SideMenuTest, TheKeyboardWorksTheMenuAndComesBackToThePage)
{
    ASSERT_NO_FATAL_FAILURE(launchForTheKeyboard());
    // Each key goes to whatever has focus at that moment, as a real key press would. A fatal
    // assertion here ends only the lambda.
    const auto type = [](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    };
    menuContainer->presentMenuViewController();
    EXPECT_EQ(QApplication::focusWidget(), menu->tableView());
    // From where opening the menu leaves the keyboard, three Down presses and Return must land on
    // the downloads row, as the checks below require.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        type(key);
    EXPECT_FALSE(menuContainer->isMenuVisible());
    ASSERT_NE(content(), nullptr);
    EXPECT_EQ(content()->viewControllers(), QList<ui::ViewController *>{delegate->downloadManager()});
    QWidget *focus = QApplication::focusWidget();
    QWidget *downloads = delegate->downloadManager()->view();
    // Focus may be on the downloads view itself or on any widget inside it.
    EXPECT_TRUE(focus && (focus == downloads || downloads->isAncestorOf(focus))) << "the downloads have the keyboard";

    menuContainer->presentMenuViewController();
    // Tab with the menu open must keep the keyboard in the menu's table.
    type(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), menu->tableView());
    type(Qt::Key_Escape);
    EXPECT_FALSE(menuContainer->isMenuVisible());
    // Escape hands the keyboard back to the exact widget that held it after the downloads opened.
    EXPECT_EQ(QApplication::focusWidget(), focus);
}

// The menu button is a tab stop that Space and Enter press, and F10 opens and closes the menu from
// anywhere in the window, except under a dialog.
TEST_F(SideMenuTest, TheMenuButtonIsReachedWithTabAndF10OpensTheMenuFromAnywhere)
{
    ASSERT_NO_FATAL_FAILURE(launchForTheKeyboard());
    ui::Window *window = delegate->window();
    // Falls back to the window when nothing has focus, so every key is delivered somewhere.
    const auto type = [window](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, key);
    };
    QWidget *button = content()->navigationBar()->leftItemWidget();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->toolTip().contains("F10")) << button->toolTip().toStdString();

    // The loop stops after 40 Tabs at most. A button that Tab never reaches fails the assertion
    // below instead of looping forever.
    for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != button; ++tabs)
        type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button) << "Tab reaches the menu button";
    // Space and Return must each open the menu, and Escape must return the keyboard to the button
    // each time.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        type(key);
        EXPECT_TRUE(menuContainer->isMenuVisible()) << key;
        type(Qt::Key_Escape);
        EXPECT_FALSE(menuContainer->isMenuVisible());
        EXPECT_EQ(QApplication::focusWidget(), button) << "the keyboard comes back to the button";
    }

    // A pushed page whose view takes the keyboard shows that F10 works from outside the navigation
    // bar.
    auto pushed = std::make_unique<ui::ViewController>();
    content()->pushViewController(pushed.get(), false);
    pushed->view()->setFocusPolicy(Qt::StrongFocus);
    pushed->view()->setFocus();
    type(Qt::Key_F10);
    EXPECT_TRUE(menuContainer->isMenuVisible()) << "F10 opens the menu from a pushed page";
    type(Qt::Key_F10);
    EXPECT_FALSE(menuContainer->isMenuVisible()) << "and closes it again";

    // With an alert open, F10 must do nothing.
    ui::AlertView::show("Title", "Message", nullptr, "OK");
    type(Qt::Key_F10);
    EXPECT_FALSE(menuContainer->isMenuVisible()) << "never under a dialog";
    // Closes the alert and pops the pushed page before pushed is destroyed at the end of the test,
    // so the navigation controller no longer holds a pointer to it.
    ui::DialogHook::instance().pressButton(0);
    content()->popViewController(false);
}

TEST_F(SideMenuTest, TheMenuFollowsTheSkin)
{
    // Only the row text colour differs between the two skins. Everything else checked below must
    // be the same under both.
    for (const auto &[skinName, rowColor] : {std::pair{QString("Dark"), QColor(Qt::white)},
                                             std::pair{QString("iTunes"), QColor(62, 68, 75)}}) {
        launchWithSkin(skinName);
        menuContainer->presentMenuViewController();
        ui::TableView *table = menu->tableView();
        // Three sections: the first has three rows. Headers are 50 and 34 high and rows 54, and
        // row 1 reads Search at font size 17.
        ASSERT_EQ(table->numberOfSections(), 3);
        EXPECT_EQ(table->numberOfRowsInSection(0), 3);
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), 50);
        EXPECT_EQ(table->rectForHeaderInSection(1).height(), 34);
        EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 54);
        const ui::TableViewCell *cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->textLabel()->text(), "Search");
        EXPECT_EQ(cell->textLabel()->textColor(), rowColor) << skinName.toStdString();
        EXPECT_EQ(ui::Font::size(cell->textLabel()->font()), 17);
        // Waits for the menu's view to reach x = 0 before the screenshot, so the picture shows it
        // fully in.
        EXPECT_TRUE(testsupport::waitUntil([&] { return menu->view()->x() == 0; })) << "the menu slides fully in";
        saveScreenshot("menu-" + skinName);
        // Hidden at the end of each pass, before the next launch.
        menuContainer->hideMenuViewController();
    }
}

TEST_F(SideMenuTest, TheSegmentedContainersShowTheSharedScreensAndFollowTheSkin)
{
    for (const QString &skinName : {QString("Dark"), QString("iTunes")}) {
        launchWithSkin(skinName);
        const bool dark = skinName == "Dark";
        auto *main = qobject_cast<MainSegmentedView *>(delegate->mainSegment());
        ASSERT_NE(main, nullptr);
        main->view();
        EXPECT_EQ(main->viewControllers(), (QList<ui::ViewController *>{delegate->mainView(), delegate->topSongsView()}));
        EXPECT_EQ(main->selectedViewController(), delegate->mainView());
        EXPECT_EQ(main->segmentedControl()->titleForSegment(1), "Top Charts");
        // The normal title colour is white under Dark and anything but white under iTunes.
        EXPECT_EQ(main->segmentedControl()->titleColor(ui::ControlState::Normal) == QColor(Qt::white), dark);

        // Picking row 1 shows the shared search container. The bar style of its navigation bar
        // follows the skin: Black under Dark, Default otherwise.
        pick(0, 1);
        auto *search = qobject_cast<SearchSegmentedController *>(delegate->searchSegmented());
        ASSERT_NE(search, nullptr);
        EXPECT_EQ(search->viewControllers(), (QList<ui::ViewController *>{delegate->searchView(), delegate->albumSearch()}));
        EXPECT_EQ(search->segmentedControl()->titleForSegment(1), "Album Search");
        ui::NavigationBar *bar = content()->navigationBar();
        EXPECT_EQ(bar->barStyle(), dark ? ui::BarStyle::Black : ui::BarStyle::Default);
        saveScreenshot("search-" + skinName);
    }
}

} // namespace
