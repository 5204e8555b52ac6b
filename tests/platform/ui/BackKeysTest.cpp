/*
 * Checks the keys that go back one page: Escape, Alt+Left, Back and Backspace. Each test builds
 * pages in a NavigationController shown in a ui::Window, places the focus, and sends a key through
 * type(), which delivers it to the focus widget or else the active window, much as the application
 * would. It then checks the top view controller. The cases cover focus nowhere, Backspace in a
 * text field, pages with no back button, a navigation controller nested in another, an open dialog
 * and an open side menu. TearDown presses away leftover dialogs and flushes deferred deletes.
 */
#include "RecordingScreen.h"

#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using ui::NavigationController;
using ui::ViewController;

namespace {

// A key together with its modifiers, none by default.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// A page with a button and a text field that can hold the focus.
class Page : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    // Both stay null until viewDidLoad, so they exist only once the page's view has loaded.
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;

    void viewDidLoad() override
    {
        // The base's loading runs first; then the button and field are made children of view() at
        // fixed places so they can hold the focus.
        RecordingScreen::viewDidLoad();
        button = new QPushButton(QStringLiteral("Button"), view());
        button->setGeometry(10, 10, 100, 30);
        field = new QLineEdit(QStringLiteral("typed"), view());
        field->setGeometry(10, 50, 200, 30);
    }
};

// A screen that shows a navigation controller of its own inside its view, as the library's tab
// screen does inside the outer navigation controller, whose bar it hides.
class Holder : public ViewController {
public:
    // Keeps a reference only, so the inner controller must outlive the holder.
    explicit Holder(NavigationController &inner) : inner_(inner) {}
    void viewDidLoad() override
    {
        // The inner controller becomes a child controller before its view is placed inside the
        // holder's view.
        addChildViewController(&inner_);
        inner_.view()->setParent(view());
        // The inner view fills the holder's view.
        inner_.view()->setGeometry(view()->rect());
        inner_.view()->show();
    }

private:
    NavigationController &inner_;
};

class BackKeysTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show(ViewController &root)
    {
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        window.activateWindow();
        // The window must be active, or focusWidget and activeWindow would give type() nowhere to
        // send keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Each key goes where the application sends it: to the focus, else to the window.
    static void type(const Key &key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : QApplication::activeWindow(), key.key, key.modifiers);
    }

    // A root page and a second one pushed on it, in the window, with the focus on the second's button.
    struct PushedPage {
        Page root;
        Page second;
        // Declared after the pages, so it is built after them and destroyed before them.
        NavigationController navigation{&root};
        explicit PushedPage(QStringList &log) : root(QStringLiteral("root"), &log), second(QStringLiteral("second"), &log) {}
    };
    void showPushed(PushedPage &pages)
    {
        show(pages.navigation);
        pages.navigation.pushViewController(&pages.second, false);
        // The focus goes on the button, not the field, so Backspace is not taken as text editing.
        pages.second.button->setFocus();
    }

    QStringList log;
    ui::Window window;
};

const Key escape{Qt::Key_Escape};
const Key altLeft{Qt::Key_Left, Qt::AltModifier};
const Key backKey{Qt::Key_Back};
const Key backspace{Qt::Key_Backspace};

} // namespace

TEST_F(BackKeysTest, EachWayBackPressesTheBackButtonOfThePushedPage)
{
    Page root(QStringLiteral("root"), &log);
    Page second(QStringLiteral("second"), &log);
    NavigationController navigation(&root);
    show(navigation);
    struct Case {
        const char *what;
        Key key;
        bool focusNowhere;
    };
    const Case cases[] = {
        {"Escape", escape, false},
        {"Alt+Left", altLeft, false},
        {"the Back key", backKey, false},
        {"Backspace", backspace, false},
        {"Escape with the focus nowhere", escape, true},
        {"Backspace with the focus nowhere", backspace, true},
    };
    // Each case pushes the second page again, relying on the key in the previous case to have
    // popped it.
    for (const Case &c : cases) {
        navigation.pushViewController(&second, false);
        if (c.focusNowhere) {
            // With no focus widget, type() sends the key to the active window instead.
            if (QWidget *focus = QApplication::focusWidget())
                focus->clearFocus();
        } else {
            second.button->setFocus();
        }
        type(c.key);
        EXPECT_EQ(navigation.topViewController(), &root) << c.what;
    }
}

TEST_F(BackKeysTest, BackspaceInATextFieldEditsTheTextAndStaysOnThePage)
{
    PushedPage pages(log);
    showPushed(pages);
    pages.second.field->setFocus();
    // end(false) puts the cursor after "typed" with nothing selected, so Backspace removes the "d"
    // and leaves "type".
    pages.second.field->end(false);
    type(backspace);
    EXPECT_EQ(pages.second.field->text(), QStringLiteral("type"));
    EXPECT_EQ(pages.navigation.topViewController(), &pages.second);
    type(escape);
    EXPECT_EQ(pages.navigation.topViewController(), &pages.root) << "a plain field leaves Escape alone";
}

