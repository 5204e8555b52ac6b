/*
 * Checks the alert's behaviour by building an AlertView, showing it over a 320 by 568 window, and
 * then driving it in one of two ways: through DialogHook, which records each shown dialog and can
 * press its buttons by index, or through the DialogOverlay widget that the alert adds as a child
 * of the window. Before each test the fixture clears the hook and shows the window. After each
 * test it presses button 0 until no dialog stays open and flushes deferred deletes, so no alert or
 * overlay outlives its test. The tests cover button order and indexes, the hook's record, the
 * delegate being told before the alert closes, scrolling of a long message, Escape, a deleted
 * delegate, the case with no window, and dismissal in code.
 */
#include "ui/AlertView.h"

#include "ui/AlertViewDelegate.h"
#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"
#include "support/Wait.h"

#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Records every click with the alert's title and index. It is also a QObject, and
// ADelegateThatIsGoneIsNotCalled expects the alert's delegate() to read nullptr once such an
// object is destroyed.
struct RecordingDelegate : QObject, AlertViewDelegate {
    std::vector<std::pair<QString, int>> clicks; // the alert's title and the button index
    // Runs parallel to clicks: entry i holds the tag of the alert that produced clicks[i].
    std::vector<qint64> tags;
    void alertViewClickedButton(AlertView &alert, int index) override
    {
        EXPECT_TRUE(alert.isVisible()); // told before the alert closes
        clicks.emplace_back(alert.title(), index);
        tags.push_back(alert.tag());
    }
};

class AlertViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing the hook makes last() and openCount() see only the dialogs this test opens.
        DialogHook::instance().clear();
        // This size is what the overlay must match: ShowReturnsAtOnceAndIsRecorded compares the
        // overlay's geometry with window.rect().
        window.resize(320, 568);
        window.show();
        // A shown, active window is what the alert lays its overlay over;
        // WithoutAnyWindowTheAlertGetsItsOwnAndStillWorks hides it to check the other path.
        window.activateWindow();
    }
    void TearDown() override
    {
        // Each press of button 0 closes one dialog, so the loop ends once every dialog a test left
        // open is gone.
        while (DialogHook::instance().openCount() > 0)
            DialogHook::instance().pressButton(0);
        // Closed alerts are deleted later; flushing now destroys them before the window goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the first overlay among the window's children, or nullptr when the alert drew none
    // there.
    DialogOverlay *overlay() const { return window.findChild<DialogOverlay *>(); }

    QWidget window;
};

// A non-empty cancel title takes index 0 and the other titles follow in order. A missing cancel
// title or an empty list of others gives -1. For example, "Close" with {"Download", "Share"}
// yields titles Close, Download, Share, a cancel index of 0 and a first other index of 1.
TEST_F(AlertViewTest, ButtonIndexesPutCancelFirst)
{
    struct Case {
        QString cancel;
        QStringList others;
        QStringList expectedTitles;
        int cancelIndex;
        int firstOther;
    };
    const Case cases[] = {
        {"Cancel", {"Restart"}, {"Cancel", "Restart"}, 0, 1},
        {"Ok", {}, {"Ok"}, 0, -1},
        {QString(), {"A", "B"}, {"A", "B"}, -1, 0},
        {"Close", {"Download", "Share"}, {"Close", "Download", "Share"}, 0, 1},
    };
    for (const Case &c : cases) {
        // Built with no delegate and never shown, so only the index bookkeeping is exercised.
        const AlertView alert(QStringLiteral("t"), QStringLiteral("m"), nullptr, c.cancel, c.others);
        EXPECT_EQ(alert.buttonTitles(), c.expectedTitles);
        EXPECT_EQ(alert.numberOfButtons(), c.expectedTitles.size());
        EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert.firstOtherButtonIndex(), c.firstOther);
    }
}

