#include "ui/SearchBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Shows the cancel button while the field is edited, as the search screens do.
class EditingDelegate : public ui::SearchBarDelegate {
public:
    void searchBarTextDidBeginEditing(ui::SearchBar &bar) override { bar.setShowsCancelButton(true, true); }
    void searchBarCancelButtonClicked(ui::SearchBar &bar) override
    {
        bar.resignFirstResponder();
        bar.setShowsCancelButton(false, true);
    }
};

QToolButton *clearButtonOf(QLineEdit *field)
{
    for (QToolButton *button : field->findChildren<QToolButton *>()) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// A bar above another control that holds the focus, in a window of its own.
class SearchBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(320, 100);
        bar = new ui::SearchBar(&window);
        bar->setGeometry(0, 0, 320, 50);
        bar->setDelegate(&delegate);
        elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
        elsewhere->setGeometry(0, 60, 100, 30);
        elsewhere->setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    EditingDelegate delegate;
    QWidget window;
    ui::SearchBar *bar = nullptr;
    QPushButton *elsewhere = nullptr;
};

} // namespace

// The press that focuses the field brings the cancel button, which narrows the field; the clear
// button under a mouse that has not moved must still take the release.
TEST_F(SearchBarTest, OneClickOnTheClearButtonClearsAFieldThatWasNotFocused)
{
    // As after a search: the term stays, the field has given up the focus and Cancel has gone.
    bar->setText(QStringLiteral("old term"));
    elsewhere->setFocus();
    bar->setShowsCancelButton(false);
    ASSERT_FALSE(bar->isFirstResponder());
    QToolButton *clear = clearButtonOf(bar->textField());
    ASSERT_TRUE(clear);
    const QPoint pointer = clear->mapToGlobal(clear->rect().center());

    QTest::mousePress(clear, Qt::LeftButton, {}, clear->mapFromGlobal(pointer));
    EXPECT_TRUE(bar->isFirstResponder());
    QTest::mouseRelease(clear, Qt::LeftButton, {}, clear->mapFromGlobal(pointer));
    EXPECT_EQ(bar->text(), QString());

    // Once the click is over the bar makes room for Cancel, and typing starts a new term.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->cancelButton()->isVisible(); }, 2000));
    EXPECT_LE(bar->textField()->geometry().right(), bar->cancelButton()->geometry().left());
    QTest::keyClicks(bar->textField(), QStringLiteral("new"));
    EXPECT_EQ(bar->text(), QStringLiteral("new"));
}

TEST_F(SearchBarTest, FocusFromTheKeyboardShowsCancelAtOnce)
{
    bar->becomeFirstResponder();
    EXPECT_TRUE(bar->cancelButton()->isVisible());
    EXPECT_LE(bar->textField()->geometry().right(), bar->cancelButton()->geometry().left());
    QTest::keyClick(bar->textField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->cancelButton()->isVisible());
}
