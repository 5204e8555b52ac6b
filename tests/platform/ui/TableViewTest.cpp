/*
 * Exercises TableView through RecordingList, a fake that is both data source and delegate and
 * records every call the table makes back into it. Each show call builds a fresh 320x568 table,
 * and the row arithmetic in the tests (44-high default rows, a 568-high viewport) rests on that
 * size. expectLayoutMatches is the shared check after scrolling or editing: it walks the visible
 * rows and compares each cell's position and text with the table's row rects and the list's data.
 * Tests change list.sections first and only then tell the table, so the data source already holds
 * the new state when the table queries it.
 */
#include "ui/TableView.h"

#include "foundation/Log.h"
#include "support/Wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace ui;

namespace {

// A list of named rows per section, serving as both data source and delegate, recording what the
// table asks of it.
struct RecordingList : TableDataSource, TableDelegate {
    // Row texts per section. Tests edit them before announcing an insertion, deletion or reload to
    // the table.
    std::vector<std::vector<QString>> sections;
    // Height overrides per section or row; an index with no entry falls back to the TableDelegate
    // default.
    std::map<int, qreal> headerHeights;
    std::map<int, qreal> footerHeights;
    std::map<IndexPath, qreal> rowHeights;
    // Sections for which viewForHeader or viewForFooter builds a named QLabel; every other section
    // gets null.
    std::set<int> sectionsWithHeaderViews;
    std::set<int> sectionsWithFooterViews;
    QStringList headerTitles;
    QStringList footerTitles;
    bool editable = false;

    // cellRequests counts every cellForRow call; newCells counts only those where the reuse queue
    // was empty and a cell had to be built.
    int cellRequests = 0;
    int newCells = 0;
    // Pointers to every cell ever configured, to bound how many distinct cells recycling produces.
    std::set<const TableViewCell *> distinctCells;
    // Paths in call order from willDisplayCell, didSelectRow, accessoryButtonTapped and Delete
    // commits.
    std::vector<IndexPath> displayed;
    std::vector<IndexPath> selected;
    std::vector<IndexPath> accessoryTaps;
    std::vector<IndexPath> deletions;

    // Example: RecordingList(2, 3) makes three sections with rows "s0r0", "s0r1", "s1r0" up to
    // "s2r1".
    explicit RecordingList(int rows = 0, int sectionCount = 1)
    {
        for (int s = 0; s < sectionCount; ++s) {
            sections.emplace_back();
            for (int r = 0; r < rows; ++r)
                sections.back().push_back(QStringLiteral("s%1r%2").arg(s).arg(r));
        }
    }

    int numberOfSections(TableView &) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(TableView &, int section) override
    {
        return static_cast<int>(sections[static_cast<size_t>(section)].size());
    }
    std::unique_ptr<TableViewCell> cellForRow(TableView &table, const IndexPath &path) override
    {
        ++cellRequests;
        // Every cell shares the "Cell" identifier, so a cell scrolled off for any row can be
        // handed back here for any other row.
        auto cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell) {
            ++newCells;
            cell = std::make_unique<TableViewCell>(TableViewCellStyle::Subtitle, QStringLiteral("Cell"));
        }
        distinctCells.insert(cell.get());
        // The text is set on every request, reused or new, which is what lets expectLayoutMatches
        // catch a recycled cell still showing an old row.
        cell->textLabel()->setText(sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]);
        // Gives each cell the detail button that the accessory-tap test clicks and that the
        // context menu's "More..." action reports.
        cell->setAccessoryType(TableViewCellAccessoryType::DetailDisclosureButton);
        return cell;
    }
    // QStringList::value returns an empty string past the end, so sections beyond the list have no
    // title.
    QString titleForHeader(TableView &, int section) override { return headerTitles.value(section); }
    QString titleForFooter(TableView &, int section) override { return footerTitles.value(section); }
    bool canEditRow(TableView &, const IndexPath &) override { return editable; }
    void commitEditingStyle(TableView &, TableViewCellEditingStyle style, const IndexPath &path) override
    {
        if (style == TableViewCellEditingStyle::Delete)
            deletions.push_back(path);
    }

    qreal heightForRow(TableView &table, const IndexPath &path) override
    {
        const auto found = rowHeights.find(path);
        // The base delegate height is 44 in every layout these tests compute.
        return found == rowHeights.end() ? TableDelegate::heightForRow(table, path) : found->second;
    }
    qreal heightForHeader(TableView &table, int section) override
    {
        const auto found = headerHeights.find(section);
        return found == headerHeights.end() ? TableDelegate::heightForHeader(table, section) : found->second;
    }
    qreal heightForFooter(TableView &table, int section) override
    {
        const auto found = footerHeights.find(section);
        return found == footerHeights.end() ? TableDelegate::heightForFooter(table, section) : found->second;
    }
    std::unique_ptr<QWidget> viewForHeader(TableView &, int section) override
    {
        if (!sectionsWithHeaderViews.count(section))
            return nullptr;
        auto view = std::make_unique<QLabel>(QStringLiteral("Header %1").arg(section));
        view->setObjectName(QStringLiteral("header%1").arg(section));
        return view;
    }
    std::unique_ptr<QWidget> viewForFooter(TableView &, int section) override
    {
        if (!sectionsWithFooterViews.count(section))
            return nullptr;
        auto view = std::make_unique<QLabel>(QStringLiteral("Footer %1").arg(section));
        view->setObjectName(QStringLiteral("footer%1").arg(section));
        return view;
    }
    void willDisplayCell(TableView &, TableViewCell &cell, const IndexPath &path) override
    {
        // The text must already be set when display is announced, which requires cellForRow to run
        // before willDisplayCell.
        EXPECT_FALSE(cell.textLabel()->text().isEmpty());
        displayed.push_back(path);
    }
    void didSelectRow(TableView &, const IndexPath &path) override { selected.push_back(path); }
    void accessoryButtonTapped(TableView &, const IndexPath &path) override { accessoryTaps.push_back(path); }
};

