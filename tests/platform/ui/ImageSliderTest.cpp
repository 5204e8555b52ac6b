/*
 * Tests ui::ImageSlider with a fake HTTP server and an image loader owned by the test. Loaded
 * slides replace the placeholder while failed ones keep it. Automatic sliding wraps around, keys
 * and clicks report the current slide, and an empty slider ignores input. The png helper encodes a
 * solid 6x3 picture for the server to return.
 */
#include "ui/ImageSlider.h"

#include "net/ImageLoader.h"
#include "support/OwnImageLoader.h"
#include "support/FakeHttpServer.h"
#include "support/Wait.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

namespace {

// Saves the image into bytes through a QBuffer so the fake server can send it as a PNG body.
QByteArray png(const QColor &color)
{
    QImage image(6, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Only the name of this placeholder is compared, never its pixels.
const ui::Image placeholder(QImage(4, 4, QImage::Format_RGB32), "placeholder.png");

} // namespace

TEST(ImageSliderTest, PicturesReplaceThePlaceholderAndAFailedOneKeepsIt)
{
    FakeHttpServer server;
    // "/a.png" returns a real image. "/gone.png" returns a 404 with a text body, so its load must
    // fail.
    server.route("/a.png", FakeResponse::text(png(Qt::green), "image/png"));
    server.route("/gone.png", FakeResponse::text("gone", "text/plain", 404));
    testsupport::OwnImageLoader images;
    ui::ImageSlider slider(images.loader);
    slider.setPlaceholderImage(placeholder);
    // Slide 0 fails and slide 1 loads. Both addresses carry the same query so the later direct
    // load matches slide 0's address exactly.
    slider.setSlides({server.url("/gone.png?slider"), server.url("/a.png?slider")});
    // Before its load finishes, slide 1 shows the placeholder.
    EXPECT_EQ(slider.displayedImage(1).name(), "placeholder.png");
    ASSERT_TRUE(waitUntil([&] { return slider.isSlideLoaded(1); }));
    EXPECT_EQ(slider.displayedImage(1).image().pixelColor(0, 0), QColor(Qt::green));

    // Loads of one address share one transfer: once this one has failed, the slider's has too.
    bool failed = false;
    QObject target;
    // Per the comment above, this load shares slide 0's transfer. Once its error callback runs,
    // slide 0's failure has been handled too, and the checks below do not race it.
    images.loader.load(server.url("/gone.png?slider"), &target, [](const QImage &) {},
                       [&](const net::Error &) { failed = true; });
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_FALSE(slider.isSlideLoaded(0));
    EXPECT_EQ(slider.displayedImage(0).name(), "placeholder.png");
}

TEST(ImageSliderTest, SlidesOnByItselfWrapsAroundAndReportsTheSlideShown)
{
    testsupport::OwnImageLoader images;
    ui::ImageSlider slider(images.loader);
    slider.resize(330, 140);
    // No server is set up for these addresses. This test checks only which index is current.
    slider.setSlides({QUrl("http://127.0.0.1:1/a"), QUrl("http://127.0.0.1:1/b"), QUrl("http://127.0.0.1:1/c")});
    // With a 20 ms interval the index reaches 2, then 0, so it wraps from the last slide to the
    // first.
    slider.setSlideIntervalMs(20);
    slider.setAutoSliding(true);
    ASSERT_TRUE(waitUntil([&] { return slider.currentIndex() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return slider.currentIndex() == 0; }));
    // Stopping automatic sliding leaves only the keys to move the index.
    slider.setAutoSliding(false);

    QSignalSpy taps(&slider, &ui::ImageSlider::didTapSlide);
    // Left from 0 wraps to 2. The two Rights then go 2 to 0 to 1.
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_EQ(slider.currentIndex(), 2);
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.currentIndex(), 1);
    // Return and a click in the slide both report the current slide, 1.
    QTest::keyClick(&slider, Qt::Key_Return);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(100, 70));
    ASSERT_EQ(taps.size(), 2);
    EXPECT_EQ(taps[0][0].toInt(), 1);
    EXPECT_EQ(taps[1][0].toInt(), 1);
}

TEST(ImageSliderTest, WithoutSlidesNothingIsReportedOrSlid)
{
    testsupport::OwnImageLoader images;
    ui::ImageSlider slider(images.loader);
    slider.resize(330, 140);
    // With no slides, turning sliding on, clicking and pressing Right report nothing and leave the
    // index at 0.
    slider.setAutoSliding(true);
    QSignalSpy taps(&slider, &ui::ImageSlider::didTapSlide);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(100, 70));
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_TRUE(taps.isEmpty());
    EXPECT_EQ(slider.currentIndex(), 0);
    EXPECT_EQ(slider.numberOfSlides(), 0);
}
