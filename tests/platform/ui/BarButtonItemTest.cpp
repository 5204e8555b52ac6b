/*
 * Checks BarButtonItem: system kinds keep fixed numeric values and default titles, and an action
 * runs from a bar tap or from trigger() only while the item is enabled and while its target lives,
 * with a later setAction replacing the earlier one. Title changes show up on the bar's button.
 */
#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

using ui::BarButtonItem;

// Add and Action show no text title, while Done, Cancel, Edit and Save show their names.
TEST(BarButtonItem, SystemKindsKeepThePlatformNumbersAndTexts)
{
    struct Case {
        BarButtonItem::SystemItem kind;
        int value;
        QString text;
    };
    const Case cases[] = {
        {BarButtonItem::SystemItem::Done, 0, "Done"},
        {BarButtonItem::SystemItem::Cancel, 1, "Cancel"},
        {BarButtonItem::SystemItem::Edit, 2, "Edit"},
        {BarButtonItem::SystemItem::Save, 3, "Save"},
        {BarButtonItem::SystemItem::Add, 4, ""},
        {BarButtonItem::SystemItem::Action, 9, ""},
    };
    for (const Case &c : cases) {
        BarButtonItem item(c.kind);
        EXPECT_EQ(static_cast<int>(c.kind), c.value);
        EXPECT_EQ(item.displayedTitle(), c.text);
        EXPECT_EQ(item.systemItem(), c.kind);
    }
    EXPECT_EQ(BarButtonItem(BarButtonItem::SystemItem::Done).style(), BarButtonItem::Style::Done);
}

TEST(BarButtonItem, ATapOnTheBarRunsTheActionWhileTheTargetLives)
{
    ui::NavigationBar bar;
    ui::NavigationItem navigationItem;
    // The navigation item is the parent, so it owns the item.
    auto *item = new BarButtonItem(BarButtonItem::SystemItem::Action, &navigationItem);
    navigationItem.setRightBarButtonItem(item);
    bar.setItems({&navigationItem});

    int runs = 0;
    auto target = std::make_unique<QObject>();
    item->setAction(target.get(), [&runs] { ++runs; });
    // The right item appears on the bar as a QAbstractButton.
    auto *button = qobject_cast<QAbstractButton *>(bar.rightItemWidget());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    item->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    item->trigger();
    EXPECT_EQ(runs, 1) << "a disabled item does nothing";

    item->setEnabled(true);
    // Destroying the target drops its action, so trigger() runs nothing.
    target.reset();
    item->trigger();
    EXPECT_EQ(runs, 1) << "the action goes with its target";
}

TEST(BarButtonItem, ALaterActionReplacesTheOneBeforeAndAnActionWithoutTargetRunsWhileTheItemLives)
{
    BarButtonItem item(BarButtonItem::SystemItem::Done);
    QObject target;
    QStringList runs;
    item.setAction(&target, [&runs] { runs << "first"; });
    item.setAction(&target, [&runs] { runs << "second"; });
    item.trigger();
    EXPECT_EQ(runs, QStringList{"second"});

    // A null target keeps the action for as long as the item lives.
    item.setAction(nullptr, [&runs] { runs << "untargeted"; });
    item.trigger();
    EXPECT_EQ(runs, (QStringList{"second", "untargeted"}));

    // An empty function replaces the earlier action and runs nothing.
    item.setAction(&target, {});
    item.trigger();
    EXPECT_EQ(runs, (QStringList{"second", "untargeted"})) << "an empty action runs nothing";
}

TEST(BarButtonItem, TitleChangesReachTheBar)
{
    ui::NavigationBar bar;
    ui::NavigationItem navigationItem;
    BarButtonItem item(QStringLiteral("Edit"), BarButtonItem::Style::Plain);
    navigationItem.setLeftBarButtonItem(&item);
    bar.setItems({&navigationItem});
    auto *button = qobject_cast<QAbstractButton *>(bar.leftItemWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Edit"));
    // The title change reaches the already created button at once.
    item.setTitle(QStringLiteral("Done"));
    EXPECT_EQ(button->text(), QStringLiteral("Done"));
}
