/*
 * Tests that keys reach the newest alert or action sheet wherever the focus is, that the focus
 * ring cycles inside the dialog, and that closing returns the keyboard to its previous holder. The
 * fixture shows a window with a line edit behind the dialogs and waits for the window to become
 * active. Keys go to QApplication's focus widget, as the application routes them. Clicks records
 * each clicked index. DialogHook counts open dialogs; teardown presses button 0 until none remain
 * and then flushes deferred deletions.
 */
#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace ui;

namespace {

// One object serves as delegate for both dialog kinds. Indexes are kept in click order, so one
// expected click compares as a one-element vector.
struct Clicks : QObject, AlertViewDelegate, ActionSheetDelegate {
    std::vector<int> indexes;
    void alertViewClickedButton(AlertView &, int index) override { indexes.push_back(index); }
    void actionSheetClickedButton(ActionSheet &, int index) override { indexes.push_back(index); }
};

// A window with a field behind the dialog that the focus could wander to.
class DialogKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the hook keeps dialogs counted in an earlier test from affecting openCount
        // here.
        DialogHook::instance().clear();
        window.resize(320, 568);
        field = new QLineEdit(&window);
        field->setGeometry(10, 80, 300, 30);
        window.show();
        window.activateWindow();
        // Key events sent to the focus widget only behave like real input once the window is
        // active. waitUntil polls for that, and the ASSERT ends the test if activation never
        // comes.
        ASSERT_TRUE(testsupport::waitUntil([this] { return QApplication::activeWindow() == &window; }));
    }
    void TearDown() override
    {
        // Each press of button 0 closes one remaining dialog, so the loop stops when openCount
        // reaches zero.
        while (DialogHook::instance().openCount() > 0)
            DialogHook::instance().pressButton(0);
        // Delivers pending deferred deletions so dialogs scheduled with deleteLater are destroyed
        // before the fixture's window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each key goes where the application sends it: to whatever holds the focus.
    static void type(const std::vector<Qt::Key> &keys)
    {
        for (Qt::Key key : keys) {
            // The target is looked up again for every key, because a key can move the focus or
            // close the dialog that held it.
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, key);
        }
    }

    QWidget window;
    QLineEdit *field = nullptr;
};

enum class Kind { Alert, Sheet };

struct Case {
    const char *name;
    Kind kind;
    QString cancel;
    QString destructive;
    QStringList others;
    std::vector<Qt::Key> keys;
    bool focusBehindFirst; // the field behind took the focus after the dialog showed
    int expectedClick;     // -1: no click, the dialog stays
};

