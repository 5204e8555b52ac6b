/*
 * Tests where the keyboard focus goes as screens are pushed, popped, presented, dismissed, covered
 * by the side menu or opened with a dialog. Rows is a table controller with a set row count that
 * records each selected row and can run a callback on a tap. FieldAndRows puts a button or a line
 * edit above a Rows list. showActive shows the window and waits until it is active. type sends
 * each key to whatever widget holds the focus at that moment. Each test checks the focus widget
 * and the table's selected row after a key sequence.
 */
#include "ui/AlertView.h"
#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"
#include "ui/NavigationController.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableViewController.h"
#include "ui/Window.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Rows : public TableViewController {
public:
    // Five rows unless a count is given, so the side menu below has three.
    explicit Rows(int count = 5) : count_(count) {}
    int numberOfRowsInSection(TableView &, int) override { return count_; }
    std::unique_ptr<TableViewCell> cellForRow(TableView &table, const IndexPath &path) override
    {
        // Reuses a cell with the "Cell" identifier when one is free, else makes one; its label
        // shows the row number.
        auto cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell)
            cell = std::make_unique<TableViewCell>(TableViewCellStyle::Default, QStringLiteral("Cell"));
        cell->textLabel()->setText(QString::number(path.row));
        return cell;
    }
    void didSelectRow(TableView &, const IndexPath &path) override
    {
        taps.push_back(path.row);
        // The callback runs after the row is recorded, so a tap can present a screen or hide the
        // menu and taps still holds that row.
        if (onTap)
            onTap();
    }
    std::vector<int> taps;
    std::function<void()> onTap;

private:
    int count_;
};

// A screen with a control, or a text field, above a list.
class FieldAndRows : public ViewController {
public:
    // true puts a QLineEdit above the list, false a QPushButton.
    explicit FieldAndRows(bool textFieldFirst) : textFieldFirst_(textFieldFirst) {}
    QWidget *field = nullptr;
    Rows rows;

protected:
    void viewDidLoad() override
    {
        if (textFieldFirst_)
            field = new QLineEdit(view());
        else
            field = new QPushButton(QStringLiteral("Button"), view());
        field->setGeometry(0, 0, 320, 40);
        // The list becomes a child controller whose view sits under the 40-high control, at y 40.
        addChildViewController(&rows);
        rows.view()->setParent(view());
        rows.view()->setGeometry(0, 40, 320, 400);
    }

private:
    bool textFieldFirst_;
};

void showActive(Window &window)
{
    window.makeKeyAndVisible();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Each key goes where the application sends it: to whatever holds the focus.
void type(const std::vector<Qt::Key> &keys)
{
    for (const Qt::Key key : keys) {
        // The target is looked up again for each key, because a key can move the focus to another
        // widget.
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
    }
}

} // namespace

