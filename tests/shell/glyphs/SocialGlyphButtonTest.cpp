/*
 * Tests makeSocialGlyphButton, which builds a square custom ui::Button at a given point. Its
 * normal background is renderSocialGlyph in the given colour and its highlighted background is the
 * same glyph in black. The tests check the image pixel counts against the device pixel ratio,
 * rerunning themselves in a child process with QT_SCALE_FACTOR=2. They also check the highlight
 * while pressed, that a tap counts only on a release inside the button, and that the action stops
 * once its target object is destroyed.
 */
#include "shell/SocialGlyphButton.h"
#include "shell/SocialGlyphRenderer.h"
#include "ui/Button.h"
#include "ui/Image.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor grey(90, 90, 100);

// Glyph 2 at grid (100, 256) lies in the disc, left of the letter.
QPoint inDisc(int pixels)
{
    // Maps grid 0..512 onto pixels 1..size-1, truncating. For 50 pixels this gives x = 1 +
    // 100·49/512 ≈ 10.57, so 10, and y = 1 + 256·49/512 = 25.5, so 25. For 100 pixels it gives
    // (20, 50).
    return {static_cast<int>(1 + 100.0 * (pixels - 1) / 512), static_cast<int>(1 + 256.0 * (pixels - 1) / 512)};
}

struct Taps {
    int count = 0;
};

std::unique_ptr<ui::Button> makeButton(QObject *target, Taps &taps, double size = 50)
{
    // The lambda captures taps by reference, so taps must outlive every click; target bounds the
    // life of the action, as TheActionEndsWithItsTarget checks.
    return makeSocialGlyphButton(2, 10, 20, size, target, [&taps] { ++taps.count; }, grey, 0);
}

TEST(SocialGlyphButton, IsASquareCustomButtonAtThePointGiven)
{
    QObject target;
    Taps taps;
    const auto button = makeButton(&target, taps, 44);
    EXPECT_EQ(button->buttonType(), ui::Button::Type::Custom);
    EXPECT_EQ(button->geometry(), QRect(10, 20, 44, 44));
    EXPECT_EQ(button->parent(), nullptr);
}

TEST(SocialGlyphButton, CarriesTheGlyphInItsColourAndInBlackWhenHighlighted)
{
    QObject target;
    Taps taps;
    const auto button = makeButton(&target, taps);
    const QImage normal = button->backgroundImage(ui::ControlState::Normal).image();
    const QImage highlighted = button->backgroundImage(ui::ControlState::Highlighted).image();
    EXPECT_EQ(normal, renderSocialGlyph(2, 50, grey, 0));
    EXPECT_EQ(highlighted, renderSocialGlyph(2, 50, Qt::black, 0));
    EXPECT_EQ(normal.pixelColor(inDisc(normal.width())), grey);
    EXPECT_EQ(highlighted.pixelColor(inDisc(highlighted.width())), QColor(Qt::black));
}

// Run with QT_SCALE_FACTOR=2 by the test below; at the ordinary scale it checks scale 1.
TEST(SocialGlyphButton, ImagesHaveOnePixelPerPointOrTwoOnAScaleTwoScreen)
{
    QObject target;
    Taps taps;
    const auto button = makeButton(&target, taps);
    // At scale 2 a 50-point button carries 100-pixel images, yet each image still reports scale
    // 1.0 while the button stays 50 points.
    const int pixels = qGuiApp->devicePixelRatio() == 2.0 ? 100 : 50;
    for (const auto state : {ui::ControlState::Normal, ui::ControlState::Highlighted}) {
        const ui::Image image = button->backgroundImage(state);
        EXPECT_EQ(image.image().size(), QSize(pixels, pixels));
        EXPECT_EQ(image.scale(), 1.0);
    }
    EXPECT_EQ(button->size(), QSize(50, 50));
}

TEST(SocialGlyphButton, OnAScaleTwoScreenCarriesTwiceThePixels)
{
    if (qGuiApp->devicePixelRatio() == 2.0)
        GTEST_SKIP() << "already at scale 2";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "2");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this test binary on the offscreen platform, filtered to the two scale-dependent
    // tests; merging the channels puts gtest's whole report into one readable stream.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=SocialGlyphButton.ImagesHaveOnePixelPerPointOrTwoOnAScaleTwoScreen:"
                 "SocialGlyphRenderer.FollowsTheMainScreenScale"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 would also follow if the filter matched nothing, so the passed count
    // confirms both tests really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}

TEST(SocialGlyphButton, ShowsTheBlackGlyphWhileTouchedAndActsOnReleaseInside)
{
    QObject target;
    Taps taps;
    const auto button = makeButton(&target, taps);
    const QPoint centre = button->rect().center();
    const QPoint drawnInDisc = inDisc(50);

    EXPECT_EQ(button->grab().toImage().pixelColor(drawnInDisc), grey);
    QTest::mousePress(button.get(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(button->state(), ui::ControlState::Highlighted);
    EXPECT_EQ(button->grab().toImage().pixelColor(drawnInDisc), QColor(Qt::black));
    EXPECT_EQ(taps.count, 0);
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(taps.count, 1);
    EXPECT_EQ(button->state(), ui::ControlState::Normal);

    // A touch that ends outside does nothing.
    QTest::mousePress(button.get(), Qt::LeftButton, {}, centre);
    // (200, 200) lies outside the 50-point button, so this release adds no tap.
    QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(taps.count, 1);
}

TEST(SocialGlyphButton, TheActionEndsWithItsTarget)
{
    auto target = std::make_unique<QObject>();
    Taps taps;
    const auto button = makeButton(target.get(), taps);
    button->click();
    EXPECT_EQ(taps.count, 1);
    // Once the target is destroyed, the next click no longer runs the action, so the count stays
    // at 1.
    target.reset();
    button->click();
    EXPECT_EQ(taps.count, 1);
}

} // namespace
