/*
 * Tests WebBrowser, a view controller that hands its address to UrlOpener instead of showing the
 * page itself. The fixture installs a recording handler and shows a window whose navigation
 * controller starts on a plain settings screen, so each test pushes the browser onto a live stack.
 * Every test pops the browser again, so the stack no longer holds it when the local object goes
 * out of scope.
 */
#include "services/WebBrowser.h"

#include "services/UrlOpener.h"
#include "ui/Button.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <QTest>

#include <gtest/gtest.h>

using services::UrlOpener;
using services::WebBrowser;

namespace {

class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = UrlOpener::setHandler([this](const QUrl &url) {
            opened.push_back(url);
            return browserTakes;
        });
        window.setRootViewController(&navigation);
        window.makeKeyAndVisible();
    }
    void TearDown() override { UrlOpener::setHandler(previous); }

    UrlOpener::Handler previous;
    std::vector<QUrl> opened;
    bool browserTakes = true;
    // Declared before navigation, which takes its address, and both are declared before the window
    // that shows them.
    ui::ViewController settings;
    ui::NavigationController navigation{&settings};
    ui::Window window;
};

TEST_F(WebBrowserTest, TheAddressGoesToTheSystemBrowserWhenTheScreenFirstAppears)
{
    const QUrl donation(QStringLiteral("https://payments.example.com/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=X1"));
    WebBrowser browser(donation);
    EXPECT_TRUE(opened.empty());
    // Nothing opens at construction; the address is handed on only when the pushed screen appears,
    // and the title is the address's host.
    navigation.pushViewController(&browser, true);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], donation);
    EXPECT_EQ(browser.title(), QStringLiteral("payments.example.com"));

    // Popping and pushing again shows the screen a second time without opening the page. Only the
    // openAgain button opens it again, and timesOpened counts each hand-off the handler takes.
    navigation.popViewController(false);
    navigation.pushViewController(&browser, false);
    EXPECT_EQ(opened.size(), 1u) << "coming back does not open the page again";

    auto *again = browser.view()->findChild<ui::Button *>(QStringLiteral("openAgain"));
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(browser.timesOpened(), 2);
    navigation.popViewController(false);
}

TEST_F(WebBrowserTest, AddressesTheDesktopCannotOpenAreNotHandedOn)
{
    WebBrowser browser(QUrl(QStringLiteral("javascript:alert(1)")));
    // javascript has no handler, so nothing is handed on and the count stays at 0.
    navigation.pushViewController(&browser, false);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(browser.timesOpened(), 0);
    navigation.popViewController(false);
}

TEST_F(WebBrowserTest, APageNoBrowserTakesIsToldInAnAlert)
{
    browserTakes = false;
    ui::DialogHook::instance().clear();
    WebBrowser browser(QUrl(QStringLiteral("https://payments.example.com/donate")));
    // The hand-off is made once but the handler refuses it, so timesOpened stays 0 and the "Cannot
    // Open Page" alert is shown, naming the address.
    navigation.pushViewController(&browser, false);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(browser.timesOpened(), 0);
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Cannot Open Page");
    EXPECT_TRUE(alert->message.contains("payments.example.com/donate")) << alert->message.toStdString();
    ui::DialogHook::instance().pressButton(0);
    navigation.popViewController(false);
}

} // namespace
