#include "catalogue/FPActivityView.h"

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace {

const QColor leftCap(255, 0, 0);
const QColor middle(0, 255, 0);
const QColor rightCap(0, 0, 255);

// One cap column each side of a middle column that gets stretched; at scale 2 every column and
// row is two pixels.
ui::Image threeColumnBar(int scale = 1)
{
    QImage image(3 * scale, scale, QImage::Format_ARGB32);
    const QColor columns[] = {leftCap, middle, rightCap};
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(x, y, columns[x / scale]);
    }
    image.setDevicePixelRatio(scale);
    return ui::Image(image, QStringLiteral("download-bar"));
}

// Where the image stood and which phase the bar was in the moment entering ended. Read inside that
// hand-over itself: by the time a wait loop looks, a busy machine may already have run the first
// frame of the slide that follows.
struct HandOver {
    FPActivityView::Phase phase = FPActivityView::Phase::Stopped;
    QRectF imageRect;
};

class FPActivityViewTest : public ::testing::Test {
protected:
    QWidget screen;
    FPActivityView *bar = new FPActivityView(QRect(0, 50, 320, 4), threeColumnBar(), QMargins(1, 0, 1, 0), &screen);

    // Starts the bar and records the hand-over from entering to sliding into `handOver`.
    void startWatchingTheHandOver(std::optional<HandOver> &handOver)
    {
        bar->start();
        const QList<QVariantAnimation *> running = runningEnteringAnimations();
        ASSERT_EQ(running.size(), 1);
        // Connected after the bar's own handler, so it sees the state that handler left behind.
        QObject::connect(running.first(), &QAbstractAnimation::finished, running.first(), [this, &handOver] {
            handOver = HandOver{bar->phase(), bar->activityImageRect()};
        });
    }

    QList<QVariantAnimation *> runningEnteringAnimations() const
    {
        QList<QVariantAnimation *> running;
        for (QVariantAnimation *animation : bar->findChildren<QVariantAnimation *>(Qt::FindDirectChildrenOnly)) {
            if (animation->state() == QAbstractAnimation::Running)
                running.append(animation);
        }
        return running;
    }

    // Waits until the image stands at x, noting how far left and right it went meanwhile.
    bool reaches(qreal x, qreal &leftmost, qreal &rightmost) const
    {
        return testsupport::waitUntil([&] {
            leftmost = qMin(leftmost, bar->activityImageRect().x());
            rightmost = qMax(rightmost, bar->activityImageRect().x());
            return qAbs(bar->activityImageRect().x() - x) <= 1.0;
        }, 4000);
    }

    QImage drawn() const
    {
        QImage image(bar->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
};

} // namespace

TEST_F(FPActivityViewTest, InitialisationKeepsTheFrameAndHidesTheImage)
{
    EXPECT_EQ(bar->geometry(), QRect(0, 50, 320, 4));
    EXPECT_EQ(bar->activityImageFrame(), QRect(106, 0, 106, 4));
    EXPECT_FALSE(bar->isActivityImageShown());
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Stopped);
    EXPECT_EQ(bar->activityBar().name(), "download-bar");
    EXPECT_EQ(bar->capInsets(), QMargins(1, 0, 1, 0));
}

TEST_F(FPActivityViewTest, ImageIsAWholeThirdOfTheWidth)
{
    const struct {
        int width;
        int third;
    } cases[] = {{320, 106}, {768, 256}, {2, 0}, {0, 0}};
    for (const auto &c : cases) {
        const FPActivityView view(QRect(0, 0, c.width, 7), threeColumnBar(), QMargins(1, 0, 1, 0));
        EXPECT_EQ(view.activityImageFrame(), QRect(c.third, 0, c.third, 7)) << c.width;
    }
}

TEST_F(FPActivityViewTest, StartEntersTheRightThirdThenSlidesBetweenTheOuterThirds)
{
    std::optional<HandOver> handOver;
    startWatchingTheHandOver(handOver);
    EXPECT_TRUE(bar->isActivityImageShown());
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Entering);
    EXPECT_EQ(bar->activityImageRect(), QRectF(106, 0, 106, 4));

    ASSERT_TRUE(testsupport::waitUntil([&] { return handOver.has_value(); }));
    EXPECT_EQ(handOver->phase, FPActivityView::Phase::Sliding);
    EXPECT_EQ(handOver->imageRect, QRectF(212, 0, 106, 4));
    EXPECT_EQ(bar->activityImageFrame(), QRect(106, 0, 106, 4));

    qreal leftmost = 320;
    qreal rightmost = -1;
    // Left third, back to the right third, and left again: it keeps going without end.
    ASSERT_TRUE(reaches(0, leftmost, rightmost));
    ASSERT_TRUE(reaches(212, leftmost, rightmost));
    ASSERT_TRUE(reaches(0, leftmost, rightmost));
    EXPECT_GE(leftmost, 0.0);
    EXPECT_LE(rightmost, 212.0);
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Sliding);
}

