/*
 * Tests for the segmented control: selection by tap, by code and by the arrow keys, editing
 * titles, title colours per control state, and the tint fill of the selected segment. Taps and
 * drawing are checked on fixed sizes so each point falls in a known segment, and a signal spy
 * counts which changes send valueChanged.
 */
#include "ControlsTestSupport.h"

#include "ui/SegmentedControl.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ui::ControlState;
using ui::SegmentedControl;

TEST(SegmentedControl, ATapOnAnotherSegmentSelectsItAndSendsTheIndex)
{
    SegmentedControl control({QStringLiteral("Featured"), QStringLiteral("Top Charts")});
    // With two segments over 200 pixels, segment 0 covers x below 100 and segment 1 the rest, so x
    // = 150 lands in segment 1.
    control.resize(200, 29);
    control.setSelectedSegmentIndex(0);
    // The spy is made after the first selection so the setup does not count.
    QSignalSpy changes(&control, &SegmentedControl::valueChanged);

    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(150, 14));
    EXPECT_EQ(control.selectedSegmentIndex(), 1);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(150, 14));
    // The second tap hits the segment already selected, so the count stays 1.
    ASSERT_EQ(changes.count(), 1) << "the selected segment again sends nothing";
    EXPECT_EQ(changes.at(0).at(0).toInt(), 1);

    control.setSelectedSegmentIndex(0);
    EXPECT_EQ(changes.count(), 1) << "selecting in code sends nothing";
    // Unlike the container, the control takes an out-of-range index and clears the selection to
    // -1.
    control.setSelectedSegmentIndex(7);
    EXPECT_EQ(control.selectedSegmentIndex(), -1);
}

TEST(SegmentedControl, TitlesCanBeChangedAndInserted)
{
    SegmentedControl control;
    control.insertSegment(QStringLiteral("Album Search"), 0);
    // Inserting at 0 pushes "Album Search" to index 1, giving Title, Album Search.
    control.insertSegment(QStringLiteral("Title"), 0);
    EXPECT_EQ(control.numberOfSegments(), 2);
    EXPECT_EQ(control.titleForSegment(0), QStringLiteral("Title"));
    control.setTitle(QStringLiteral("Songs"), 0);
    EXPECT_EQ(control.titleForSegment(0), QStringLiteral("Songs"));
    // A title for a missing segment is dropped, and reading one back gives an empty string.
    control.setTitle(QStringLiteral("ignored"), 5);
    EXPECT_EQ(control.titleForSegment(5), QString());
}

TEST(SegmentedControl, TitleColoursFollowStateAttributes)
{
    const QColor tint(10, 150, 90);
    struct Case {
        const char *name;
        QColor normalSet;
        QColor selectedSet;
        QColor normal;
        QColor selected;
    };
    // An invalid QColor in a case means that state's attribute is left unset; stock colours are
    // the tint for normal and white for selected.
    const Case cases[] = {
        {"stock", {}, {}, tint, Qt::white},
        {"white for both", Qt::white, Qt::white, Qt::white, Qt::white},
        {"selected falls back to normal", Qt::black, {}, Qt::black, Qt::black},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SegmentedControl control({QStringLiteral("A"), QStringLiteral("B")});
        control.setTintColor(tint);
        // Only valid colours are applied, so the stock case calls neither setter.
        if (c.normalSet.isValid())
            control.setTitleTextAttributes({c.normalSet}, ControlState::Normal);
        if (c.selectedSet.isValid())
            control.setTitleTextAttributes({c.selectedSet}, ControlState::Selected);
        EXPECT_EQ(control.titleColor(ControlState::Normal), c.normal);
        EXPECT_EQ(control.titleColor(ControlState::Selected), c.selected);
    }
}

TEST(SegmentedControl, FillsTheSelectedSegmentWithTheTint)
{
    SegmentedControl control({QStringLiteral("Featured"), QStringLiteral("Top Charts")});
    control.resize(200, 29);
    control.setTintColor(QColor(200, 0, 120));
    control.setSelectedSegmentIndex(1);
    const QImage image = controls::render(control);
    // x = 110 lies in segment 1, which is selected and filled with the tint; x = 50 lies in the
    // unselected segment 0.
    EXPECT_EQ(image.pixelColor(110, 4), QColor(200, 0, 120));
    EXPECT_NE(image.pixelColor(50, 4), QColor(200, 0, 120));
    // The selected segment's title is expected in white over the tint.
    EXPECT_TRUE(controls::areaHasColor(image, control.segmentRect(1), Qt::white));
}

TEST(SegmentedControl, LeftAndRightMoveTheSelectionWithinTheSegments)
{
    SegmentedControl control({QStringLiteral("Top Songs"), QStringLiteral("Top Albums"), QStringLiteral("Third")});
    control.resize(300, 29);
    control.setSelectedSegmentIndex(0);
    // The control must take the focus from Tab for the arrow keys to reach it.
    EXPECT_EQ(control.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    QSignalSpy changes(&control, &SegmentedControl::valueChanged);

    QTest::keyClick(&control, Qt::Key_Left);
    // Left at index 0 stays put and sends nothing.
    EXPECT_EQ(changes.count(), 0) << "nothing lies left of the first segment";
    QTest::keyClick(&control, Qt::Key_Right);
    QTest::keyClick(&control, Qt::Key_Right);
    // Three Right presses from 0 give 1, then 2, then stay at 2, so only two changes are sent and
    // the last carries 2.
    QTest::keyClick(&control, Qt::Key_Right);
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).toInt(), 2);
}