// Each test builds its table through show and keeps it in table, so the table outlives the test
// body's locals unless reset.
class TableViewTest : public ::testing::Test {
protected:
    // Replaces any earlier table, which the unique_ptr destroys, so a test can call show again
    // with another list or style. The 320x568 size is the basis of every row and offset number
    // below.
    void show(RecordingList &list, TableViewStyle style = TableViewStyle::Plain)
    {
        table = std::make_unique<TableView>(style);
        table->resize(320, 568);
        table->setDataSource(&list);
        table->setDelegate(&list);
        table->show();
    }

    // Every visible cell sits where the table says its row is, and shows that row's text.
    void expectLayoutMatches(const RecordingList &list) const
    {
        // Cells are placed in viewport coordinates, so a row at content y appears at y minus the
        // scroll offset.
        const int top = static_cast<int>(table->contentOffset().y());
        for (const IndexPath &path : table->indexPathsForVisibleRows()) {
            TableViewCell *cell = table->cellForRowAtIndexPath(path);
            ASSERT_NE(cell, nullptr);
            // Example: at offset 120, row 3 (content top 132) must sit at y 12.
            EXPECT_EQ(cell->y(), static_cast<int>(table->rectForRowAtIndexPath(path).top()) - top)
                << path.section << "/" << path.row;
            EXPECT_EQ(cell->textLabel()->text(),
                      list.sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]);
            EXPECT_TRUE(cell->isVisible());
        }
    }

    std::unique_ptr<TableView> table;
};

TEST_F(TableViewTest, HundredThousandRowsCreateOnlyAScreenfulOfCells)
{
    RecordingList list(100000);
    show(list);
    EXPECT_EQ(table->numberOfRowsInSection(0), 100000);
    EXPECT_DOUBLE_EQ(table->contentSize().height(), 100000 * 44.0);
    // 568 / 44 truncates to 12, and the row cut off at the bottom adds one, making 13 cells.
    const int screenful = 568 / 44 + 1; // 13 whole rows and a part of one more
    EXPECT_EQ(table->visibleCells().size(), screenful);
    EXPECT_EQ(list.newCells, screenful);

    // 4399432 is 100000 * 44 - 568, the largest offset. Ending at 120 shows rows 2 (120 / 44)
    // through 15 ((120 + 568) / 44).
    for (int offset : {500000, 2200000, 4399432, 120}) {
        table->setContentOffset(QPointF(0, offset));
        expectLayoutMatches(list);
    }
    EXPECT_EQ(table->indexPathsForVisibleRows().last(), (IndexPath{0, 15}));
    // Jumping far away recycles the cells that left the screen instead of making new ones.
    EXPECT_LE(list.newCells, 2 * screenful);
    // distinctCells holds pointers, so this bound holds only if jumping reuses cells rather than
    // building them.
    EXPECT_LE(static_cast<int>(list.distinctCells.size()), 2 * screenful);
}

TEST_F(TableViewTest, CellsLeavingTheScreenAreReusedForRowsComingOn)
{
    RecordingList list(100);
    show(list);
    const QList<TableViewCell *> firstScreen = table->visibleCells();
    const int made = list.newCells;
    // 20 rows down (880) is more than a screen, so no row of the first screen stays visible and
    // every cell shown must be a recycled one.
    table->setContentOffset(QPointF(0, 44 * 20));
    EXPECT_EQ(list.newCells, made);
    for (TableViewCell *cell : table->visibleCells())
        EXPECT_TRUE(firstScreen.contains(cell));
    expectLayoutMatches(list);
    // Scrolling back shows the rows again with their own texts, through the same recycled cells.
    table->setContentOffset(QPointF(0, 0));
    EXPECT_EQ(list.newCells, made);
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, DequeueAnswersARegisteredFactoryCellWhenTheQueueIsEmpty)
{
    TableView view;
    // With nothing queued and no factory registered, dequeue returns null.
    EXPECT_EQ(view.dequeueReusableCellWithIdentifier(QStringLiteral("Song")), nullptr);
    view.registerCellFactory(QStringLiteral("Song"), [] {
        return std::make_unique<TableViewCell>(TableViewCellStyle::Subtitle, QStringLiteral("Song"));
    });
    // The queue is still empty, so this cell comes from the factory just registered.
    const auto cell = view.dequeueReusableCellWithIdentifier(QStringLiteral("Song"));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("Song"));
    EXPECT_EQ(cell->style(), TableViewCellStyle::Subtitle);
}