TEST_F(FPActivityViewTest, StopWhileSlidingEmptiesTheBarAndStartBeginsInTheMiddleAgain)
{
    bar->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->phase() == FPActivityView::Phase::Sliding; }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->activityImageRect().x() < 150; }));

    bar->stop();
    EXPECT_FALSE(bar->isActivityImageShown());
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Stopped);
    const qreal stoppedAt = bar->activityImageRect().x();
    ASSERT_FALSE(testsupport::waitUntil([&] { return bar->activityImageRect().x() != stoppedAt; }, 300));

    bar->start();
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Entering);
    EXPECT_EQ(bar->activityImageRect(), QRectF(106, 0, 106, 4));
}

TEST_F(FPActivityViewTest, StartWhileRunningRestartsFromTheMiddle)
{
    bar->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return bar->activityImageRect().x() > 160; }));
    std::optional<HandOver> handOver;
    startWatchingTheHandOver(handOver);
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Entering);
    EXPECT_EQ(bar->activityImageRect(), QRectF(106, 0, 106, 4));
    ASSERT_TRUE(testsupport::waitUntil([&] { return handOver.has_value(); }));
    EXPECT_EQ(handOver->phase, FPActivityView::Phase::Sliding);
    EXPECT_EQ(handOver->imageRect, QRectF(212, 0, 106, 4));
}

TEST_F(FPActivityViewTest, DrawsTheStretchedImageOnlyWhereItStands)
{
    EXPECT_EQ(drawn().pixelColor(160, 2).alpha(), 0) << "nothing is drawn before start";

    bar->start();
    const QImage image = drawn();
    EXPECT_EQ(image.pixelColor(106, 2), leftCap);
    EXPECT_EQ(image.pixelColor(107, 2), middle);
    EXPECT_EQ(image.pixelColor(160, 2), middle);
    EXPECT_EQ(image.pixelColor(210, 2), middle);
    EXPECT_EQ(image.pixelColor(211, 2), rightCap);
    EXPECT_EQ(image.pixelColor(105, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(212, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(10, 0).alpha(), 0);

    bar->stop();
    const QImage empty = drawn();
    for (int x : {0, 106, 160, 211, 319})
        EXPECT_EQ(empty.pixelColor(x, 2).alpha(), 0) << x;
}

TEST_F(FPActivityViewTest, DoubleScaleArtworkKeepsCapsOfOnePoint)
{
    FPActivityView sharp(QRect(0, 0, 30, 4), threeColumnBar(2), QMargins(1, 0, 1, 0), &screen);
    sharp.start();
    QImage image(sharp.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    sharp.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(10, 1), leftCap);
    EXPECT_EQ(image.pixelColor(11, 1), middle);
    EXPECT_EQ(image.pixelColor(18, 1), middle);
    EXPECT_EQ(image.pixelColor(19, 1), rightCap);
    EXPECT_EQ(image.pixelColor(20, 1).alpha(), 0);
}

// The search screens make their bars at the phone's width and widen them with the window.
TEST_F(FPActivityViewTest, AWidenedBarSlidesAThirdOfItsNewWidthAcrossAllOfIt)
{
    bar->setGeometry(0, 50, 1280, 4);
    EXPECT_EQ(bar->activityImageFrame(), QRect(426, 0, 426, 4));
    std::optional<HandOver> handOver;
    startWatchingTheHandOver(handOver);
    EXPECT_EQ(bar->activityImageRect(), QRectF(426, 0, 426, 4));
    ASSERT_TRUE(testsupport::waitUntil([&] { return handOver.has_value(); }));
    EXPECT_EQ(handOver->imageRect, QRectF(852, 0, 426, 4));

    qreal leftmost = 1280;
    qreal rightmost = -1;
    ASSERT_TRUE(reaches(0, leftmost, rightmost));
    ASSERT_TRUE(reaches(852, leftmost, rightmost));
    EXPECT_GE(leftmost, 0.0);
    EXPECT_LE(rightmost, 852.0);
    const QImage image = drawn();
    const int left = qRound(bar->activityImageRect().x());
    EXPECT_EQ(image.pixelColor(left + 200, 2), middle) << "drawn where it stands, as wide as a third";

    // Narrowed while it slides: it goes on between the thirds of the new width.
    bar->setGeometry(0, 50, 768, 4);
    EXPECT_EQ(bar->activityImageFrame(), QRect(256, 0, 256, 4));
    EXPECT_EQ(bar->phase(), FPActivityView::Phase::Sliding);
    leftmost = 768;
    rightmost = -1;
    ASSERT_TRUE(reaches(0, leftmost, rightmost));
    ASSERT_TRUE(reaches(512, leftmost, rightmost));
    EXPECT_GE(leftmost, 0.0);
    EXPECT_LE(rightmost, 512.0);

    // A new start begins in the middle third of the width the bar has then.
    bar->stop();
    bar->setGeometry(0, 50, 320, 4);
    bar->start();
    EXPECT_EQ(bar->activityImageRect(), QRectF(106, 0, 106, 4));
}
