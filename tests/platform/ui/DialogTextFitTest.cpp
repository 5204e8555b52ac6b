/*
 * Tests that alerts and action sheets draw every text whole inside a panel that stays within the
 * window, for three window sizes given as the test parameter. Each case is shown, then the
 * overlay's panel, text boxes and button rectangles are read. Each text box is checked against an
 * independent QTextLayout wrap of the same text and font at the box's width. The expected order is
 * title, message, then buttons: cancel first for an alert and last for a sheet. The fixture clears
 * DialogHook and shows the window; teardown closes any dialog left open.
 */
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/DialogHook.h"
#include "ui/DialogOverlay.h"

#include <QApplication>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ui;

namespace {

// A long run of characters with no spaces, used where a text must break inside a single word.
const QString donationAddress = QStringLiteral(
    "https://www.paypal.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=8XQJ3KZ5LWRTN");

struct Case {
    const char *what;
    bool sheet;
    QString title;
    QString message;
    QString cancel;
    QStringList others;
};

// How a text breaks into lines at a width when nothing may be cut: between words, and inside a
// word only where the word alone is wider than the line.
struct Lines {
    // height is the summed line height, widest the widest natural line width, and count the number
    // of lines.
    qreal height = 0;
    qreal widest = 0;
    int count = 0;
};

// Wraps at spaces, and inside a word only when the word alone exceeds the width. Lines are created
// until createLine returns an invalid line, which means the text is used up. A word twice the
// width thus takes at least two lines, each no wider than the width.
Lines linesOf(const QString &text, const QFont &font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    Lines lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.height += line.height();
        // naturalTextWidth is the width the line's glyphs take. A value above the box width means
        // text would run past the box.
        lines.widest = std::max(lines.widest, line.naturalTextWidth());
        ++lines.count;
    }
    layout.endLayout();
    return lines;
}

