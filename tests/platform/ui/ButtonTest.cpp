/*
 * Tests ui::Button and ui::Image through Qt's test tools. QTest mouse events drive the press and
 * release signals, which QSignalSpy counts. Values set for each state are read back through the
 * button's current-value accessors. Drawn output is checked by sampling pixels from a grab of the
 * widget. Two helpers build solid-colour images with a device pixel ratio and render a button.
 * Each test builds its own button, so no state carries from one test to the next.
 */
#include "ui/Button.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ui::Button;
using ui::ControlState;
using ui::Image;

namespace {

// Builds a named Image filled with one colour, with pixels as the bitmap size and scale as the
// device pixel ratio. For example, 40x40 pixels at scale 2 make a 20x20-point image, which the
// background test relies on.
Image solid(const QColor &color, QSize pixels, qreal scale, const QString &name)
{
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(color);
    image.setDevicePixelRatio(scale);
    return Image(image, name);
}

// Each call repaints the widget, so a sample taken after setDown shows the new state. Converting
// to RGB32 drops alpha, so sampled colours compare directly against opaque QColors.
QImage render(Button &button)
{
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(Button, TouchDownOnPressTouchUpInsideOnlyOnReleaseOverTheButton)
{
    struct Case {
        const char *name;
        QPoint releaseAt;
        int touchUps;
    };
    // The first case releases at the press point and the second far outside the 20x20 button. So
    // only the first may emit touchUpInside, and both must leave the state Normal.
    const Case cases[] = {
        {"release inside", QPoint(10, 10), 1},
        {"release outside", QPoint(200, 200), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh button and fresh spies for each case keep counts and the pressed state from
        // leaking into the next case.
        Button button;
        button.resize(20, 20);
        QSignalSpy downs(&button, &Button::touchDown);
        QSignalSpy ups(&button, &Button::touchUpInside);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(downs.count(), 1);
        EXPECT_EQ(ups.count(), 0);
        EXPECT_EQ(button.state(), ControlState::Highlighted);
        // The move comes before the release so the button sees the pointer leave it before the
        // button comes up, as in a real drag.
        QTest::mouseMove(&button, c.releaseAt);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, c.releaseAt);
        EXPECT_EQ(ups.count(), c.touchUps);
        EXPECT_EQ(button.state(), ControlState::Normal);
    }
}

TEST(Button, ADisabledButtonSendsNothing)
{
    Button button;
    button.resize(20, 20);
    button.setEnabled(false);
    QSignalSpy downs(&button, &Button::touchDown);
    QSignalSpy ups(&button, &Button::touchUpInside);
    // mouseClick sends both press and release. A disabled button must emit neither signal and
    // report Disabled.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(downs.count() + ups.count(), 0);
    EXPECT_EQ(button.state(), ControlState::Disabled);
}

TEST(Button, StateValuesFallBackToNormal)
{
    Button button;
    button.resize(40, 40);
    // Only Normal and Highlighted get backgrounds, and only the default and Selected get titles.
    // The cases below therefore check which state supplies a value the current state lacks.
    button.setBackgroundImage(solid(Qt::red, {4, 4}, 1, "paypal"), ControlState::Normal);
    button.setBackgroundImage(solid(Qt::blue, {4, 4}, 1, "paypalPressed"), ControlState::Highlighted);
    button.setTitle(QStringLiteral("Repeat"));
    button.setTitle(QStringLiteral("Repeat one"), ControlState::Selected);

    struct Case {
        const char *name;
        bool down;
        bool selected;
        bool enabled;
        QString background;
        QString title;
    };
    // "highlighted while selected" expects Highlighted's background but Selected's title, so each
    // property falls back on its own. "disabled" gets Normal's background and the default title.
    const Case cases[] = {
        {"normal", false, false, true, "paypal", "Repeat"},
        {"highlighted", true, false, true, "paypalPressed", "Repeat"},
        {"selected", false, true, true, "paypal", "Repeat one"},
        {"highlighted while selected", true, true, true, "paypalPressed", "Repeat one"},
        {"disabled", false, false, false, "paypal", "Repeat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case sets all three flags, so the previous case's flags never decide this one.
        button.setEnabled(c.enabled);
        button.setSelected(c.selected);
        button.setDown(c.down);
        EXPECT_EQ(button.currentBackgroundImage().name(), c.background);
        EXPECT_EQ(button.currentTitle(), c.title);
    }
    // The per-state getter for an image never set returns null. Only the current-value accessors
    // fall back to Normal.
    EXPECT_TRUE(button.image(ControlState::Highlighted).isNull());
    EXPECT_EQ(button.backgroundImage(ControlState::Normal).name(), QStringLiteral("paypal"));
}

TEST(Button, DrawsTheBackgroundOfTheStateOverItsWholeArea)
{
    Button button;
    button.resize(20, 20);
    button.setBackgroundImage(solid(QColor(0, 200, 0), {40, 40}, 2, "iconSlide"));
    button.setBackgroundImage(solid(QColor(0, 0, 200), {40, 40}, 2, "iconSlideDown"), ControlState::Highlighted);
    // 40 pixels at scale 2 give 20 points, exactly the button's size. The samples at (1,1) and
    // (18,18) therefore both land on the image.
    EXPECT_EQ(button.currentBackgroundImage().size(), QSizeF(20, 20)) << "a scale-2 image counts in points";
    EXPECT_EQ(render(button).pixelColor(1, 1), QColor(0, 200, 0));
    EXPECT_EQ(render(button).pixelColor(18, 18), QColor(0, 200, 0));
    button.setDown(true);
    EXPECT_EQ(render(button).pixelColor(10, 10), QColor(0, 0, 200));
}

TEST(Button, DarkensAnImageWithoutAHighlightedVariantWhilePressed)
{
    Button button;
    button.resize(20, 20);
    // No Highlighted image is set, so the pressed look must come from the Normal image. It must be
    // darkened by more than 40 lightness below the 250 grey.
    button.setImage(solid(QColor(250, 250, 250), {20, 20}, 1, "pause"));
    const QColor normal = render(button).pixelColor(10, 10);
    button.setDown(true);
    const QColor pressed = render(button).pixelColor(10, 10);
    EXPECT_EQ(normal, QColor(250, 250, 250));
    EXPECT_LT(pressed.lightness(), normal.lightness() - 40);
}

TEST(Button, ASystemButtonDrawsItsImageAndTitleInItsTint)
{
    // The image is black yet the centre must render white. The System type draws the image in the
    // tint colour, and its title colour follows the tint too.
    Button button(Button::Type::System);
    button.resize(25, 25);
    button.setImage(solid(QColor(0, 0, 0), {25, 25}, 1, "pause"));
    button.setTintColor(Qt::white);
    EXPECT_EQ(render(button).pixelColor(12, 12), QColor(Qt::white));
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));

    // A default-type button starts with a white title colour, and setTitleColor then overrides it.
    Button custom;
    EXPECT_EQ(custom.currentTitleColor(), QColor(Qt::white));
    custom.setTitleColor(QColor(216, 60, 60));
    EXPECT_EQ(custom.currentTitleColor(), QColor(216, 60, 60));
}

TEST(Image, AMissingResourceIsNullButKeepsItsName)
{
    // A missing resource yields a null Image that still reports the requested name. Bytes that are
    // not an image also give null.
    const Image image = Image::named(QStringLiteral("no-such-image.png"));
    EXPECT_TRUE(image.isNull());
    EXPECT_EQ(image.name(), QStringLiteral("no-such-image.png"));
    EXPECT_TRUE(Image::fromData(QByteArray("not an image")).isNull());
}
