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
#include <QTest>

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Rows : public TableViewController {
public:
    explicit Rows(int count = 5) : count_(count) {}
    int numberOfRowsInSection(TableView &, int) override { return count_; }
    std::unique_ptr<TableViewCell> cellForRow(TableView &table, const IndexPath &path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell)
            cell = std::make_unique<TableViewCell>(TableViewCellStyle::Default, QStringLiteral("Cell"));
        cell->textLabel()->setText(QString::number(path.row));
        return cell;
    }
    void didSelectRow(TableView &, const IndexPath &path) override
    {
        taps.push_back(path.row);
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
    type({Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(first.tableView()->indexPathForSelectedRow(), IndexPath::forRow(1, 0)) << "the arrows work at once";

    Rows second;
    navigation.pushViewController(&second, false);
    EXPECT_EQ(QApplication::focusWidget(), second.tableView());
    navigation.popViewController(false);
    EXPECT_EQ(QApplication::focusWidget(), first.tableView());

    // A control above the list does not keep the list from the keyboard.
    FieldAndRows withButton(false);
    navigation.pushViewController(&withButton, false);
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
    EXPECT_NE(QApplication::focusWidget(), search.rows.tableView()) << "the field stays the first to reach";
}

// A screen that says something as it appears: its dialog keeps the keyboard, not the list.
class RowsWithANotice : public Rows {
public:
    void viewDidAppear(bool animated) override
    {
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
    EXPECT_TRUE(qobject_cast<DialogOverlay *>(focus)) << (focus ? focus->metaObject()->className() : "nothing");
    ASSERT_EQ(DialogHook::instance().openCount(), 1);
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
    menu.onTap = [&container] { container.hideMenuViewController(); };
    Window window;
    window.setRootViewController(&container);
    showActive(window);
    ASSERT_EQ(QApplication::focusWidget(), page.tableView());

    container.presentMenuViewController();
    EXPECT_EQ(QApplication::focusWidget(), menu.tableView());
    type({Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab});
    EXPECT_EQ(QApplication::focusWidget(), menu.tableView()) << "Tab never reaches the page behind the menu";
    type({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up});
    EXPECT_EQ(menu.tableView()->indexPathForSelectedRow(), IndexPath::forRow(1, 0));
    EXPECT_FALSE(page.tableView()->indexPathForSelectedRow()) << "the page's list did not move";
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
    type({Qt::Key_Down});
    EXPECT_EQ(page.tableView()->indexPathForSelectedRow(), IndexPath::forRow(0, 0));
}