class DialogTextFitTest : public ::testing::TestWithParam<QSize> {
protected:
    void SetUp() override
    {
        DialogHook::instance().clear();
        window.resize(GetParam());
        window.show();
    }
    void TearDown() override
    {
        while (DialogHook::instance().openCount() > 0)
            DialogHook::instance().pressButton(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows one case and returns its overlay, or null if none was created. Both dialog kinds get a
    // null delegate.
    DialogOverlay *show(const Case &c)
    {
        if (c.sheet) {
            QStringList others = c.others;
            // For a sheet the first "other" becomes the destructive button. For example,
            // {"Download", long, long} gives destructive "Download" and two others, and an empty
            // list gives no destructive button.
            const QString destructive = others.isEmpty() ? QString() : others.takeFirst();
            ActionSheet::showInView(std::make_unique<ActionSheet>(c.title, nullptr, c.cancel, destructive, others),
                                    &window);
        } else {
            AlertView::show(c.title, c.message, nullptr, c.cancel, c.others);
        }
        DialogOverlay *overlay = window.findChild<DialogOverlay *>();
        // The name lets the test find and delete this overlay after its dialog is closed.
        if (overlay)
            overlay->setObjectName(QStringLiteral("shown"));
        return overlay;
    }

    QWidget window;
};

const Case cases[] = {
    {"the donation page's alert", false, QStringLiteral("Cannot Open Page"),
     QStringLiteral("No web browser took the page %1.").arg(donationAddress), QStringLiteral("OK"), {}},
    {"two buttons too long to stand side by side", false, QStringLiteral("Acknowledgement"),
     QStringLiteral("The skin changes when the application starts again."), QStringLiteral("Cancel"),
     {QStringLiteral("Restart Melodrift Now and Apply the Skin")}},
    {"a button title longer than any line", false, QStringLiteral("Developer Info"), QString(),
     QStringLiteral("Cancel"),
     {QStringLiteral("Follow @a_developer_handle_so_long_that_no_dialog_could_ever_show_it_on_one_line")}},
    {"a long title", false,
     QStringLiteral("Could not find the album you asked for in the catalogue or in any of the sites it knows"),
     QStringLiteral("Try again later."), QStringLiteral("Ok"), {}},
    {"a sheet with a long song and long choices", true,
     QStringLiteral("A Song Whose Title Goes On And On Through Several Lines - An Artist Named At Length %1")
         .arg(donationAddress),
     QString(), QStringLiteral("Cancel"),
     {QStringLiteral("Download"), QStringLiteral("Preview this song before downloading it into the music folder"),
      donationAddress}},
};

} // namespace

TEST_P(DialogTextFitTest, EveryTextOfADialogIsShownWholeInsideItsPanel)
{
    // The window rectangle in its own coordinates, against which the panel is checked.
    const QRectF windowArea(QPointF(0, 0), QSizeF(GetParam()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DialogOverlay *overlay = show(c);
        ASSERT_NE(overlay, nullptr);
        const QRectF panel = overlay->panel();
        EXPECT_TRUE(windowArea.contains(panel)) << "the panel stays inside the window";

        QStringList shown;
        for (const DialogOverlay::Text &text : overlay->texts()) {
            SCOPED_TRACE(text.text.toStdString());
            shown.append(text.text);
            ASSERT_GT(text.box.width(), 0);
            // Half a pixel of slack on each side absorbs rounding in fractional geometry.
            EXPECT_TRUE(panel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.box)) << "drawn inside the panel";
            // Re-wraps the text at the box's own width; the box must be wide and tall enough for
            // that wrap.
            const Lines lines = linesOf(text.text, text.font, text.box.width());
            EXPECT_LE(lines.widest, text.box.width() + 0.5) << "no line runs past the box";
            EXPECT_LE(lines.height, text.box.height() + 0.5) << "the box holds every line";
        }
        QStringList expected;
        // Title then message, each only when non-empty.
        for (const QString &text : {c.title, c.message})
            if (!text.isEmpty())
                expected.append(text);
        QStringList buttons = c.others;
        if (!c.cancel.isEmpty())
            c.sheet ? buttons.append(c.cancel) : buttons.prepend(c.cancel);
        EXPECT_EQ(shown, expected + buttons) << "every text whole, none shortened";

        for (const DialogOverlay::Button &button : overlay->buttons()) {
            EXPECT_TRUE(panel.adjusted(-0.5, -0.5, 0.5, 0.5).contains(button.rect)) << button.title.toStdString();
            for (const DialogOverlay::Button &other : overlay->buttons()) {
                if (&other != &button) {
                    // Shrinking each rectangle by half a pixel lets neighbours share an edge
                    // without counting as overlap.
                    EXPECT_FALSE(button.rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(other.rect));
                }
            }
        }
        DialogHook::instance().pressButton(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deletes the overlay left after closing by the name set in show; when it is already gone,
        // findChild returns null and delete does nothing.
        delete window.findChild<DialogOverlay *>(QStringLiteral("shown"));
    }
}

TEST_P(DialogTextFitTest, AnAlertGrowsWithItsTextAsFarAsTheWindowAllows)
{
    // cases[0] is the alert whose message holds the long unbroken run.
    DialogOverlay *longer = show(cases[0]);
    ASSERT_NE(longer, nullptr);
    const qreal longWidth = longer->panel().width();
    DialogHook::instance().pressButton(0);
    // Deleting the first overlay before the next show ensures findChild returns the new one.
    delete longer;
    DialogOverlay *shorter = show({"short", false, QStringLiteral("Done"), QStringLiteral("Saved."),
                                   QStringLiteral("OK"), {}});
    ASSERT_NE(shorter, nullptr);
    // A short alert is 270 wide whatever the window size.
    EXPECT_EQ(shorter->panel().width(), 270) << "a short alert keeps the phone's width";
    // A long alert leaves at least 16 of the window's width free.
    EXPECT_LE(longWidth, GetParam().width() - 16);
    // Growth past 370 is required only on windows wider than 320; at 320 the 16 margin already
    // limits the width to 304.
    if (GetParam().width() > 320) {
        EXPECT_GT(longWidth, 270 + 100) << "a long message takes the room a larger window has";
    }
}

// The name generator turns each size into a test name such as "768x1024".
INSTANTIATE_TEST_SUITE_P(PhonePadAndWideWindow, DialogTextFitTest,
                         ::testing::Values(QSize(320, 568), QSize(768, 1024), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize> &size) {
                             return QStringLiteral("%1x%2").arg(size.param.width()).arg(size.param.height()).toStdString();
                         });
