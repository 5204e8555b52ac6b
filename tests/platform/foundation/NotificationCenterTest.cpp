/*
 * Tests NotificationCenter, which calls observers registered for one name, or for every name when
 * given an empty QString. Each observer is tied to an owner QObject and is removed when that owner
 * is destroyed, or when it is removed by its token.
 */
#include "foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>

using foundation::Notification;
using foundation::NotificationCenter;

TEST(NotificationCenterTest, NamedAndEveryNameObserversAreCalledAndGoAwayWithTheirOwner)
{
    NotificationCenter center;
    QStringList seen;
    {
        auto named = std::make_unique<QObject>();
        QObject every;
        // Both observers see ThemeChanged, the named one first. Only the every-name observer sees
        // Other.
        center.addObserver(named.get(), "ThemeChanged", [&](const Notification &n) { seen << "named:" + n.name; });
        center.addObserver(&every, QString(), [&](const Notification &n) { seen << "every:" + n.name; });
        center.post("ThemeChanged");
        // Posted with no sender and a user-info map holding key = 1.
        center.post("Other", nullptr, {{"key", 1}});
        EXPECT_EQ(seen, (QStringList{"named:ThemeChanged", "every:ThemeChanged", "every:Other"}));
        // Destroying the named owner drops its observer; leaving the block then destroys the other
        // owner.
        named.reset();
        EXPECT_EQ(center.observerCount(), 1);
    }
    EXPECT_EQ(center.observerCount(), 0);
    center.post("ThemeChanged"); // nobody left to call
    EXPECT_EQ(seen.size(), 3);
}

TEST(NotificationCenterTest, AnObserverMayRemoveItselfWhileCalled)
{
    NotificationCenter center;
    QObject owner;
    int calls = 0;
    int token = 0;
    // The lambda captures token by reference, so it sees the value addObserver returned once it
    // runs.
    token = center.addObserver(&owner, "X", [&](const Notification &) {
        ++calls;
        center.removeObserver(token);
    });
    center.post("X");
    center.post("X");
    // The observer removed itself during the first post, so the second post calls nothing.
    EXPECT_EQ(calls, 1);
}
