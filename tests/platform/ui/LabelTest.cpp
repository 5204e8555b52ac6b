/*
 * Checks a text label's sizing, wrapping and drawing against Qt font metrics and rendered pixels.
 * sizeToFit shrinks or grows the label around its text while keeping its position. A line limit
 * decides how many lines are shown and whether the last one is cut with an ellipsis. The text
 * colour must appear only where the alignment places the text. Rendering and colour lookup go
 * through the shared controls helpers.
 */
#include "ControlsTestSupport.h"

#include "ui/Font.h"
#include "ui/Label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using ui::Label;

TEST(Label, SizeToFitFitsOneLineOfText)
{
    Label label;
    label.move(10, 27);
    label.setFont(ui::Font::systemFont(15));
    label.setText(QStringLiteral("Featured"));
    label.sizeToFit();
    const QFontMetrics metrics(label.font());
    EXPECT_EQ(label.pos(), QPoint(10, 27));
    // The tolerance of 1 allows for fractional advances being rounded to whole pixels.
    EXPECT_NEAR(label.width(), metrics.horizontalAdvance(QStringLiteral("Featured")), 1);
    EXPECT_NEAR(label.height(), metrics.height(), 1);

    // Empty text must collapse the label to zero size, not to the height of one empty line.
    label.setText(QString());
    label.sizeToFit();
    EXPECT_EQ(label.size(), QSize(0, 0));
}

TEST(Label, WrapsUpToItsNumberOfLines)
{
    const QString text = QStringLiteral("Turned on, this setting will tag and store files downloaded with the track");
    struct Case {
        int lines;
        int expectedLines;
        bool elided;
    };
    // Each case gives the line limit, the expected count and whether the last line is elided; 0
    // means no limit, and -1 stands for "more than two lines".
    const Case cases[] = {{1, 1, true}, {2, 2, true}, {0, -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        Label label(text);
        label.setNumberOfLines(c.lines);
        // 400 points of height is far more than the text needs, so only the limit and the
        // 150-point width decide the wrapping.
        label.resize(150, 400);
        const QStringList lines = label.displayedLines();
        if (c.expectedLines > 0) {
            EXPECT_EQ(lines.size(), c.expectedLines);
        } else {
            EXPECT_GT(lines.size(), 2);
        }
        // U+2026 is the ellipsis character that marks cut text.
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.elided);
        for (const QString &line : lines)
            EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(line), 150);
    }
}

TEST(Label, AMultiLineLabelFitsItsHeightToItsWidth)
{
    Label label(QStringLiteral("one two three four five six seven eight nine ten"));
    label.setNumberOfLines(0);
    // The 10-point height is below one line, so sizeToFit must grow the height rather than keep
    // it.
    label.resize(80, 10);
    label.sizeToFit();
    const QFontMetrics metrics(label.font());
    EXPECT_LE(label.width(), 80);
    // Ten words in at most 80 points need at least three lines; the -1 absorbs rounding.
    EXPECT_GE(label.height(), 3 * metrics.height() - 1);
}

TEST(Label, DrawsItsTextInItsColourAndAlignment)
{
    struct Case {
        Qt::Alignment alignment;
        QRect inked;
        QRect blank;
    };
    // inked is where red text must appear for that alignment, and blank is the far side, where
    // none may appear.
    const Case cases[] = {
        {Qt::AlignLeft, QRect(0, 0, 40, 30), QRect(200, 0, 100, 30)},
        {Qt::AlignRight, QRect(260, 0, 60, 30), QRect(0, 0, 100, 30)},
        {Qt::AlignHCenter, QRect(130, 0, 60, 30), QRect(0, 0, 60, 30)},
    };
    for (const Case &c : cases) {
        Label label(QStringLiteral("Special Thanks:"));
        label.setTextColor(QColor(200, 0, 0));
        label.setBackgroundColor(Qt::white);
        label.setTextAlignment(c.alignment);
        label.resize(320, 30);
        const QImage image = controls::render(label);
        EXPECT_TRUE(controls::areaHasColor(image, c.inked, QColor(200, 0, 0)));
        EXPECT_FALSE(controls::areaHasColor(image, c.blank, QColor(200, 0, 0), 200));
    }
}