TEST_F(BackKeysTest, NothingHappensWhereThePageShowsNoBackButton)
{
    Page root(QStringLiteral("root"), &log);
    Page hiding(QStringLiteral("hiding"), &log);
    Page withOwnLeftItem(QStringLiteral("withOwnLeftItem"), &log);
    // A hidden back button and a page's own left item both mean no back button is shown.
    hiding.navigationItem()->setHidesBackButton(true);
    withOwnLeftItem.navigationItem()->setLeftBarButtonItem(
        new ui::BarButtonItem(ui::BarButtonItem::SystemItem::Cancel, &withOwnLeftItem));
    NavigationController navigation(&root);
    show(navigation);
    for (const Key &key : {escape, altLeft, backKey, backspace}) {
        root.button->setFocus();
        type(key);
        EXPECT_EQ(navigation.viewControllers().size(), 1) << "the root has no way back";
    }
    for (Page *page : {&hiding, &withOwnLeftItem}) {
        navigation.pushViewController(page, false);
        page->button->setFocus();
        for (const Key &key : {escape, altLeft, backKey, backspace})
            type(key);
        EXPECT_EQ(navigation.topViewController(), page);
        // Pops by hand so the next page is pushed straight onto the root.
        navigation.popViewController(false);
    }
}

TEST_F(BackKeysTest, ANavigationControllerInsideAnotherGoesBackItselfAndNeverPastItsRoot)
{
    Page innerRoot(QStringLiteral("innerRoot"), &log);
    Page pushed(QStringLiteral("pushed"), &log);
    NavigationController inner(&innerRoot);
    Holder holder(inner);
    NavigationController outer(&holder);
    // The outer bar is hidden, so only the inner controller has a back button to press.
    outer.setNavigationBarHidden(true);
    show(outer);
    for (const Key &key : {altLeft, escape, backKey, backspace}) {
        inner.pushViewController(&pushed, false);
        pushed.button->setFocus();
        type(key);
        // Streaming key.key prints the enum's number, naming the failing key.
        EXPECT_EQ(inner.topViewController(), &innerRoot) << key.key;
        // A second key at the inner root changes nothing, and the outer controller stays on the
        // holder.
        type(key);
        EXPECT_EQ(inner.topViewController(), &innerRoot);
        EXPECT_EQ(outer.topViewController(), &holder);
    }
}

TEST_F(BackKeysTest, EscapeClosesADialogFirstAndOnlyThenGoesBack)
{
    PushedPage pages(log);
    showPushed(pages);
    ui::AlertView::show(QStringLiteral("Title"), QStringLiteral("Message"), nullptr, QStringLiteral("OK"));
    ASSERT_EQ(ui::DialogHook::instance().openCount(), 1);
    // While the dialog is open, none of these keys goes back.
    for (const Key &key : {backspace, altLeft, backKey})
        type(key);
    EXPECT_EQ(pages.navigation.topViewController(), &pages.second) << "nothing goes back under a dialog";
    // Escape closes the dialog but leaves the page where it is.
    type(escape);
    EXPECT_EQ(ui::DialogHook::instance().openCount(), 0);
    EXPECT_EQ(pages.navigation.topViewController(), &pages.second);
    EXPECT_EQ(QApplication::focusWidget(), pages.second.button) << "the keyboard is back where it was";
    type(escape);
    EXPECT_EQ(pages.navigation.topViewController(), &pages.root);
}

TEST_F(BackKeysTest, EscapeClosesTheSideMenuAndLeavesThePageBehindIt)
{
    Page root(QStringLiteral("root"), &log);
    Page second(QStringLiteral("second"), &log);
    RecordingScreen menu(QStringLiteral("menu"), &log);
    NavigationController navigation(&root);
    ui::SideMenuContainer container;
    container.setContentViewController(&navigation);
    container.setMenuViewController(&menu);
    show(container);
    navigation.pushViewController(&second, false);
    container.presentMenuViewController();
    // While the menu is open these keys do nothing, and the menu stays.
    for (const Key &key : {altLeft, backKey, backspace})
        type(key);
    EXPECT_TRUE(container.isMenuVisible());
    EXPECT_EQ(navigation.topViewController(), &second) << "nothing goes back behind the menu";
    // Escape closes the menu first; only the next Escape goes back.
    type(escape);
    EXPECT_FALSE(container.isMenuVisible());
    EXPECT_EQ(navigation.topViewController(), &second);
    type(escape);
    EXPECT_EQ(navigation.topViewController(), &root);
}