TEST_F(TableViewTest, WillDisplayCellIsCalledOncePerRowComingOnScreen)
{
    RecordingList list(30);
    show(list);
    // Showing 30 rows displays the 13 that fit, rows 0 to 12.
    EXPECT_EQ(list.displayed.size(), 13u);
    list.displayed.clear();
    // One row down, the visible band is 44 to 612: row 0 leaves and only row 13 (top 572) comes
    // on.
    table->setContentOffset(QPointF(0, 44));
    ASSERT_EQ(list.displayed.size(), 1u);
    EXPECT_EQ(list.displayed[0], (IndexPath{0, 13}));
}

TEST_F(TableViewTest, ClickSelectsAndTellsTheDelegateAnimatedDeselectionFades)
{
    RecordingList list(20);
    show(list);
    TableViewCell *cell = table->cellForRowAtIndexPath({0, 3});
    ASSERT_NE(cell, nullptr);
    // A real click selects, calls didSelectRow and sets the full highlight at once.
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(60, 20));
    ASSERT_EQ(list.selected.size(), 1u);
    EXPECT_EQ(list.selected[0], (IndexPath{0, 3}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_TRUE(cell->isSelected());
    EXPECT_DOUBLE_EQ(cell->highlightOpacity(), 1.0);

    table->deselectRowAtIndexPath({0, 3}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(cell->isSelected());
    // Animated deselection clears the selection state at once but lets the highlight fade over
    // time.
    EXPECT_GT(cell->highlightOpacity(), 0.0); // still fading
    EXPECT_TRUE(testsupport::waitUntil([cell] { return cell->highlightOpacity() == 0.0; }));

    QTest::mouseClick(table->cellForRowAtIndexPath({0, 5}), Qt::LeftButton, {}, QPoint(60, 20));
    // Without animation the highlight drops to zero at once, before any event loop runs.
    table->deselectRowAtIndexPath({0, 5}, false);
    EXPECT_DOUBLE_EQ(table->cellForRowAtIndexPath({0, 5})->highlightOpacity(), 0.0);
}

TEST_F(TableViewTest, SelectionMovesToTheNewRowAndIsRecycledWithItsCell)
{
    RecordingList list(50);
    show(list);
    // Selecting row 2 replaces row 1's selection, because the table holds one selected row.
    table->selectRowAtIndexPath({0, 1}, false, TableViewScrollPosition::None);
    table->selectRowAtIndexPath({0, 2}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(list.selected.empty()); // programmatic selection does not call the delegate
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    // 30 rows down, the cell that showed row 2 now serves another row and must not look selected.
    // The selection belongs to the path, and returning restores it on whichever cell shows row 2.
    table->setContentOffset(QPointF(0, 44 * 30));
    for (TableViewCell *cell : table->visibleCells())
        EXPECT_FALSE(cell->isSelected());
    table->setContentOffset(QPointF(0, 0));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
}

TEST_F(TableViewTest, NoSelectionWhenTheTableDoesNotAllowIt)
{
    RecordingList list(5);
    show(list);
    // With selection off, a click calls no delegate method and sets no selected row.
    table->setAllowsSelection(false);
    QTest::mouseClick(table->cellForRowAtIndexPath({0, 1}), Qt::LeftButton, {}, QPoint(60, 20));
    EXPECT_TRUE(list.selected.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

TEST_F(TableViewTest, DetailButtonTellsTheDelegateWithoutSelecting)
{
    RecordingList list(5);
    show(list);
    TableViewCell *cell = table->cellForRowAtIndexPath({0, 2});
    // The rect is in cell coordinates; it is non-empty because cellForRow sets
    // DetailDisclosureButton.
    const QRect button = cell->detailButtonRect();
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(cell, Qt::LeftButton, {}, button.center());
    ASSERT_EQ(list.accessoryTaps.size(), 1u);
    EXPECT_EQ(list.accessoryTaps[0], (IndexPath{0, 2}));
    EXPECT_TRUE(list.selected.empty());
}

TEST_F(TableViewTest, RowAndSectionHeightsComeFromTheDelegate)
{
    // Two sections of four rows. Section 0 has a 50 header, rows of 44, 100, 44, 44 at y 50, 94,
    // 194, 238 and a 10 footer at 282; section 1's 34 header starts at 292.
    RecordingList list(4, 2);
    list.rowHeights[{0, 1}] = 100;
    list.headerHeights[0] = 50;
    list.headerHeights[1] = 34;
    list.footerHeights[0] = 10;
    list.sectionsWithHeaderViews = {0, 1};
    list.sectionsWithFooterViews = {0};
    show(list);
    EXPECT_EQ(table->rectForHeaderInSection(0), QRectF(0, 0, 320, 50));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), QRectF(0, 50, 320, 44));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), QRectF(0, 94, 320, 100));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).top(), 194);
    EXPECT_EQ(table->rectForFooterInSection(0), QRectF(0, 50 + 44 * 3 + 100, 320, 10));
    EXPECT_EQ(table->rectForHeaderInSection(1).top(), 50 + 44 * 3 + 100 + 10);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->height(), 100);

    QWidget *header = table->headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->objectName(), QStringLiteral("header1"));
    // Widget geometry is in viewport coordinates and equals the content rect because the offset is
    // still 0.
    EXPECT_EQ(header->geometry(), QRect(0, 292, 320, 34));
    EXPECT_TRUE(header->isVisible());
    QWidget *footer = table->footerViewForSection(0);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->objectName(), QStringLiteral("footer0"));
    EXPECT_EQ(footer->geometry(), QRect(0, 282, 320, 10));
    // viewForFooter returned null for section 1, so the table holds no footer widget for it.
    EXPECT_EQ(table->footerViewForSection(1), nullptr);
}

