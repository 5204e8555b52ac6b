/*
 * Checks that a TableViewCell repaints after each kind of change to its title, detail text or
 * picture. PaintCounter counts paint events through an event filter. Each change runs on a freshly
 * shown Subtitle cell, and the test waits for the first paint before the change so that only
 * paints caused by the change are counted.
 */
#include "ui/TableViewCell.h"

#include "support/Wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

using namespace ui;

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint reach the cell, so counting never stops the cell from
        // drawing.
        return false;
    }
};

// The cell draws its texts and picture itself, so every change to them must bring a repaint.
TEST(TableViewCell, EveryChangeToItsTextsOrPictureRepaintsTheCell)
{
    struct Change {
        const char *what;
        std::function<void(TableViewCell &)> make;
    };
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const Change changes[] = {
        {"title text", [](TableViewCell &cell) { cell.textLabel()->setText(QStringLiteral("Title")); }},
        {"title font", [](TableViewCell &cell) { cell.textLabel()->setFont(QFont(QStringLiteral("Sans"), 30)); }},
        {"title colour", [](TableViewCell &cell) { cell.textLabel()->setTextColor(Qt::red); }},
        {"title alignment", [](TableViewCell &cell) { cell.textLabel()->setTextAlignment(Qt::AlignRight); }},
        {"detail text", [](TableViewCell &cell) { cell.detailTextLabel()->setText(QStringLiteral("Detail")); }},
        {"detail colour", [](TableViewCell &cell) { cell.detailTextLabel()->setTextColor(Qt::blue); }},
        {"picture", [picture](TableViewCell &cell) { cell.imageView()->setImage(picture); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        // A new cell for each change keeps one change's pending repaint from passing the next
        // change's check; the Subtitle style gives the cell a detail label to change.
        TableViewCell cell(TableViewCellStyle::Subtitle);
        cell.show();
        PaintCounter counter(&cell);
        ASSERT_TRUE(testsupport::waitUntil([&] { return counter.paints > 0; }));
        // Delivers events still queued from showing before the count is taken, so a repaint left
        // over from showing is not credited to the change.
        QCoreApplication::sendPostedEvents();
        const int before = counter.paints;
        change.make(cell);
        // If no further paint arrives while waitUntil waits, the change did not bring a repaint.
        EXPECT_TRUE(testsupport::waitUntil([&] { return counter.paints > before; }));
    }
}

} // namespace
