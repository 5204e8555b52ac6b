#include "ui/Application.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace ui;

TEST(Window, EachIdiomOpensWithinTheAvailableScreenAreaAtItsLayoutWidth)
{
    for (const UserInterfaceIdiom idiom : {UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad}) {
        SCOPED_TRACE(idiom == UserInterfaceIdiom::Pad ? "pad" : "phone");
        Application application(idiom);
        Window window;
        window.makeKeyAndVisible();
        const QRect available = window.screen()->availableGeometry();
        const QSize device = Window::screenSize(idiom);
        // The frame the window manager adds is known once the window shows; the window then fits again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }, 2000));
        EXPECT_EQ(window.width(), device.width());
        const int frameHeight = window.frameGeometry().height() - window.height();
        EXPECT_EQ(window.height(), std::min(device.height(), available.height() - frameHeight));
        EXPECT_FALSE(window.verticalScrollBar()->isVisible());
    }
}

// A window shorter than its screens' layouts shows the root at the layouts' size and scrolls over it.
TEST(Window, AWindowTooSmallForItsLayoutsScrollsOverTheRoot)
{
    Application application(UserInterfaceIdiom::Pad);
    ViewController root;
    Window window;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    window.setMinimumSize(0, 0); // as on a screen lower than the layouts
    window.resize(768, 400);
    const QSize layout = Window::minimumScreenSize(UserInterfaceIdiom::Pad);
    EXPECT_EQ(root.view()->size(), QSize(768, layout.height()));
    QScrollBar *bar = window.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), layout.height() - 400);

    QWheelEvent down(QPointF(300, 200), window.mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &down); // as a wheel that the root's views left alone
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(root.view()->y(), -bar->value());
    bar->setValue(bar->maximum());
    EXPECT_EQ(root.view()->geometry().bottom(), window.height() - 1) << "the root's foot can be reached";

    window.resize(768, 1024);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(root.view()->geometry(), window.rect());
}
