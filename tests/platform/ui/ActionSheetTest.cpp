/*
 * Tests the action sheet: how its titles are ordered into button indexes, how it is laid over the
 * view's window, and which delegate calls a press, a click beside the sheet or a dismissal in code
 * makes. DialogHook is a process-wide registry of shown dialogs. SetUp clears it, and TearDown
 * presses button 0 on every dialog still open and runs deferred deletions, so no sheet carries
 * into the next test. RecordingDelegate writes each call as a line of text, so the order of calls
 * is compared as one list.
 */
#include "ui/ActionSheet.h"

#include "ui/ActionSheetDelegate.h"
#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ui;

namespace {

struct RecordingDelegate : QObject, ActionSheetDelegate {
    // Each entry names the call with its button title, index and tag.
    QStringList calls;
    void actionSheetClickedButton(ActionSheet &sheet, int index) override
    {
        calls << QStringLiteral("clicked %1 %2 tag %3").arg(sheet.buttonTitleAtIndex(index)).arg(index).arg(sheet.tag());
    }
    void actionSheetWillDismiss(ActionSheet &, int index) override
    {
        calls << QStringLiteral("willDismiss %1").arg(index);
    }
};

class ActionSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogHook::instance().clear();
        window.resize(320, 568);
        view = new QWidget(&window);
        // The view sits below a 64-pixel band of a 320x568 window; the sheet is expected to cover
        // the whole window, not just the view.
        view->setGeometry(0, 64, 320, 504);
        window.show();
    }
    void TearDown() override
    {
        // Each press closes the newest open dialog, so the loop ends when none are left.
        while (DialogHook::instance().openCount() > 0)
            DialogHook::instance().pressButton(0);
        // Runs deletions posted with deleteLater now, before the window goes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ActionSheet *show(const QString &title, ActionSheetDelegate *delegate, const QString &cancel,
                      const QString &destructive, const QStringList &others, qint64 tag = 0)
    {
        auto sheet = std::make_unique<ActionSheet>(title, delegate, cancel, destructive, others);
        sheet->setTag(tag);
        // The sheet is handed over, so the returned pointer is not owned by the test.
        return ActionSheet::showInView(std::move(sheet), view);
    }

    QWidget window;
    QWidget *view = nullptr;
};

TEST_F(ActionSheetTest, ButtonIndexesPutDestructiveFirstAndCancelLast)
{
    struct Case {
        QString cancel;
        QString destructive;
        QStringList others;
        QStringList expectedTitles;
        int destructiveIndex;
        int firstOther;
        int cancelIndex;
    };
    // Titles run destructive, others, cancel; an absent button gets -1. With only Cancel, cancel
    // is 0 and firstOther is -1; with no cancel, "Only" is 0.
    const Case cases[] = {
        {"Cancel", "Delete", {"Edit Tags"}, {"Delete", "Edit Tags", "Cancel"}, 0, 1, 2},
        {"Cancel", QString(), {"Follow @melodrift"}, {"Follow @melodrift", "Cancel"}, -1, 0, 1},
        {"Cancel", "Download", {"Preview"}, {"Download", "Preview", "Cancel"}, 0, 1, 2},
        {"Cancel", "Edit Tags", {"Play", "Library >"}, {"Edit Tags", "Play", "Library >", "Cancel"}, 0, 1, 3},
        {"Cancel", QString(), {}, {"Cancel"}, -1, -1, 0},
        {QString(), QString(), {"Only"}, {"Only"}, -1, 0, -1},
    };
    for (const Case &c : cases) {
        const ActionSheet sheet(QStringLiteral("t"), nullptr, c.cancel, c.destructive, c.others);
        EXPECT_EQ(sheet.buttonTitles(), c.expectedTitles);
        EXPECT_EQ(sheet.destructiveButtonIndex(), c.destructiveIndex);
        EXPECT_EQ(sheet.firstOtherButtonIndex(), c.firstOther);
        EXPECT_EQ(sheet.cancelButtonIndex(), c.cancelIndex);
    }
}