TEST_F(AlertViewTest, ShowReturnsAtOnceAndIsRecorded)
{
    RecordingDelegate delegate;
    auto made = std::make_unique<AlertView>(QStringLiteral("Acknowledgement"), QStringLiteral("Are you sure?"),
                                            &delegate, QStringLiteral("Cancel"), QStringList{QStringLiteral("Restart")});
    made->setTag(0xfeedcafe);
    // show() takes ownership of the built alert and returns a plain pointer to it without waiting
    // for a click, so the delegate has no entries yet.
    AlertView *alert = AlertView::show(std::move(made));
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(delegate.clicks.empty());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->geometry(), window.rect());

    const auto record = DialogHook::instance().last();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->kind, DialogHook::Kind::Alert);
    EXPECT_EQ(record->title, QStringLiteral("Acknowledgement"));
    EXPECT_EQ(record->message, QStringLiteral("Are you sure?"));
    EXPECT_EQ(record->buttonTitles, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Restart")}));
    EXPECT_EQ(record->cancelButtonIndex, 0);
    // The tag set before show() appears in the hook's record for that dialog.
    EXPECT_EQ(record->tag, 0xfeedcafe);
    EXPECT_EQ(DialogHook::instance().openCount(), 1);
}

TEST_F(AlertViewTest, PressingThroughTheHookCallsTheDelegateThenCloses)
{
    RecordingDelegate delegate;
    // A QPointer can observe the alert's deletion, which a plain pointer cannot.
    QPointer<AlertView> alert = AlertView::show(QStringLiteral("Skin"), QString(), &delegate, QStringLiteral("Cancel"),
                                                {QStringLiteral("Restart")});
    alert->setTag(7);
    // With two buttons only indexes 0 and 1 exist; pressing 2 returns false and leaves the alert
    // open.
    EXPECT_FALSE(DialogHook::instance().pressButton(2)); // no such button: nothing happens
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(DialogHook::instance().pressButton(1));
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0], std::make_pair(QStringLiteral("Skin"), 1));
    EXPECT_EQ(delegate.tags[0], 7);
    EXPECT_EQ(DialogHook::instance().openCount(), 0);
    EXPECT_FALSE(DialogHook::instance().pressButton(0)); // nothing open any more
    // The alert is deleted later, so the QPointer turns null only after the deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alert.isNull());
    // The overlay can outlive the alert for a while, so the check polls rather than testing once.
    EXPECT_TRUE(testsupport::waitUntil([this] { return overlay() == nullptr; }));
}

TEST_F(AlertViewTest, AClickOnADrawnButtonActsLikeThePress)
{
    RecordingDelegate delegate;
    AlertView::show(QStringLiteral("Import Failed"), QStringLiteral("The file is gone."), &delegate,
                    QStringLiteral("Dismiss"), {QStringLiteral("Retry"), QStringLiteral("Details")});
    DialogOverlay *layer = overlay();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->buttons().size(), 3u);
    // Stacked: the cancel button sits below the others.
    EXPECT_GT(layer->buttons()[0].rect.top(), layer->buttons()[2].rect.top());
    // A click at the centre of the third drawn button must report index 2 to the delegate.
    QTest::mouseClick(layer, Qt::LeftButton, {}, layer->buttons()[2].rect.center().toPoint());
    ASSERT_EQ(delegate.clicks.size(), 1u);
    EXPECT_EQ(delegate.clicks[0].second, 2);
}

TEST_F(AlertViewTest, AMessageTallerThanTheWindowScrollsAndKeepsTheButtonsOnScreen)
{
    RecordingDelegate delegate;
    QStringList lines;
    // 120 lines of text are far taller than the 568-pixel window, so the message must scroll.
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("Line %1 of a long notice that wraps on a narrow panel.").arg(i);
    AlertView::show(QStringLiteral("Notice"), lines.join('\n'), &delegate, QStringLiteral("I understand!"));
    DialogOverlay *layer = overlay();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->buttons().size(), 1u);
    const QRectF button = layer->buttons()[0].rect;
    // On failure the button's top is printed to show how far off screen it landed.
    EXPECT_TRUE(QRectF(window.rect()).contains(button)) << button.top();

    // End scrolls the message to its foot: the panel draws other text, the button stays put.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The overlay fades in with a QVariantAnimation child. Grabbing before that stops would
        // let the fade alone change the image.
        const auto *fading = layer->findChild<QVariantAnimation *>();
        return fading && fading->state() == QAbstractAnimation::Stopped;
    }));
    const QImage before = layer->grab().toImage();
    QTest::keyClick(layer, Qt::Key_End);
    EXPECT_NE(layer->grab().toImage(), before);
    // The End key moved only the message; the button rect is unchanged, so the later click still
    // hits it.
    EXPECT_EQ(layer->buttons()[0].rect, button);
    QTest::mouseClick(layer, Qt::LeftButton, {}, button.center().toPoint());
    ASSERT_EQ(delegate.clicks.size(), 1u);
}

