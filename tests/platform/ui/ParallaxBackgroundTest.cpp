/*
 * Checks the parallax background installed on a scroll area. Pulling the content down moves the
 * rows by the full pull but the background only part of it. The background is held inside a
 * container, whose own offset is the pull times the factor. A limit caps the pull, and installing
 * again on the same area reuses one object. On a table the background takes a header as tall as
 * the window; a plain scroll view gets none. The object has to be gone while the area is still
 * whole.
 */
#include "support/Wait.h"

#include "ui/ParallaxBackground.h"
#include "ui/ScrollView.h"
#include "ui/TableDataSource.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewFrame.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using ui::ParallaxBackground;

struct Rows : ui::TableDataSource {
    // Sixty rows make the table taller than its 480 points, so it can scroll.
    int numberOfRowsInSection(ui::TableView &, int) override { return 60; }
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &, const ui::IndexPath &) override
    {
        return std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Default, QStringLiteral("Row"));
    }
};

// A song list's numbers: a 320-point background showing through a 210-point window, no limit,
// moving back by 0.55 of a pull.
class ParallaxBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        table.setDataSource(&rows);
        table.resize(320, 480);
        table.show();
        background = new QWidget;
        background->resize(320, 320);
        // The window height is 210, the pull limit is 0 and the factor is 0.55.
        parallax = ParallaxBackground::addBackgroundView(table, background, 210, 0, 0.55);
    }
    // Where the background is, in the table's coordinates.
    int backgroundTop() const { return parallax->parallaxContainer()->y() + background->y(); }
    // The rows start below a header as tall as the 210-point window.
    int rowsTop() const { return table.viewport()->y() + 210; }

    Rows rows;
    ui::TableView table;
    QWidget *background = nullptr;
    ParallaxBackground *parallax = nullptr;
};

TEST_F(ParallaxBackgroundTest, APullMovesTheBackgroundLessThanTheRows)
{
    ASSERT_NE(table.tableHeaderView(), nullptr);
    EXPECT_EQ(table.tableHeaderView()->height(), 210) << "the rows start below the window";
    // The container's bottom edge meets the first row.
    EXPECT_EQ(parallax->parallaxContainer()->geometry().bottom() + 1, rowsTop());
    const int rowsBefore = rowsTop();
    const int backgroundBefore = backgroundTop();

    parallax->pullTo(100, true);
    EXPECT_DOUBLE_EQ(parallax->contentOffset(), -100);
    // A pull of 100 gives 100 * 0.55 = 55 inside the container, so the background moves 100 - 55 =
    // 45 while the rows move 100.
    EXPECT_EQ(parallax->containerContentOffset(), 55);
    EXPECT_EQ(rowsTop() - rowsBefore, 100);
    EXPECT_EQ(backgroundTop() - backgroundBefore, 45);

    // Past the background's spare height (320 - 210) the background stays where it was.
    parallax->pullTo(150, true);
    EXPECT_EQ(parallax->containerContentOffset(), 55);
    // Pulling back to 0 puts the rows where they started.
    parallax->pullTo(0, false);
    EXPECT_EQ(rowsTop(), rowsBefore);
}

TEST_F(ParallaxBackgroundTest, ScrollingTheContentUpNeverMovesTheBackgroundInside)
{
    parallax->pullTo(40, true);
    parallax->pullTo(0, false);
    const int offsetInside = parallax->containerContentOffset();
    const int containerTop = parallax->parallaxContainer()->y();
    // A positive offset scrolls the rows up, away from any pull.
    table.setContentOffset({0, 80});
    ASSERT_DOUBLE_EQ(parallax->contentOffset(), 80);
    EXPECT_EQ(parallax->containerContentOffset(), offsetInside);
    EXPECT_EQ(parallax->parallaxContainer()->y(), containerTop - 80) << "the container goes up with the rows";
}

TEST_F(ParallaxBackgroundTest, ALimitHoldsThePull)
{
    // Installing again on the same table reuses this object and sets a 50-point limit.
    ParallaxBackground::addBackgroundView(table, background, 210, 50, 0.55);
    parallax->pullTo(80, true);
    EXPECT_DOUBLE_EQ(parallax->contentOffset(), -50);
    // Offsets fed in directly are held at the limit too.
    parallax->contentOffsetUpdate(-70);
    EXPECT_DOUBLE_EQ(parallax->contentOffset(), -50);
}

