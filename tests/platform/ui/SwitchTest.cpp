/*
 * Tests for the switch: its fixed 51 by 31 size, flipping by tap with a valueChanged signal per
 * tap but none from setOn, and drawing the on tint only while on.
 */
#include "ControlsTestSupport.h"

#include "ui/Switch.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(Switch, HasThePhonesSizeWhateverFrameItIsGiven)
{
    ui::Switch control;
    // Even a zero size is not kept; the switch stays 51 by 31.
    control.resize(0, 0);
    EXPECT_EQ(control.size(), QSize(51, 31));
}

TEST(Switch, ATapFlipsItAndSendsTheNewValue)
{
    ui::Switch control;
    QSignalSpy changes(&control, &ui::Switch::valueChanged);
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_TRUE(control.isOn());
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_FALSE(control.isOn());
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), false);

    // setOn changes the state without sending valueChanged, so the count stays at the two taps.
    control.setOn(true);
    EXPECT_TRUE(control.isOn());
    EXPECT_EQ(changes.count(), 2) << "setting it in code sends nothing";
}

TEST(Switch, DrawsTheOnTintOnlyWhileOn)
{
    ui::Switch control;
    control.setOnTintColor(QColor(200, 40, 40));
    const QRect trackLeft(4, 12, 6, 6);
    // While off, the left of the track is not drawn in the on tint.
    EXPECT_FALSE(controls::areaHasColor(controls::render(control), trackLeft, QColor(200, 40, 40)));
    control.setOn(true);
    const QImage on = controls::render(control);
    EXPECT_TRUE(controls::areaHasColor(on, trackLeft, QColor(200, 40, 40), 10));
    // x = 37 of 51 is on the right, where the white knob sits once on.
    EXPECT_EQ(on.pixelColor(37, 15), QColor(Qt::white)) << "the knob sits at the right";
}
