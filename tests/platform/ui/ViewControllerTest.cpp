/*
 * Tests ViewController's lifecycle: lazy view building, ownership of views and child screens,
 * ancestor lookup, appearance callbacks, modal presentation over a ui::Window, and the static
 * first-responder slot, plus how ContainerView hands back the widgets it hosts. RecordingScreen
 * writes "name.event" entries into a QStringList shared by several screens, so one list shows the
 * order of callbacks across them. Tests that delete screens with deleteLater call
 * flushDeferredDeletes before they check a QPointer. Each test that sets the first responder
 * leaves the slot null again.
 */
#include "RecordingScreen.h"

#include "ui/ContainerView.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

using ui::ViewController;

namespace {

// Overrides loadView to hand over its own label and count the calls, so tests can check that
// view() builds the view only once and returns the widget given to setView.
class LabelScreen : public ViewController {
public:
    int builds = 0;

protected:
    void loadView() override
    {
        ++builds;
        setView(new QLabel(QStringLiteral("custom")));
    }
};

// Delivers only DeferredDelete events, which are the objects queued by deleteLater; without it a
// QPointer to a screen deleted that way would still be non-null when checked.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(ViewController, BuildsItsViewOnceOnFirstUse)
{
    QStringList log;
    // The loads counter checks the lazy rule: zero before any view() call, and one after two calls
    // that return the same widget.
    RecordingScreen screen(QStringLiteral("a"), &log);
    EXPECT_FALSE(screen.isViewLoaded());
    EXPECT_EQ(screen.loads, 0);

    QWidget *first = screen.view();
    QWidget *second = screen.view();
    EXPECT_TRUE(screen.isViewLoaded());
    EXPECT_EQ(first, second);
    EXPECT_EQ(screen.loads, 1);
    EXPECT_EQ(first->size(), QSize(320, 568));
}

TEST(ViewController, UsesTheViewItsLoadViewHandsOver)
{
    LabelScreen screen;
    auto *label = qobject_cast<QLabel *>(screen.view());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("custom"));
    screen.view();
    EXPECT_EQ(screen.builds, 1);
}

TEST(ViewController, DeletesItsViewWithItself)
{
    QPointer<QWidget> view;
    {
        // The view is made inside the scope, so the screen's destructor must delete it; the
        // QPointer turns null when the widget is destroyed.
        ViewController screen;
        view = screen.view();
    }
    EXPECT_TRUE(view.isNull());
}

TEST(ViewController, TitleAlsoTitlesTheNavigationItem)
{
    ViewController screen;
    screen.setTitle(QStringLiteral("Settings"));
    EXPECT_EQ(screen.title(), QStringLiteral("Settings"));
    EXPECT_EQ(screen.navigationItem()->title(), QStringLiteral("Settings"));
}

TEST(ViewController, FindsTheNearestAncestorOfAType)
{
    ui::NavigationController outer;
    ViewController middle;
    ui::NavigationController inner;
    ViewController leaf;
    // The chain runs outer, middle, inner, leaf and mixes pushing with adding a child.
    // nearestAncestor must therefore skip middle, which is not a NavigationController, and begin
    // at the parent rather than at itself: inner finds outer, not inner.
    outer.pushViewController(&middle, false);
    middle.addChildViewController(&inner);
    inner.pushViewController(&leaf, false);

    EXPECT_EQ(leaf.parentViewController(), &inner);
    EXPECT_EQ(leaf.navigationController(), &inner);
    EXPECT_EQ(leaf.nearestAncestor<ui::NavigationController>(), &inner);
    EXPECT_EQ(inner.nearestAncestor<ui::NavigationController>(), &outer);
    EXPECT_EQ(middle.navigationController(), &outer);
    EXPECT_EQ(outer.navigationController(), nullptr);
    // outer has no parent, so the search finds nothing even when it asks for the base type.
    EXPECT_EQ(outer.nearestAncestor<ViewController>(), nullptr);
}

TEST(ViewController, AChildHasOneParentAtATime)
{
    ViewController first;
    ViewController second;
    ViewController child;
    first.addChildViewController(&child);
    // Adding the child to second moves it out of first's list rather than leaving it in both.
    second.addChildViewController(&child);
    EXPECT_EQ(child.parentViewController(), &second);
    EXPECT_TRUE(first.childViewControllers().isEmpty());
    EXPECT_EQ(second.childViewControllers(), QList<ViewController *>{&child});

    child.removeFromParentViewController();
    EXPECT_EQ(child.parentViewController(), nullptr);
    EXPECT_TRUE(second.childViewControllers().isEmpty());
}