TEST_F(TableViewTest, TheWheelOverACellScrollsTheTable)
{
    RecordingList list(100);
    show(list);
    TableViewCell *cell = table->cellForRowAtIndexPath({0, 3});
    const QPointF inside(40, 20);
    // One notch (120) of negative vertical angle delta scrolls toward later rows.
    QWheelEvent wheel(inside, cell->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the cell, not the table, so the test passes only if a wheel over a cell ends up
    // scrolling the table.
    QApplication::sendEvent(cell, &wheel);
    EXPECT_GT(table->contentOffset().y(), 0);
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, TranslucentHeaderViewsLetTheTableBackgroundShowThrough)
{
    struct TintedHeaders : RecordingList {
        using RecordingList::RecordingList;
        std::unique_ptr<QWidget> viewForHeader(TableView &, int) override
        {
            auto view = std::make_unique<QWidget>();
            QPalette palette = view->palette();
            palette.setColor(QPalette::Window, QColor(255, 255, 255, 128));
            view->setPalette(palette);
            view->setAutoFillBackground(true);
            return view;
        }
    };
    TintedHeaders list(2);
    list.headerHeights[0] = 34;
    show(list);
    table->setBackgroundColor(QColor(0, 0, 200));
    // (100, 17) is the middle of the 34-high header. White at alpha 128 over (0, 0, 200) gives red
    // about 255 * 128 / 255 = 128 and blue about 200 * 127 / 255 + 128, roughly 228.
    const QColor drawn = table->grab().toImage().pixelColor(100, 17);
    EXPECT_NEAR(drawn.red(), 128, 2);
    EXPECT_NEAR(drawn.blue(), 228, 2);
}

TEST_F(TableViewTest, HeaderViewsExistOnlyWhileOnScreen)
{
    RecordingList list(40, 3);
    list.sectionsWithHeaderViews = {0, 1, 2};
    // Three sections of 40 rows, each over 1760 high, so section 2's header is far below the first
    // screen.
    list.headerHeights = {{0, 30}, {1, 30}, {2, 30}};
    show(list);
    QPointer<QWidget> first = table->headerViewForSection(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(table->headerViewForSection(2), nullptr);
    // Putting section 2 at the top moves section 0's header off screen.
    table->scrollToRowAtIndexPath({2, 0}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    ASSERT_TRUE(first);
    // The old header is hidden and left for deferred deletion, so the QPointer still holds it
    // here.
    EXPECT_FALSE(first->isVisible());
    // Delivering deferred deletions destroys it, which the QPointer reports as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST_F(TableViewTest, DefaultHeaderAndFooterHeightsFollowStyleAndTitles)
{
    // Long enough to wrap in a 320-wide table, so the footer must grow past one line.
    const QString longFooter = QStringLiteral(
        "Turned on, this setting will tag and store files downloaded with the track you selected from an album. "
        "Be sure to select a download that matches the track.");
    struct Case {
        TableViewStyle style;
        QString header;
        QString footer;
        qreal expectedHeader;
        bool footerIsEmpty;
    };
    // Plain sections without a title get no header, and with a title 28. Grouped sections get 32
    // without a title and 46 with one, and always a non-empty footer.
    const Case cases[] = {
        {TableViewStyle::Plain, QString(), QString(), 0, true},
        {TableViewStyle::Plain, QStringLiteral("Library"), QString(), 28, true},
        {TableViewStyle::Grouped, QString(), QString(), 32, false},
        {TableViewStyle::Grouped, QStringLiteral("Account"), QString(), 46, false},
    };
    for (const Case &c : cases) {
        RecordingList list(1);
        list.headerTitles = {c.header};
        list.footerTitles = {c.footer};
        show(list, c.style);
        EXPECT_EQ(table->rectForHeaderInSection(0).height(), c.expectedHeader) << c.header.toStdString();
        EXPECT_EQ(table->rectForFooterInSection(0).height() == 0, c.footerIsEmpty);
    }
    RecordingList shortFooter(1);
    shortFooter.footerTitles = {QStringLiteral("Short")};
    show(shortFooter, TableViewStyle::Grouped);
    const qreal shortHeight = table->rectForFooterInSection(0).height();
    RecordingList wrapped(1);
    wrapped.footerTitles = {longFooter};
    show(wrapped, TableViewStyle::Grouped);
    // The wrapped footer must exceed 2 * shortHeight - 20, i.e. the short height plus all but 20
    // of it again, which roughly one extra line provides.
    EXPECT_GT(table->rectForFooterInSection(0).height(), 2 * shortHeight - 20);
    // The title is kept whole; wrapping changes only the height.
    EXPECT_EQ(table->footerTitleForSection(0), longFooter);
}

TEST_F(TableViewTest, TableHeaderAndFooterViewsFrameTheSections)
{
    RecordingList list(3);
    show(list);
    auto *header = new QWidget;
    header->resize(10, 60);
    // The table takes the header into its viewport and stretches it to the table's width while
    // keeping its height.
    table->setTableHeaderView(header);
    auto *footer = new QWidget;
    footer->resize(10, 250);
    table->setTableFooterView(footer);
    EXPECT_EQ(header->parentWidget(), table->viewport());
    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 60));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).top(), 60);
    // The footer follows the three rows at 60 + 132 = 192, so the content is 60 + 132 + 250 = 502
    // high.
    EXPECT_EQ(footer->geometry(), QRect(0, 60 + 3 * 44, 320, 250));
    EXPECT_EQ(table->contentSize().height(), 60 + 3 * 44 + 250);

    // Only the widget is resized, without setTableHeaderView being called again, yet rows and
    // their cells must move down by the 20 extra.
    header->resize(320, 80); // a header that grows pushes the rows down
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).top(), 80);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->y(), 80);
}