TEST_F(ParallaxBackgroundTest, ASecondInstallReplacesOnlyTheBackgroundAndTheNumbers)
{
    int drags = 0;
    parallax->setDraggingBlock([&drags](int) { ++drags; });
    QPointer<QWidget> first = background;
    auto *second = new QWidget;
    second->resize(320, 300);
    EXPECT_EQ(ParallaxBackground::addBackgroundView(table, second, 200, 0, 0.5), parallax);
    EXPECT_EQ(first->parent(), nullptr) << "the first background is taken out";
    EXPECT_EQ(second->parentWidget(), parallax->parallaxContainer());
    EXPECT_EQ(parallax->parallaxContainer()->height(), 300);
    EXPECT_DOUBLE_EQ(parallax->windowHeight(), 200);

    parallax->pullTo(30, true);
    parallax->pullTo(30, true);
    // 30 * 0.5 = 15 with the new factor.
    EXPECT_EQ(drags, 1) << "one observation, and a repeated offset tells nobody";
    EXPECT_EQ(parallax->containerContentOffset(), 15);
}

TEST(ParallaxBackgroundOnAScrollView, AddsNoHeader)
{
    ui::ScrollView scroll;
    scroll.resize(320, 480);
    const auto before = scroll.contentView()->children().size();
    auto *background = new QWidget;
    background->resize(320, 300);
    ParallaxBackground *parallax = ParallaxBackground::addBackgroundView(scroll, background, 210, 0, 0.55);
    EXPECT_EQ(scroll.contentView()->children().size(), before);
    parallax->contentOffsetUpdate(-20);
    // 20 * 0.55 = 11, rounded to a whole offset.
    EXPECT_EQ(parallax->containerContentOffset(), 11);
}

TEST_F(ParallaxBackgroundTest, TheWheelAtTheTopPullsAndTheContentSpringsBack)
{
    std::vector<int> finished;
    parallax->setFinishDragBlock([&finished](int distance) { finished.push_back(distance); });
    const QPointF at(100, 100);
    // An angle delta of 120 upward is one wheel notch, which at the top of the content turns into
    // a pull.
    QWheelEvent up(at, table.viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(table.viewport(), &up);
    EXPECT_LT(parallax->contentOffset(), 0);
    EXPECT_TRUE(parallax->isDragging());
    EXPECT_TRUE(finished.empty()) << "nothing finished while pulling";
    // Waits until the content has sprung back to offset 0 on its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return parallax->contentOffset() == 0; }));
    EXPECT_FALSE(parallax->isDragging());
    ASSERT_FALSE(finished.empty());
    // The finish callback reports a distance of 0 once the content is back.
    EXPECT_EQ(finished.back(), 0);
}

// The parallax filters the area's events and reads the area: it must be gone while the area is
// still whole, not when the base classes' destructors delete the area's children.
TEST(ParallaxBackgroundLifetimeTest, AnAreaThatGoesTakesItsParallaxWhileStillWhole)
{
    Rows rows;
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QAbstractScrollArea>()> make;
    };
    const Case cases[] = {
        {"table",
         [&rows] {
             auto table = std::make_unique<ui::TableView>();
             table->setDataSource(&rows);
             return std::unique_ptr<QAbstractScrollArea>(std::move(table));
         }},
        {"scroll view", [] { return std::unique_ptr<QAbstractScrollArea>(std::make_unique<ui::ScrollView>()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QAbstractScrollArea> area = c.make();
        area->resize(320, 480);
        area->show();
        auto *background = new QWidget;
        background->resize(320, 320);
        ParallaxBackground *parallax = ParallaxBackground::addBackgroundView(*area, background, 210, 0, 0.55);
        parallax->pullTo(40, true);
        // A raw pointer is kept so the destroyed handler can test the area's type after the
        // unique_ptr lets go.
        const QObject *areaObject = area.get();
        bool went = false;
        bool areaWholeWhenItWent = false;
        QObject::connect(parallax, &QObject::destroyed, [&] {
            went = true;
            // Once the area's own part is gone its type reads as a plain widget.
            areaWholeWhenItWent = qobject_cast<const QAbstractScrollArea *>(areaObject) != nullptr;
        });
        area.reset();
        EXPECT_TRUE(went);
        EXPECT_TRUE(areaWholeWhenItWent);
    }
}

TEST(ViewFrameTest, EdgeSettersKeepTheRestOfTheFrame)
{
    QWidget view;
    view.setGeometry(10, 20, 30, 40);
    // Setting the bottom moves the frame and keeps its height: 100 - 40 = 60.
    ui::viewFrame::setBottom(view, 100);
    EXPECT_EQ(view.geometry(), QRect(10, 60, 30, 40));
    ui::viewFrame::setTop(view, 5);
    EXPECT_EQ(view.geometry(), QRect(10, 5, 30, 40));
    // The bottom is the top plus the height: 5 + 40.
    EXPECT_EQ(ui::viewFrame::bottom(view), 45);
    ui::viewFrame::setWidth(view, 70);
    ui::viewFrame::setHeight(view, 15);
    EXPECT_EQ(view.geometry(), QRect(10, 5, 70, 15));
}

} // namespace