TEST(ViewController, AChildOutlivesItsParent)
{
    ViewController child;
    child.view();
    {
        ViewController parent;
        // The parent dies first, and the child is expected to be detached, not deleted, with its
        // loaded view kept.
        parent.addChildViewController(&child);
    }
    EXPECT_EQ(child.parentViewController(), nullptr);
    EXPECT_TRUE(child.isViewLoaded());
}

TEST(ViewController, RunsEachAppearanceCallbackOncePerTransition)
{
    QStringList log;
    RecordingScreen screen(QStringLiteral("s"), &log);
    // The repeated begin and end calls are ignored, so the log holds one willAppear and one
    // didAppear. The view was not loaded before, so the first transition loads it and logs didLoad
    // ahead of the rest.
    screen.beginAppearanceTransition(true, false);
    screen.beginAppearanceTransition(true, false);
    screen.endAppearanceTransition();
    screen.endAppearanceTransition();
    screen.beginAppearanceTransition(false, true);
    screen.endAppearanceTransition();
    EXPECT_EQ(log, (QStringList{"s.didLoad", "s.willAppear", "s.didAppear", "s.willDisappear", "s.didDisappear"}));
    EXPECT_EQ(screen.appearanceState(), ViewController::AppearanceState::Disappeared);
}

TEST(ViewController, PassesAppearanceOnOnlyToChildrenShownInItsView)
{
    QStringList log;
    RecordingScreen parent(QStringLiteral("p"), &log);
    RecordingScreen shown(QStringLiteral("shown"), &log);
    RecordingScreen offstage(QStringLiteral("off"), &log);
    parent.addChildViewController(&shown);
    parent.addChildViewController(&offstage);
    // Only shown's view is placed inside the parent's view. offstage's view is loaded but has no
    // parent, so the parent's transition passes it over and it stays Disappeared. The parent's
    // callback of each kind runs before the child's.
    shown.view()->setParent(parent.view());
    offstage.view();
    log.clear();

    parent.beginAppearanceTransition(true, false);
    parent.endAppearanceTransition();
    EXPECT_EQ(log, (QStringList{"p.willAppear", "shown.willAppear", "p.didAppear", "shown.didAppear"}));
    EXPECT_EQ(offstage.appearanceState(), ViewController::AppearanceState::Disappeared);
}

TEST(ViewController, PresentsOverTheWindowAndDismissesFromEitherSide)
{
    QStringList log;
    RecordingScreen root(QStringLiteral("root"), &log);
    RecordingScreen modal(QStringLiteral("modal"), &log);
    ui::Window window;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    modal.view();

    // The same modal is presented twice, dismissed once by root and once by itself, and both times
    // the same callbacks and state are expected, which also shows it can be presented again after
    // a dismissal.
    for (const bool dismissFromPresented : {false, true}) {
        SCOPED_TRACE(dismissFromPresented);
        log.clear();
        bool presentedDone = false;
        // Even with animation on, the completion is expected to have run by the time the call
        // returns.
        root.presentViewController(&modal, true, [&] { presentedDone = true; });
        EXPECT_TRUE(presentedDone);
        EXPECT_EQ(root.presentedViewController(), &modal);
        EXPECT_EQ(modal.presentingViewController(), &root);
        EXPECT_TRUE(window.isAncestorOf(modal.view()));
        EXPECT_EQ(modal.view()->geometry(), window.rect());

        bool dismissed = false;
        ViewController &dismisser = dismissFromPresented ? static_cast<ViewController &>(modal) : root;
        dismisser.dismissViewController(true, [&] { dismissed = true; });
        EXPECT_TRUE(dismissed);
        EXPECT_EQ(root.presentedViewController(), nullptr);
        EXPECT_EQ(modal.presentingViewController(), nullptr);
        EXPECT_EQ(modal.view()->parentWidget(), nullptr);
        // The outgoing and incoming screens' will callbacks both come before either did callback,
        // in both directions.
        EXPECT_EQ(log, (QStringList{"root.willDisappear", "modal.willAppear", "root.didDisappear",
                                    "modal.didAppear", "modal.willDisappear", "root.willAppear",
                                    "modal.didDisappear", "root.didAppear"}));
    }
}