TEST_F(TableViewTest, InsertedRowsFadeInAndTheOtherCellsKeepTheirContent)
{
    RecordingList list(20);
    show(list);
    std::map<int, TableViewCell *> before;
    for (int row = 0; row < 12; ++row)
        before[row] = table->cellForRowAtIndexPath({0, row});
    // Snapshot, so the check below counts only requests made by the insertion.
    const int requests = list.cellRequests;

    // The data changes first, then the table is told.
    list.sections[0].insert(list.sections[0].begin() + 2, QStringLiteral("new"));
    table->insertRowsAtIndexPaths({{0, 2}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(list.cellRequests, requests + 1); // only the new row is asked for
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), before[0]);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), before[1]);
    for (int row = 2; row < 12; ++row)
        EXPECT_EQ(table->cellForRowAtIndexPath({0, row + 1}), before[row]) << row;
    TableViewCell *inserted = table->cellForRowAtIndexPath({0, 2});
    // The fade runs as a graphics effect on the new cell, removed when the animation ends.
    EXPECT_NE(inserted->graphicsEffect(), nullptr);
    EXPECT_TRUE(testsupport::waitUntil([inserted] { return inserted->graphicsEffect() == nullptr; }));
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, DeletedRowsCloseUpAndTheSelectionFollowsItsRow)
{
    RecordingList list(20);
    show(list);
    // Row 5 is selected programmatically before row 1, above it, is deleted.
    table->selectRowAtIndexPath({0, 5}, false, TableViewScrollPosition::None);
    TableViewCell *selectedCell = table->cellForRowAtIndexPath({0, 5});
    list.sections[0].erase(list.sections[0].begin() + 1);
    table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 19);
    // Deleting a row above moves the selection up one, to row 4, and the same cell keeps showing
    // it.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), selectedCell);
    EXPECT_TRUE(selectedCell->isSelected());
    expectLayoutMatches(list);

    list.sections[0].erase(list.sections[0].begin() + 4);
    // Deleting the selected row itself leaves nothing selected.
    table->deleteRowsAtIndexPaths({{0, 4}}, TableViewRowAnimation::None);
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, BatchedChangesUseOldRowsForDeletionsAndNewRowsForInsertions)
{
    RecordingList list(6, 2);
    show(list);
    TableViewCell *oldRow3 = table->cellForRowAtIndexPath({0, 3});
    TableViewCell *otherSection = table->cellForRowAtIndexPath({1, 0});
    // A move of row 0 to the end, as a live query reports it, plus an insertion in the middle.
    auto &rows = list.sections[0];
    // After these edits section 0 reads s0r1, inserted, s0r2, s0r3, s0r4, s0r5, s0r0.
    const QString moved = rows[0];
    rows.erase(rows.begin());
    rows.push_back(moved);
    rows.insert(rows.begin() + 1, QStringLiteral("inserted"));
    table->beginUpdates();
    // Within the batch the deletion uses old indices and the insertions use new ones, so row 0 is
    // the old s0r0 while rows 6 and 1 are positions in the final list.
    table->deleteRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{0, 6}}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 6); // nothing applied before endUpdates
    table->endUpdates();
    EXPECT_EQ(table->numberOfRowsInSection(0), 7);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), oldRow3); // old 3 -> 2 after the deletion -> 3 after the insertion
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0}), otherSection);
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, SectionInsertionAndDeletionShiftLaterSections)
{
    RecordingList list(2, 3);
    show(list);
    TableViewCell *lastSection = table->cellForRowAtIndexPath({2, 1});
    list.sections.erase(list.sections.begin());
    // Deleting section 0 makes old section 2 section 1, and its cell keeps showing row 1.
    table->deleteSections({0}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), lastSection);
    list.sections.insert(list.sections.begin() + 1, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // The new three-row section at 1 pushes it back to index 2, still with the same cell.
    table->insertSections({1}, TableViewRowAnimation::None);
    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 1}), lastSection);
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, ChangesThatDoNotMatchTheDataSourceReloadInsteadOfBreaking)
{
    RecordingList list(10);
    show(list);
    QStringList log;
    // setSink returns the sink it replaces, which is restored below so later logging goes where it
    // did before.
    const auto previous = foundation::Log::setSink([&log](const QString &line) { log << line; });
    list.sections[0].push_back(QStringLiteral("extra"));
    // The data grew by one row while the call claims a deletion, so the row counts disagree.
    table->deleteRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::Fade); // says "deleted", the data grew
    table->insertRowsAtIndexPaths({{0, 99}}, TableViewRowAnimation::Fade); // beyond the end
    foundation::Log::setSink(previous);
    // One log line per mismatched change; the table then follows the data source and ends with its
    // 11 rows.
    EXPECT_EQ(log.size(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 11);
    expectLayoutMatches(list);
}