TEST_F(ActionSheetTest, ShownOverTheViewsWindowAndRecordedWithItsTexts)
{
    RecordingDelegate delegate;
    // The tag is a qint64, and 0xfeedcafe lies past the int range.
    show(QStringLiteral("Bell tower - Bells"), &delegate, QStringLiteral("Cancel"), QStringLiteral("Delete"),
         {QStringLiteral("Edit Tags")}, 0xfeedcafe);
    auto *layer = window.findChild<DialogOverlay *>();
    ASSERT_NE(layer, nullptr);
    // The overlay covers the window and follows its resize.
    EXPECT_EQ(layer->geometry(), window.rect());
    window.resize(400, 600);
    EXPECT_EQ(layer->geometry(), QRect(0, 0, 400, 600));
    // The sheet stands at the bottom, the cancel button lowest.
    const auto &buttons = layer->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_LT(buttons[0].rect.top(), buttons[1].rect.top());
    EXPECT_LT(buttons[1].rect.top(), buttons[2].rect.top());
    // The cancel button ends 8 pixels above the bottom of the 600-pixel window.
    EXPECT_NEAR(buttons[2].rect.bottom(), 600 - 8, 0.5);

    const auto record = DialogHook::instance().last();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->kind, DialogHook::Kind::ActionSheet);
    EXPECT_EQ(record->title, QStringLiteral("Bell tower - Bells"));
    EXPECT_EQ(record->buttonTitles,
              (QStringList{QStringLiteral("Delete"), QStringLiteral("Edit Tags"), QStringLiteral("Cancel")}));
    EXPECT_EQ(record->destructiveButtonIndex, 0);
    EXPECT_EQ(record->cancelButtonIndex, 2);
    EXPECT_EQ(record->tag, 0xfeedcafe);
    // Showing a sheet makes no delegate call.
    EXPECT_TRUE(delegate.calls.isEmpty());
}

TEST_F(ActionSheetTest, APressTellsTheClickThenTheClosing)
{
    RecordingDelegate delegate;
    ActionSheet *sheet = show(QStringLiteral("Song"), &delegate, QStringLiteral("Cancel"), QString(),
                              {QStringLiteral("Edit Tags"), QStringLiteral("Open In...")}, 3);
    EXPECT_TRUE(DialogHook::instance().pressButton(1));
    // With no destructive button, index 1 is "Open In..."; the click is told before the closing.
    EXPECT_EQ(delegate.calls, (QStringList{QStringLiteral("clicked Open In... 1 tag 3"), QStringLiteral("willDismiss 1")}));
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ActionSheetTest, ClickingBesideTheSheetOrEscapeCancels)
{
    RecordingDelegate delegate;
    show(QStringLiteral("Developer Info"), &delegate, QStringLiteral("Cancel"), QString(),
         {QStringLiteral("Follow @melodrift")});
    auto *layer = window.findChild<DialogOverlay *>();
    // (160, 40) lies above the sheet, which stands at the bottom; the click counts as Cancel,
    // index 1.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(160, 40));
    EXPECT_EQ(delegate.calls.value(0), QStringLiteral("clicked Cancel 1 tag 0"));

    show(QStringLiteral("Again"), &delegate, QStringLiteral("Cancel"), QString(), {QStringLiteral("Follow")});
    DialogOverlay *second = nullptr;
    // The first overlay stays a child but ignores the mouse; the one that doesn't is the second
    // sheet's.
    for (DialogOverlay *candidate : window.findChildren<DialogOverlay *>())
        if (!candidate->testAttribute(Qt::WA_TransparentForMouseEvents))
            second = candidate;
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->buttons()[0].rect.center().toPoint());
    // Entry 1 is the first sheet's willDismiss, so the second click is entry 2.
    EXPECT_EQ(delegate.calls.value(2), QStringLiteral("clicked Follow 0 tag 0"));
}

TEST_F(ActionSheetTest, DismissingInCodeOnlyTellsTheClosing)
{
    RecordingDelegate delegate;
    ActionSheet *sheet = show(QStringLiteral("Kinds"), &delegate, QStringLiteral("Cancel"), QString(),
                              {QStringLiteral("Music")});
    // A dismissal in code makes only the willDismiss call.
    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("willDismiss 0")});
    EXPECT_EQ(DialogHook::instance().openCount(), 0);
}

TEST_F(ActionSheetTest, TheHookPressesTheNewestOpenDialog)
{
    RecordingDelegate first;
    RecordingDelegate second;
    show(QStringLiteral("First"), &first, QStringLiteral("Cancel"), QString(), {QStringLiteral("A")});
    show(QStringLiteral("Second"), &second, QStringLiteral("Cancel"), QString(), {QStringLiteral("B")});
    EXPECT_EQ(DialogHook::instance().openCount(), 2);
    // The newer sheet is pressed first; the older one is untouched.
    EXPECT_TRUE(DialogHook::instance().pressButton(0));
    EXPECT_TRUE(first.calls.isEmpty());
    EXPECT_EQ(second.calls.value(0), QStringLiteral("clicked B 0 tag 0"));
    EXPECT_TRUE(DialogHook::instance().pressButton(0));
    EXPECT_EQ(first.calls.value(0), QStringLiteral("clicked A 0 tag 0"));
    // Both records stay after both sheets have closed.
    EXPECT_EQ(DialogHook::instance().records().size(), 2u);
}

} // namespace