TEST(KeyboardFocus, AScreenThatComesOnScreenGivesTheKeyboardToItsFirstList)
{
    Rows first;
    NavigationController navigation(&first);
    Window window;
    window.setRootViewController(&navigation);
    showActive(window);
    EXPECT_EQ(QApplication::focusWidget(), first.tableView());
    // With nothing selected, the first Down selects row 0 and the second moves to row 1.
    type({Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(first.tableView()->indexPathForSelectedRow(), IndexPath::forRow(1, 0)) << "the arrows work at once";

    Rows second;
    // Pushing gives the keyboard to the new list, and popping gives it back to the first.
    navigation.pushViewController(&second, false);
    EXPECT_EQ(QApplication::focusWidget(), second.tableView());
    navigation.popViewController(false);
    EXPECT_EQ(QApplication::focusWidget(), first.tableView());

    // A control above the list does not keep the list from the keyboard.
    FieldAndRows withButton(false);
    navigation.pushViewController(&withButton, false);
    // The button above the list does not take the focus; the list still gets it.
    EXPECT_EQ(QApplication::focusWidget(), withButton.rows.tableView());
    navigation.popViewController(false);
}

TEST(KeyboardFocus, AScreenThatBeginsWithATextFieldLeavesTheKeyboardAlone)
{
    FieldAndRows search(true);
    NavigationController navigation(&search);
    Window window;
    window.setRootViewController(&navigation);
    showActive(window);
    // A screen led by a text field does not hand the focus to its list.
    EXPECT_NE(QApplication::focusWidget(), search.rows.tableView()) << "the field stays the first to reach";
}

// A screen that says something as it appears: its dialog keeps the keyboard, not the list.
class RowsWithANotice : public Rows {
public:
    void viewDidAppear(bool animated) override
    {
        // The alert is shown after the base appearance handling, so it appears together with the
        // screen.
        Rows::viewDidAppear(animated);
        AlertView::show(QStringLiteral("Notice"), QStringLiteral("Read me."), nullptr, QStringLiteral("OK"));
    }
};

TEST(KeyboardFocus, ADialogThatComesUpWithTheScreenKeepsTheKeyboard)
{
    RowsWithANotice screen;
    NavigationController navigation(&screen);
    Window window;
    window.setRootViewController(&navigation);
    showActive(window);
    QWidget *focus = QApplication::focusWidget();
    // On failure the message names the class that holds the focus instead.
    EXPECT_TRUE(qobject_cast<DialogOverlay *>(focus)) << (focus ? focus->metaObject()->className() : "nothing");
    ASSERT_EQ(DialogHook::instance().openCount(), 1);
    // Closes the notice and flushes deleteLater requests so the overlay is gone before the window
    // is.
    DialogHook::instance().pressButton(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(KeyboardFocus, TheSideMenuKeepsTheKeyboardWhileItShows)
{
    Rows page;
    Rows menu(3);
    SideMenuContainer container;
    container.setContentViewController(&page);
    container.setMenuViewController(&menu);
    // Choosing a row in the menu hides the menu.
    menu.onTap = [&container] { container.hideMenuViewController(); };
    Window window;
    window.setRootViewController(&container);
    showActive(window);
    ASSERT_EQ(QApplication::focusWidget(), page.tableView());

    container.presentMenuViewController();
    EXPECT_EQ(QApplication::focusWidget(), menu.tableView());
    // Tab and Backtab stay in the menu's list and never reach the page behind.
    type({Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab});
    EXPECT_EQ(QApplication::focusWidget(), menu.tableView()) << "Tab never reaches the page behind the menu";
    // Down three times selects rows 0, 1 and 2, and Up goes back to 1.
    type({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up});
    EXPECT_EQ(menu.tableView()->indexPathForSelectedRow(), IndexPath::forRow(1, 0));
    EXPECT_FALSE(page.tableView()->indexPathForSelectedRow()) << "the page's list did not move";
    // Return chooses row 1 of the menu. Its callback hides the menu and the page list gets the
    // focus back.
    type({Qt::Key_Return});
    EXPECT_EQ(menu.taps, std::vector<int>{1});
    EXPECT_TRUE(page.taps.empty());
    EXPECT_FALSE(container.isMenuVisible());
    EXPECT_EQ(QApplication::focusWidget(), page.tableView());

    // Escape closes the menu and the page has the keyboard again where it was.
    container.presentMenuViewController();
    ASSERT_EQ(QApplication::focusWidget(), menu.tableView());
    type({Qt::Key_Escape});
    EXPECT_FALSE(container.isMenuVisible());
    EXPECT_EQ(QApplication::focusWidget(), page.tableView());
    // The page never had a selection, so one Down selects row 0.
    type({Qt::Key_Down});
    EXPECT_EQ(page.tableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
}

namespace {

// A screen shown over the whole window, with two buttons and a way out of its own that the back
// keys take.
class Covering : public ViewController {
public:
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    int firstPresses = 0;

    // Closes this screen itself. The test expects each back key below to close it this way.
    bool backKeyPressed() override
    {
        dismissViewController(false);
        return true;
    }

protected:
    void viewDidLoad() override
    {
        first = new QPushButton(QStringLiteral("First"), view());
        first->setGeometry(0, 100, 160, 40);
        second = new QPushButton(QStringLiteral("Second"), view());
        second->setGeometry(160, 100, 160, 40);
        // Only presses of the first button are counted.
        QObject::connect(first, &QPushButton::clicked, [this] { ++firstPresses; });
    }
};

} // namespace

// A list row opens a screen over the whole window with Enter: the keys go to that screen, Tab walks
// only its controls, its way back closes it, and the list has the keyboard again on the same row.
TEST(KeyboardFocus, AScreenPresentedOverTheWindowTakesTheKeyboardAndGivesItBack)
{
    Rows list;
    NavigationController navigation(&list);
    Window window;
    window.setRootViewController(&navigation);
    showActive(window);
    Covering covering;
    list.onTap = [&] { navigation.presentViewController(&covering, false); };
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } waysBack[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Alt+Left", Qt::Key_Left, Qt::AltModifier},
    };
    // Two Downs select row 1 before the loop. Each pass, Return chooses row 1 again, since the
    // focus comes back to the same row.
    type({Qt::Key_Down, Qt::Key_Down});
    for (const auto &way : waysBack) {
        SCOPED_TRACE(way.name);
        const std::vector<int> tapsBefore = list.taps;
        type({Qt::Key_Return});
        ASSERT_EQ(navigation.presentedViewController(), &covering);
        EXPECT_EQ(list.taps.back(), 1) << "Enter chose the row the keyboard was on";
        EXPECT_EQ(QApplication::focusWidget(), covering.first) << "the screen's first control has the keyboard";

        // Space presses the focused first button. The list's tap count must grow only by the
        // Return above.
        type({Qt::Key_Space});
        EXPECT_EQ(covering.firstPresses, 1) << "Space presses the screen's control";
        EXPECT_EQ(list.taps.size(), tapsBefore.size() + 1) << "and not the list's row again";
        covering.firstPresses = 0;

        QSet<QWidget *> reached;
        // Five Tabs must stay among the screen's visible widgets and reach exactly its two
        // buttons, so the focus cycles between them.
        for (int tab = 0; tab < 5; ++tab) {
            type({Qt::Key_Tab});
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_TRUE(covering.view()->isAncestorOf(focus) && focus->isVisible())
                << "Tab reached " << focus->metaObject()->className() << " outside the screen";
            reached.insert(focus);
        }
        EXPECT_EQ(reached, (QSet<QWidget *>{covering.first, covering.second}));

        // Sent directly rather than through type, because Alt+Left needs a modifier.
        QTest::keyClick(QApplication::focusWidget(), way.key, way.modifiers);
        EXPECT_EQ(navigation.presentedViewController(), nullptr) << "the way back closes the screen";
        EXPECT_EQ(QApplication::focusWidget(), list.tableView()) << "the list has the keyboard again";
    }
    // After the three passes the row is still 1, so Down moves to row 2.
    type({Qt::Key_Down});
    EXPECT_EQ(list.tableView()->indexPathForSelectedRow(), IndexPath::forRow(2, 0))
        << "the arrows go on from the row that opened the screen";
}

// A presented screen with nothing to focus still keeps the keys from the list it covers.
TEST(KeyboardFocus, KeysNeverReachAListUnderAPresentedScreen)
{
    Rows list;
    NavigationController navigation(&list);
    Window window;
    window.setRootViewController(&navigation);
    showActive(window);
    ViewController bare;
    list.onTap = [&] { navigation.presentViewController(&bare, false); };
    // Down selects row 0, and Return chooses it, presenting the bare screen.
    type({Qt::Key_Down, Qt::Key_Return});
    ASSERT_EQ(navigation.presentedViewController(), &bare);
    // None of these keys may reach the list underneath: taps stay {0} and the selection stays on
    // row 0.
    type({Qt::Key_Space, Qt::Key_Return, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Space});
    EXPECT_EQ(list.taps, std::vector<int>{0}) << "the covered row was not chosen again";
    EXPECT_EQ(list.tableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
    // bare overrides nothing, so Escape leaves it presented.
    type({Qt::Key_Escape});
    EXPECT_EQ(navigation.presentedViewController(), &bare) << "a screen with no way back of its own stays";
    // Dismissing the screen in code still gives the keyboard back to the list.
    bare.dismissViewController(false);
    EXPECT_EQ(QApplication::focusWidget(), list.tableView());
}