TEST(ViewController, DeletesAnOwnedPresentedScreenAfterDismissal)
{
    ViewController root;
    ui::Window window;
    window.setRootViewController(&root);
    auto modal = std::make_unique<ViewController>();
    QPointer<ViewController> watched = modal.get();
    // Passing a unique_ptr hands ownership to the presenter, which deletes the modal after
    // dismissal through a deferred delete; hence the flush.
    root.presentViewController(std::move(modal), false);
    ASSERT_EQ(root.presentedViewController(), watched.data());
    root.dismissViewController(false);
    flushDeferredDeletes();
    EXPECT_TRUE(watched.isNull());
}

TEST(ViewController, ABorrowedPresentedScreenSurvivesItsPresenter)
{
    // Passed as a raw pointer, the modal is only borrowed; when the presenter and window go first,
    // it keeps its view, now without a parent.
    ViewController modal;
    {
        ui::Window window;
        ViewController root;
        window.setRootViewController(&root);
        root.presentViewController(&modal, false);
        ASSERT_TRUE(window.isAncestorOf(modal.view()));
    }
    EXPECT_TRUE(modal.isViewLoaded());
    EXPECT_EQ(modal.view()->parentWidget(), nullptr);
    EXPECT_EQ(modal.presentingViewController(), nullptr);
}

// At quit the window goes before the shared screens, one of which may still present another.
TEST(ViewController, APresenterThatOutlivesItsWindowGoesQuietly)
{
    auto root = std::make_unique<ViewController>();
    auto modal = std::make_unique<ViewController>();
    QPointer<ViewController> watched = modal.get();
    {
        // The window is destroyed while root still presents its owned modal; root is reset
        // afterwards and must still take the modal with it.
        ui::Window window;
        window.setRootViewController(root.get());
        root->presentViewController(std::move(modal), false);
        ASSERT_EQ(root->presentedViewController(), watched.data());
    }
    root.reset();
    flushDeferredDeletes();
    EXPECT_TRUE(watched.isNull()) << "the owned presented screen goes with its presenter";
}

TEST(ViewController, APresentedScreenDeletedWhileShownUncoversTheWindow)
{
    QStringList log;
    RecordingScreen root(QStringLiteral("root"), &log);
    ui::Window window;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    auto modal = std::make_unique<ViewController>();
    root.presentViewController(modal.get(), false);
    // Counted while the modal covers the window, so one child fewer afterwards shows the cover was
    // removed.
    const int coveredChildren = int(window.children().size());
    log.clear();
    // Deleting a borrowed modal while it is shown clears the presenter's link and shows root
    // again, logging willAppear and didAppear.
    modal.reset();
    EXPECT_EQ(root.presentedViewController(), nullptr);
    EXPECT_EQ(log, (QStringList{"root.willAppear", "root.didAppear"}));
    EXPECT_EQ(int(window.children().size()), coveredChildren - 1) << "the cover is gone";
}

TEST(ViewController, OnlyAScreenThatCanBecomeFirstResponderDoes)
{
    // Overrides canBecomeFirstResponder to return true, which lets it take the static slot that
    // the plain screen is refused.
    class Responder : public ViewController {
    public:
        bool canBecomeFirstResponder() const override { return true; }
    };
    ViewController plain;
    Responder responder;
    EXPECT_FALSE(plain.becomeFirstResponder());
    EXPECT_EQ(ViewController::firstResponder(), nullptr);
    EXPECT_TRUE(responder.becomeFirstResponder());
    EXPECT_TRUE(responder.isFirstResponder());
    EXPECT_EQ(ViewController::firstResponder(), &responder);
    responder.resignFirstResponder();
    EXPECT_EQ(ViewController::firstResponder(), nullptr);
    {
        // Destroying the current first responder must clear the static slot, or firstResponder
        // would point at a dead object.
        Responder shortLived;
        shortLived.becomeFirstResponder();
    }
    EXPECT_EQ(ViewController::firstResponder(), nullptr);
}

TEST(ContainerView, HandsHostedWidgetsBackWhenItGoes)
{
    // The unique_ptr keeps owning guest; the container only hosts it. When the container goes,
    // guest is given back with no parent and hidden, while ownChild, an ordinary child, is
    // deleted.
    auto guest = std::make_unique<QWidget>();
    QPointer<QWidget> ownChild;
    {
        ui::ContainerView container;
        container.host(guest.get());
        ownChild = new QWidget(&container);
        EXPECT_TRUE(container.isHosting(guest.get()));
        EXPECT_EQ(guest->parentWidget(), &container);
    }
    EXPECT_TRUE(ownChild.isNull());
    EXPECT_EQ(guest->parentWidget(), nullptr);
    EXPECT_FALSE(guest->isVisible());
}