TEST_F(AlertViewTest, EscapePressesCancelOnlyWhenThereIsOne)
{
    RecordingDelegate delegate;
    AlertView *noCancel = AlertView::show(QStringLiteral("Choose"), QString(), &delegate, QString(),
                                          {QStringLiteral("A"), QStringLiteral("B")});
    // With no cancel button Escape has nothing to press, so the alert stays and the delegate hears
    // nothing.
    QTest::keyClick(overlay(), Qt::Key_Escape);
    EXPECT_TRUE(noCancel->isVisible());
    EXPECT_TRUE(delegate.clicks.empty());
    // Index 0 here is "A", so this closes the first alert and adds the first delegate entry.
    DialogHook::instance().pressButton(0);

    AlertView::show(QStringLiteral("Sure?"), QString(), &delegate, QStringLiteral("Cancel"), {QStringLiteral("Yes")});
    DialogOverlay *layer = nullptr;
    // The first alert's overlay can still be a child while it goes away. The loop picks the
    // visible one that still takes mouse input, which belongs to the new alert.
    for (DialogOverlay *candidate : window.findChildren<DialogOverlay *>())
        if (candidate->isVisible() && !candidate->testAttribute(Qt::WA_TransparentForMouseEvents))
            layer = candidate;
    ASSERT_NE(layer, nullptr);
    QTest::keyClick(layer, Qt::Key_Escape);
    ASSERT_EQ(delegate.clicks.size(), 2u);
    // Escape pressed the cancel button, index 0 of the "Sure?" alert.
    EXPECT_EQ(delegate.clicks[1], std::make_pair(QStringLiteral("Sure?"), 0));
}

TEST_F(AlertViewTest, ADelegateThatIsGoneIsNotCalled)
{
    auto delegate = std::make_unique<RecordingDelegate>();
    AlertView *alert = AlertView::show(QStringLiteral("Late"), QString(), delegate.get(), QStringLiteral("Ok"));
    // The delegate is destroyed while its alert is still open.
    delegate.reset();
    EXPECT_EQ(alert->delegate(), nullptr);
    // The press still succeeds and closes the alert although no delegate is left to tell.
    EXPECT_TRUE(DialogHook::instance().pressButton(0));
    EXPECT_EQ(DialogHook::instance().openCount(), 0);
}

TEST_F(AlertViewTest, WithoutAnyWindowTheAlertGetsItsOwnAndStillWorks)
{
    window.hide();
    RecordingDelegate delegate;
    AlertView::show(QStringLiteral("Alone"), QStringLiteral("No window is open."), &delegate, QStringLiteral("Ok"));
    // With the window hidden the alert opens elsewhere, so no overlay appears among this window's
    // children.
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(DialogHook::instance().openCount(), 1);
    EXPECT_TRUE(DialogHook::instance().pressButton(0));
    EXPECT_EQ(delegate.clicks.size(), 1u);
}

TEST_F(AlertViewTest, DismissingInCodeDoesNotCallTheDelegate)
{
    RecordingDelegate delegate;
    AlertView *alert = AlertView::show(QStringLiteral("Busy"), QString(), &delegate, QStringLiteral("Ok"));
    // -2 differs from -1 and from every button index, so any emitted index overwrites it.
    int dismissedWith = -2;
    QObject::connect(alert, &AlertView::dismissed, [&dismissedWith](int index) { dismissedWith = index; });
    // Dismissing in code emits dismissed with the index but, unlike a press, leaves the delegate
    // uncalled.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(dismissedWith, 0);
    EXPECT_TRUE(delegate.clicks.empty());
    EXPECT_EQ(DialogHook::instance().openCount(), 0);
}

} // namespace
