/*
 * Tests TableViewController. Its view is a TableView for which the controller is both data source
 * and delegate, and whether a clicked row stays selected across a push and pop of another
 * controller depends on clearsSelectionOnViewWillAppear.
 */
#include "ui/NavigationController.h"
#include "ui/TableViewController.h"
#include "ui/Window.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ui;

namespace {

class Rows : public TableViewController {
public:
    using TableViewController::TableViewController;
    // Every section reports 8 rows, which the first test reads back through the table.
    int numberOfRowsInSection(TableView &, int) override { return 8; }
    std::unique_ptr<TableViewCell> cellForRow(TableView &table, const IndexPath &path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("Cell"));
        if (!cell)
            cell = std::make_unique<TableViewCell>(TableViewCellStyle::Default, QStringLiteral("Cell"));
        cell->textLabel()->setText(QString::number(path.row));
        return cell;
    }
    void didSelectRow(TableView &, const IndexPath &path) override { taps.push_back(path); }
    std::vector<IndexPath> taps;
};

} // namespace

TEST(TableViewController, TheViewIsATableServedByTheController)
{
    Rows grouped(TableViewStyle::Grouped);
    TableView *table = grouped.tableView();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(grouped.view(), table);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->dataSource(), &grouped);
    EXPECT_EQ(table->delegate(), &grouped);
    EXPECT_EQ(table->numberOfRowsInSection(0), 8);
    // A controller built without a style gets a plain table.
    EXPECT_EQ(Rows().tableView()->style(), TableViewStyle::Plain);
}

TEST(TableViewController, TheSelectionIsClearedWhenTheScreenComesBack)
{
    for (const bool clears : {true, false}) {
        Rows list;
        list.setClearsSelectionOnViewWillAppear(clears);
        ViewController other;
        NavigationController navigation(&list);
        Window window;
        window.setRootViewController(&navigation);
        window.makeKeyAndVisible();
        // Row 2's cell is on screen once the window is visible; the click goes through the table's
        // own click handling, so taps records it.
        QTest::mouseClick(list.tableView()->cellForRowAtIndexPath({0, 2}), Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_EQ(list.taps.size(), 1u);
        navigation.pushViewController(&other, false);
        navigation.popViewController(false);
        // Pushing another controller and popping back without animation makes the list appear
        // again. With clearing on, the selection is gone; with it off, row 2 stays selected.
        EXPECT_EQ(list.tableView()->indexPathForSelectedRow().has_value(), !clears);
    }
}