TEST_F(TableViewTest, ReloadRowsAsksForFreshCellsOfThoseRowsOnly)
{
    RecordingList list(10);
    show(list);
    const int requests = list.cellRequests;
    list.sections[0][4] = QStringLiteral("renamed");
    // Only row 4 is asked for again, and its cell shows the new text.
    table->reloadRowsAtIndexPaths({{0, 4}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(list.cellRequests, requests + 1);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->textLabel()->text(), QStringLiteral("renamed"));
}

TEST_F(TableViewTest, DeleteKeyAndContextMenuCommitTheDeletionOfEditableRows)
{
    RecordingList list(10);
    show(list);
    table->selectRowAtIndexPath({0, 3}, false, TableViewScrollPosition::None);
    // The key goes to the table itself. canEditRow returns false, so nothing is committed.
    QTest::keyClick(table.get(), Qt::Key_Delete);
    EXPECT_TRUE(list.deletions.empty()); // not editable yet

    list.editable = true;
    // Now editable, Delete commits the selected row, row 3.
    QTest::keyClick(table.get(), Qt::Key_Delete);
    ASSERT_EQ(list.deletions.size(), 1u);
    EXPECT_EQ(list.deletions[0], (IndexPath{0, 3}));

    TableViewCell *cell = table->cellForRowAtIndexPath({0, 6});
    // The event is sent to row 6's cell, so the menu acts on row 6, not on the selected row 3.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), cell->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(cell, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // The row's detail button comes first, then the deletion.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("More..."));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Delete"));
    // Both actions act on row 6: Delete commits its deletion and More... reports a tap on its
    // accessory button.
    menu->actions()[1]->trigger();
    menu->actions()[0]->trigger();
    menu->close();
    ASSERT_EQ(list.deletions.size(), 2u);
    EXPECT_EQ(list.deletions[1], (IndexPath{0, 6}));
    EXPECT_EQ(list.accessoryTaps, std::vector<IndexPath>{(IndexPath{0, 6})});
}

// A list that, like a download list, reloads itself while a deletion is committed and whose
// selection moves meanwhile; the row it was asked to delete must stay the row it reads.
struct ReloadingList : RecordingList {
    using RecordingList::RecordingList;
    // path is recorded after the reload and the reselection of row 0, so it still reads row 4 only
    // if neither of them changes the path the table handed over.
    void commitEditingStyle(TableView &table, TableViewCellEditingStyle, const IndexPath &path) override
    {
        table.reloadData();
        table.selectRowAtIndexPath({0, 0}, false, TableViewScrollPosition::None);
        deletions.push_back(path);
    }
};

TEST_F(TableViewTest, TheDeleteKeyHandsOverTheRowItselfNotTheSelectionThatAReloadChanges)
{
    ReloadingList list(10);
    list.editable = true;
    show(list);
    // Row 4 is the row the Delete key must commit, whatever the list does to the selection
    // meanwhile.
    table->selectRowAtIndexPath({0, 4}, false, TableViewScrollPosition::None);
    QTest::keyClick(table.get(), Qt::Key_Delete);
    ASSERT_EQ(list.deletions.size(), 1u);
    EXPECT_EQ(list.deletions[0], (IndexPath{0, 4}));
}

TEST_F(TableViewTest, KeysMoveTheSelectionAcrossSectionsAndEnterActsOnIt)
{
    RecordingList list(30, 2);
    show(list);
    // Down with nothing selected starts at the first row.
    QTest::keyClick(table.get(), Qt::Key_Down);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0})) << "nothing selected: the first row";
    QTest::keyClick(table.get(), Qt::Key_Up);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0})) << "stops at the top";
    QTest::keyClick(table.get(), Qt::Key_End);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 29}));
    EXPECT_TRUE(table->indexPathsForVisibleRows().contains(IndexPath{1, 29})) << "scrolled into view";
    QTest::keyClick(table.get(), Qt::Key_Down);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 29})) << "stops at the bottom";
    // From {1, 29}, 29 Up presses reach {1, 0} and the 30th crosses into section 0's last row.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(table.get(), Qt::Key_Up);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 29})) << "up from one section into the last row of the one before";
    // Page Down from {0, 29} moves about a screenful, past the section break and well into section
    // 1.
    QTest::keyClick(table.get(), Qt::Key_PageDown);
    const IndexPath paged = *table->indexPathForSelectedRow();
    EXPECT_EQ(paged.section, 1);
    EXPECT_GT(paged.row, 1);
    EXPECT_TRUE(list.selected.empty()) << "moving the selection is not a click";
    // Return hands the selected row to the delegate as a click would.
    QTest::keyClick(table.get(), Qt::Key_Return);
    EXPECT_EQ(list.selected, std::vector<IndexPath>{paged});
    QTest::keyClick(table.get(), Qt::Key_Home);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 0}));
    // Home also scrolls back to the very top.
    EXPECT_EQ(table->contentOffset().y(), 0);
}