TEST_F(DialogKeysTest, KeysReachTheNewestDialogWhereverTheFocusIs)
{
    // Index layout as these cases use it. An alert puts cancel at 0 and the others after it, with
    // the first other as default. A sheet puts its destructive button first, then the others, then
    // cancel, with the first non-destructive button as default. Trace: a sheet with "Follow" and
    // "Cancel" gives Follow=0, Cancel=1. Three Tabs from 0 go 1, 0, 1, so Enter clicks 1.
    const Case cases[] = {
        {"Escape on a sheet after Tab", Kind::Sheet, "Cancel", {}, {"Follow"}, {Qt::Key_Tab, Qt::Key_Escape}, false, 1},
        {"Escape on an alert after Tab", Kind::Alert, "Cancel", {}, {"Restart"}, {Qt::Key_Tab, Qt::Key_Escape}, false, 0},
        {"Enter alone takes the default", Kind::Sheet, "Cancel", {}, {"Share", "More by Artist"}, {Qt::Key_Return},
         false, 0},
        {"Down then Enter takes the next choice", Kind::Sheet, "Cancel", {}, {"Share", "More by Artist"},
         {Qt::Key_Down, Qt::Key_Return}, false, 1},
        {"Enter after Tabs presses the button the ring is on", Kind::Sheet, "Cancel", {}, {"Follow"},
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return}, false, 1},
        {"Enter skips the destructive button", Kind::Sheet, "Cancel", "Delete", {"Edit Tags"}, {Qt::Key_Enter}, false, 1},
        {"Enter on an alert", Kind::Alert, "Cancel", {}, {"Restart"}, {Qt::Key_Return}, false, 1},
        {"Tab then Enter on an alert", Kind::Alert, "Cancel", {}, {"Restart"}, {Qt::Key_Tab, Qt::Key_Return}, false, 0},
        {"Space presses the focused button", Kind::Alert, "Cancel", {}, {"Restart"}, {Qt::Key_Tab, Qt::Key_Space}, false, 0},
        {"Arrows walk the sheet", Kind::Sheet, "Cancel", "Delete", {"Edit Tags"}, {Qt::Key_Up, Qt::Key_Space}, false, 0},
        {"Escape with the focus behind", Kind::Sheet, "Cancel", {}, {"Follow"}, {Qt::Key_Escape}, true, 1},
        {"Enter with the focus behind", Kind::Alert, "OK", {}, {}, {Qt::Key_Return}, true, 0},
        {"Escape leaves an alert without cancel", Kind::Alert, {}, {}, {"A", "B"}, {Qt::Key_Tab, Qt::Key_Escape}, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Clicks clicks;
        Dialog *dialog = nullptr;
        // An alert is shown straight from its texts. A sheet is handed over by unique_ptr and
        // shown in the field's view; both calls return the Dialog for later checks.
        if (c.kind == Kind::Alert)
            dialog = AlertView::show(QStringLiteral("Title"), QStringLiteral("Message"), &clicks, c.cancel, c.others);
        else
            dialog = ActionSheet::showInView(
                std::make_unique<ActionSheet>(QStringLiteral("Title"), &clicks, c.cancel, c.destructive, c.others),
                field);
        // Moves the focus to the field after the dialog appeared; the keys must still reach the
        // dialog and not the field.
        if (c.focusBehindFirst) {
            field->setFocus(Qt::OtherFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), field);
        }
        type(c.keys);
        // With no click expected, the dialog must still be open and the field must hold no typed
        // text. The dialog is then closed with index 0 so the openCount check below holds for
        // every case.
        if (c.expectedClick < 0) {
            EXPECT_TRUE(clicks.indexes.empty());
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(field->text().isEmpty()) << "no key reached the field behind";
            dialog->dismissWithClickedButtonIndex(0, false);
        } else {
            EXPECT_EQ(clicks.indexes, std::vector<int>{c.expectedClick});
        }
        EXPECT_EQ(DialogHook::instance().openCount(), 0);
        // Flushes deleteLater requests so this case's overlay is gone before the next case shows
        // its dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DialogKeysTest, TheFocusRingStartsOnTheDefaultButtonAndStaysInside)
{
    Clicks clicks;
    ActionSheet::showInView(std::make_unique<ActionSheet>(QStringLiteral("Song"), &clicks, QStringLiteral("Cancel"),
                                                          QStringLiteral("Delete"),
                                                          QStringList{QStringLiteral("Edit Tags")}),
                            field);
    // The sheet's overlay is a child of the window, which is how the test reaches the focus-ring
    // state.
    DialogOverlay *overlay = window.findChild<DialogOverlay *>();
    ASSERT_NE(overlay, nullptr);
    // The ring starts on 1 ("Edit Tags"), the default, rather than on the destructive button at 0.
    EXPECT_EQ(overlay->focusedButton(), 1);
    std::vector<int> walked;
    for (int i = 0; i < 3; ++i) {
        type({Qt::Key_Tab});
        walked.push_back(overlay->focusedButton());
        // After each Tab the focus must be the overlay or inside it, never the field behind.
        EXPECT_TRUE(overlay->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == overlay);
    }
    // Three Tabs from 1 visit 2, then wrap to 0, then 1.
    EXPECT_EQ(walked, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(clicks.indexes.empty());
}

} // namespace

// A dialog opened from another one's button, as the song search's preview is from its sheet.
struct OpensAnAlert : QObject, ActionSheetDelegate {
    // Opens a second alert from inside the sheet's button callback, so one dialog closes as
    // another opens.
    void actionSheetClickedButton(ActionSheet &, int) override
    {
        AlertView::show(QStringLiteral("Preview"), QString(), nullptr, QStringLiteral("Close"));
    }
};

TEST_F(DialogKeysTest, AClosedDialogGivesTheKeyboardBackToWhatHadItBeforeEvenThroughAnotherDialog)
{
    // The field holds the focus before the alert. Return presses OK, and the focus must come back
    // to the field.
    field->setFocus(Qt::OtherFocusReason);
    AlertView::show(QStringLiteral("Title"), QStringLiteral("Message"), nullptr, QStringLiteral("OK"));
    type({Qt::Key_Return});
    EXPECT_EQ(QApplication::focusWidget(), field);

    OpensAnAlert opener;
    ActionSheet::showInView(std::make_unique<ActionSheet>(QStringLiteral("Song"), &opener, QStringLiteral("Cancel"),
                                                          QStringLiteral("Download"), QStringList{}),
                            field);
    // Whichever sheet button Return presses, the delegate opens the Preview alert. So exactly one
    // dialog remains and it is the newest.
    type({Qt::Key_Return});
    ASSERT_EQ(DialogHook::instance().openCount(), 1);
    EXPECT_EQ(DialogHook::instance().last()->title, QStringLiteral("Preview"));
    // Escape presses Preview's Close. The focus must skip the sheet that closed in between and
    // return to the field.
    type({Qt::Key_Escape});
    EXPECT_EQ(DialogHook::instance().openCount(), 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
}
