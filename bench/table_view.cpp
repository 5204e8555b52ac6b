// Times a table view of 100,000 rows: reloadData, and scrolling with a full paint after every step.
// Prints the figures; nothing is asserted.
#include "ui/TableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Count of rows in the single section; it also feeds the printed labels.
constexpr int rowCount = 100000;

struct SongList : ui::TableDataSource, ui::TableDelegate {
    // Every tenth row (0, 10, 20, …) is 60 tall and the rest 44, so the rows alone total 10,000 ×
    // 60 + 90,000 × 44 = 4,560,000 points.
    qreal heightForRow(ui::TableView &, const ui::IndexPath &path) override { return path.row % 10 == 0 ? 60 : 44; }

    int numberOfRowsInSection(ui::TableView &, int) override { return rowCount; }
    std::unique_ptr<ui::TableViewCell> cellForRow(ui::TableView &table, const ui::IndexPath &path) override
    {
        // A cell is built only when the table has none under this identifier to reuse, so the
        // timings include reuse.
        auto cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell)
            cell = std::make_unique<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, QStringLiteral("Cell"));
        cell->textLabel()->setText(QStringLiteral("Song number %1").arg(path.row));
        // Row 200 reads "Artist 6 - Album 5", since 200 % 97 = 6 and 200 % 13 = 5.
        cell->detailTextLabel()->setText(QStringLiteral("Artist %1 - Album %2").arg(path.row % 97).arg(path.row % 13));
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
        return cell;
    }
};

double milliseconds(const QElapsedTimer &timer)
{
    // nsecsElapsed gives nanoseconds; dividing by 1e6 turns them into fractional milliseconds.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Unless the caller chose a platform, rendering goes offscreen, so the benchmark needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SongList list;
    ui::TableView table;
    table.resize(320, 568);
    table.setDataSource(&list);
    table.show();

    constexpr int reloads = 20;
    QElapsedTimer timer;
    timer.start();
    // These reloads run before any delegate is set, so every row takes the table's own height.
    for (int i = 0; i < reloads; ++i)
        table.reloadData();
    std::printf("reloadData, %d rows: %.3f ms each (%d runs)\n", rowCount, milliseconds(timer) / reloads, reloads);
    // From here on, heightForRow is asked for each row, which the second figure measures.
    table.setDelegate(&list);
    timer.restart();
    for (int i = 0; i < reloads; ++i)
        table.reloadData();
    std::printf("reloadData, %d rows with heights from the delegate: %.3f ms each\n", rowCount,
                milliseconds(timer) / reloads);

    QImage frame(table.size(), QImage::Format_ARGB32_Premultiplied);
    constexpr int steps = 3000;
    constexpr int stepPixels = 37;
    std::vector<double> frames;
    frames.reserve(steps);
    // Computed once, after the delegate heights are in, so the clamp uses the final content
    // height.
    const double maximumOffset = table.contentSize().height() - table.viewport()->height();
    QElapsedTimer total;
    total.start();
    for (int step = 0; step < steps; ++step) {
        timer.restart();
        // Each step moves 37 × 11 = 407 points, so step 2999 asks for 1,220,593 before the clamp.
        const double offset = std::min(maximumOffset, static_cast<double>(step) * stepPixels * 11);
        table.setContentOffset(QPointF(0, offset));
        QPainter painter(&frame);
        table.render(&painter);
        painter.end();
        frames.push_back(milliseconds(timer));
    }
    // Sorting lets the percentiles be read by index: with 3000 frames the median is frames[1500]
    // and p99 is frames[2970].
    std::sort(frames.begin(), frames.end());
    std::printf("scroll + paint, %d steps across the list: total %.1f ms, median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                steps, milliseconds(total), frames[frames.size() / 2], frames[frames.size() * 99 / 100],
                frames.back());
    std::printf("cells alive on screen: %lld\n", static_cast<long long>(table.visibleCells().size()));
    return 0;
}