TEST_F(TableViewTest, HomeAndEndSelectTheFirstAndTheLastRowWhateverIsSelected)
{
    RecordingList list(30, 2);
    show(list);
    struct Case {
        const char *what;
        std::optional<IndexPath> selectedBefore;
        Qt::Key key;
        IndexPath expected;
    };
    const Case cases[] = {
        {"End with nothing selected", std::nullopt, Qt::Key_End, {1, 29}},
        {"Home with nothing selected", std::nullopt, Qt::Key_Home, {0, 0}},
        {"End from the middle", IndexPath{0, 12}, Qt::Key_End, {1, 29}},
        {"Home from the last row", IndexPath{1, 29}, Qt::Key_Home, {0, 0}},
    };
    for (const Case &c : cases) {
        // Any selection left by the previous case is cleared, so each case starts from its own
        // selectedBefore.
        if (const std::optional<IndexPath> selected = table->indexPathForSelectedRow())
            table->deselectRowAtIndexPath(*selected, false);
        if (c.selectedBefore)
            table->selectRowAtIndexPath(*c.selectedBefore, false, TableViewScrollPosition::None);
        QTest::keyClick(table.get(), c.key);
        EXPECT_EQ(table->indexPathForSelectedRow(), c.expected) << c.what;
        EXPECT_TRUE(table->indexPathsForVisibleRows().contains(c.expected)) << c.what << ": scrolled into view";
    }
    EXPECT_TRUE(list.selected.empty()) << "selecting with a key is not a click";
}

TEST_F(TableViewTest, SpaceActsOnTheSelectedRowAsEnterAndAClickDo)
{
    RecordingList list(10);
    show(list);
    // Space with nothing selected calls no delegate method.
    QTest::keyClick(table.get(), Qt::Key_Space);
    EXPECT_TRUE(list.selected.empty()) << "nothing selected: nothing to act on";
    table->selectRowAtIndexPath({0, 3}, false, TableViewScrollPosition::None);
    QTest::keyClick(table.get(), Qt::Key_Space);
    QTest::keyClick(table.get(), Qt::Key_Enter);
    QTest::mouseClick(table->cellForRowAtIndexPath({0, 3}), Qt::LeftButton, {}, QPoint(60, 20));
    // Space, Enter and a click on row 3 each reach didSelectRow once.
    EXPECT_EQ(list.selected, (std::vector<IndexPath>{{0, 3}, {0, 3}, {0, 3}}));
}

TEST_F(TableViewTest, BackspaceDeletesNothingAndGoesOnToTheViewsAroundTheTable)
{
    RecordingList list(10);
    list.editable = true;
    QWidget page;
    page.resize(320, 568);
    // The table is a child of page, so keys it does not handle propagate to page.
    table = std::make_unique<TableView>(TableViewStyle::Plain, &page);
    table->resize(320, 568);
    table->setDataSource(&list);
    table->setDelegate(&list);
    // What reaches the page is what the table left alone.
    struct KeysReachingThePage : QObject {
        QList<int> keys;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.append(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } reaching;
    page.installEventFilter(&reaching);
    page.show();
    table->selectRowAtIndexPath({0, 4}, false, TableViewScrollPosition::None);
    // Backspace is left unhandled and reaches page, so no deletion is committed even though the
    // row is editable.
    QTest::keyClick(table.get(), Qt::Key_Backspace);
    EXPECT_TRUE(list.deletions.empty());
    EXPECT_EQ(reaching.keys, QList<int>{Qt::Key_Backspace});
    QTest::keyClick(table.get(), Qt::Key_Delete);
    EXPECT_EQ(list.deletions, std::vector<IndexPath>{(IndexPath{0, 4})}) << "the Delete key still deletes";
    // Delete was handled by the table, so page still saw only the Backspace.
    EXPECT_EQ(reaching.keys, QList<int>{Qt::Key_Backspace});
    // page is a local that parents the table; destroying the table here first keeps page's
    // destructor from deleting a widget the fixture's unique_ptr still owns.
    table.reset();
}

TEST_F(TableViewTest, ScrollToRowPlacesTheRowAndStopsAtTheEnds)
{
    RecordingList list(100);
    show(list);
    struct Case {
        int row;
        TableViewScrollPosition position;
        qreal offset;
    };
    // Top puts row 50 at 2200; Middle centres it at 2200 + 22 - 284 = 1938; Bottom aligns its
    // bottom at 2244 - 568 = 1676. Row 99 at the top would pass the end and clamps to 4400 - 568 =
    // 3832, and row 0 at the bottom clamps to 0. None, from offset 0, scrolls just far enough to
    // show row 60 at the bottom.
    const Case cases[] = {
        {50, TableViewScrollPosition::Top, 50 * 44},
        {50, TableViewScrollPosition::Middle, 50 * 44 + 22 - 284},
        {50, TableViewScrollPosition::Bottom, 51 * 44 - 568},
        {99, TableViewScrollPosition::Top, 100 * 44 - 568},
        {0, TableViewScrollPosition::Bottom, 0},
        {60, TableViewScrollPosition::None, 61 * 44 - 568},
    };
    for (const Case &c : cases) {
        table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
        EXPECT_EQ(table->contentOffset().y(), c.offset) << c.row;
        // Whatever the position, the row's cell exists after scrolling.
        EXPECT_NE(table->cellForRowAtIndexPath({0, c.row}), nullptr);
    }
    table->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Top, true);
    // Animated scrolling reaches row 10's top, 10 * 44 = 440, only after time passes.
    EXPECT_TRUE(testsupport::waitUntil([this] { return table->contentOffset().y() == 440; }));
}

TEST_F(TableViewTest, RowAtPointFindsRowsBelowHeadersAndNothingInThem)
{
    RecordingList list(3, 2);
    // Section 0 has its header from 0 to 20 and rows from 20 to 152; section 1's header runs 152
    // to 172 and its row 0 starts at 172.
    list.headerHeights = {{0, 20}, {1, 20}};
    show(list);
    // y 10 falls in the header, which belongs to no row.
    EXPECT_FALSE(table->indexPathForRowAtPoint(QPoint(5, 10)).has_value());
    EXPECT_EQ(table->indexPathForRowAtPoint(QPoint(5, 20)), (IndexPath{0, 0}));
    // 20 + 88 + 43 = 151 is the last pixel of row 2.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPoint(5, 20 + 44 * 2 + 43)), (IndexPath{0, 2}));
    // 20 + 132 + 20 = 172 is just below section 1's header, on its first row.
    EXPECT_EQ(table->indexPathForRowAtPoint(QPoint(5, 20 + 44 * 3 + 20)), (IndexPath{1, 0}));
}

TEST_F(TableViewTest, ADataSourceThatGoesAwayLeavesAnEmptyTable)
{
    auto list = std::make_unique<RecordingList>(5);
    // A data source that is also a QObject, so its destruction can be observed.
    struct Owner : QObject, TableDataSource {
        int numberOfRowsInSection(TableView &, int) override { return 3; }
        std::unique_ptr<TableViewCell> cellForRow(TableView &, const IndexPath &) override
        {
            return std::make_unique<TableViewCell>();
        }
    };
    auto owner = std::make_unique<Owner>();
    TableView view;
    view.setDataSource(owner.get());
    EXPECT_EQ(view.numberOfRowsInSection(0), 3);
    // The source is destroyed without being cleared from the table; reloadData must then find no
    // source and report no sections.
    owner.reset();
    view.reloadData();
    EXPECT_EQ(view.numberOfSections(), 0);
}

} // namespace
