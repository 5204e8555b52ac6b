/*
 * Tests the settings screen one behaviour at a time, over a fake services object and a private
 * settings store that SetUp clears of the keys the screen reads. Desktop points the XDG variables
 * at a temporary directory and swaps in a URL handler that records each address and answers with
 * accepts. Tests can therefore see what was opened and install a scheme application. OnScreen
 * builds the application, services, screen, navigation controller and window in that order and
 * shows them. Dialogs are read and pressed through the DialogHook singleton, which SetUp clears
 * and TearDown empties.
 */
#include "shell/SettingsViewController.h"
#include "shell/ThemeController.h"

#include "common/SettingsKeys.h"
#include "support/FakeAppServices.h"
#include "foundation/Settings.h"
#include "services/Analytics.h"
#include "services/FeedbackForm.h"
#include "services/SkinManager.h"
#include "services/UrlOpener.h"
#include "services/WebBrowser.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/DialogHook.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/SideMenuContainer.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable failures.
[[maybe_unused]] static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using foundation::Settings;
using Maker = SettingsViewController::MakerAccounts;

// Every address handed to the desktop, and which schemes have an application: a private XDG
// configuration in which an application can be installed for a scheme.
class Desktop {
public:
    // The four variables are saved first so the destructor can put them back. The data and config
    // search lists point at a directory that is never created, so only applications installed by
    // installApplicationFor are found.
    Desktop()
    {
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", dir_.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
        qputenv("XDG_DATA_DIRS", dir_.filePath("none").toUtf8());
        qputenv("XDG_CONFIG_DIRS", dir_.filePath("none").toUtf8());
        QDir().mkpath(dir_.filePath("data/applications"));
        // Every address handed to the opener is appended to opened, in order, and the handler
        // answers with whatever accepts holds at the moment of the call.
        previous_ = services::UrlOpener::setHandler([this](const QUrl &url) {
            opened.push_back(url);
            return accepts;
        });
    }
    ~Desktop()
    {
        // Puts back the previous handler and each saved variable value.
        services::UrlOpener::setHandler(previous_);
        for (const auto &[name, value] : saved_)
            qputenv(name, value);
    }

    void installApplicationFor(const QString &scheme)
    {
        // Writes a desktop entry whose MimeType declares x-scheme-handler for the scheme, the XDG
        // way of registering an application for an address scheme. A second call for the same
        // scheme rewrites the same file.
        QFile file(dir_.filePath("data/applications/" + scheme + "-client.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Client\nExec=client %u\nMimeType=x-scheme-handler/" +
                   scheme.toUtf8() + ";\n");
    }

    std::vector<QUrl> opened;
    bool accepts = true; // false: nothing on the desktop takes an address

private:
    // Removed with its contents when the Desktop is destroyed, so the applications installed by
    // each test vanish with it.
    QTemporaryDir dir_;
    std::vector<std::pair<const char *, QByteArray>> saved_;
    services::UrlOpener::Handler previous_;
};

// The settings screen in a navigation controller on screen, as the side menu shows it.
struct OnScreen {
    // Declared first so the application object exists before any widget is built and is destroyed
    // after all of them.
    ui::Application application;
    testsupport::FakeAppServices services;
    // Holds a reference to services and is the navigation controller's root, so these members must
    // stay in this order.
    SettingsViewController settings{services};
    ui::NavigationController navigation{&settings};
    ui::Window window;

    // Over the stored settings the test hands, shown first in the skin given, when one is.
    explicit OnScreen(Settings &stored, const QString &skin = {})
        : services(stored)
    {
        // The skin is switched before the window is shown, so the first appearance already uses
        // it.
        if (!skin.isEmpty())
            services.skins().switchToTheme(skin);
        window.setRootViewController(&navigation);
        window.makeKeyAndVisible();
    }

    // Shows the screen again, as a later visit does.
    void reappear()
    {
        // Hiding and showing the window makes the screen appear again. Tests use this to rebuild
        // the switch row and to count another screen view.
        window.hide();
        window.show();
    }

    ui::TableView &table() { return *settings.tableView(); }
    ui::TableViewCell *cell(int section) { return table().cellForRowAtIndexPath({section, 0}); }
    // Calls the table delegate method directly, as a tap on row 0 of the section would.
    void tap(int section) { settings.didSelectRow(table(), {section, 0}); }
};

class SettingsViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen's keys are removed so that each test starts from what the code yields without
        // them, and only what a test sets itself is present.
        Settings &settings = stored.settings;
        for (const char *key : {"searchAssume", "theme", "makerTwitterHandle", "developerTwitterHandle",
                                "twitterWebHost", "makerSupportAddress"})
            settings.remove(QLatin1String(key));
        // Screens made after this start in "Dark", as a switch on an earlier launch leaves it.
        settings.setString(services::SkinManager::currentSkinSettingsKey, QStringLiteral("Dark"));
        // Cleared so that last() reports only dialogs raised during this test.
        ui::DialogHook::instance().clear();
    }
    void TearDown() override
    {
        // Open dialogs are dismissed and deferred deletions are run before the fixture's store and
        // desktop are destroyed.
        while (ui::DialogHook::instance().openCount() > 0)
            ui::DialogHook::instance().pressButton(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the screens store, and what a new launch would read.
    testsupport::OwnSettings stored;
    // A new Desktop per test gives each test its own temporary directory, its own record of opened
    // addresses, and accepts set back to true.
    Desktop desktop;
};

TEST_F(SettingsViewControllerTest, ListsFourOneRowSectionsWithTheTaggingNoteUnderTheSwitch)
{
    OnScreen screen(stored.settings);
    ui::TableView &table = screen.table();
    EXPECT_EQ(table.style(), ui::TableViewStyle::Grouped);
    ASSERT_EQ(table.numberOfSections(), 4);
    const QStringList texts{"Skins", "Update Library", "zEziroz Tagging", "Contact Us"};
    for (int section = 0; section < 4; ++section) {
        SCOPED_TRACE(texts[section].toStdString());
        EXPECT_EQ(table.numberOfRowsInSection(section), 1);
        ASSERT_NE(screen.cell(section), nullptr);
        EXPECT_EQ(screen.cell(section)->textLabel()->text(), texts[section]);
        EXPECT_TRUE(table.headerTitleForSection(section).isEmpty());
        // The footer is empty exactly when the section is not 2, so sections 0, 1 and 3 have none.
        EXPECT_EQ(table.footerTitleForSection(section).isEmpty(), section != 2);
    }
    EXPECT_TRUE(table.footerTitleForSection(2).startsWith("Turned on, this setting will tag and store files"));
    EXPECT_EQ(screen.cell(3)->textLabel()->textAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(screen.cell(2)->accessoryView(), screen.settings.assumeSwitch());
    EXPECT_EQ(screen.settings.title(), "Settings");
}

TEST_F(SettingsViewControllerTest, TheSwitchShowsTheStoredFlagAtEachAppearance)
{
    stored.settings.setValue(settingsKeys::searchAssume, true);
    OnScreen screen(stored.settings);
    // A QPointer, because rebuilding the row may delete this switch; the pointer then reads null
    // instead of dangling.
    QPointer<ui::Switch> first = screen.settings.assumeSwitch();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isOn());

    // Changed elsewhere while the screen was away: the next visit shows the new value.
    stored.settings.setValue(settingsKeys::searchAssume, false);
    // The stored flag is read again on this appearance, so the new switch is off.
    screen.reappear();
    ui::Switch *second = screen.settings.assumeSwitch();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data()) << "each build of the row makes a new switch";
    EXPECT_FALSE(second->isOn());

    stored.settings.setValue(settingsKeys::searchAssume, true);
    screen.reappear();
    EXPECT_TRUE(screen.settings.assumeSwitch()->isOn());
}

TEST_F(SettingsViewControllerTest, FlippingTheSwitchWritesTheFlagAtOnce)
{
    stored.settings.setValue(settingsKeys::searchAssume, true);
    OnScreen screen(stored.settings);
    ui::Switch *toggle = screen.settings.assumeSwitch();
    ASSERT_NE(toggle, nullptr);

    toggle->click();
    EXPECT_FALSE(toggle->isOn());
    // The in-memory store changes on the click itself, with no save step.
    EXPECT_FALSE(stored.settings.value(settingsKeys::searchAssume));
    // On disk, while the screen is still shown.
    ASSERT_TRUE(stored.settings.flush());
    // A separate Settings object reading the same file proves the value reached disk. The contains
    // check rules out a false that is only a missing key's default.
    Settings onDisk(stored.settings.filePath());
    EXPECT_TRUE(onDisk.contains(settingsKeys::searchAssume.name));
    EXPECT_FALSE(onDisk.value(settingsKeys::searchAssume));

    toggle->click();
    ASSERT_TRUE(stored.settings.flush());
    EXPECT_TRUE(Settings(stored.settings.filePath()).value(settingsKeys::searchAssume));
}

TEST_F(SettingsViewControllerTest, RowTapsPushTheSkinPickerRescanOrDoNothing)
{
    OnScreen screen(stored.settings);
    const bool flagBefore = stored.settings.value(settingsKeys::searchAssume);

    // The tagging row reacts to no tap: no push, no flag change, no address opened and no rescan.
    screen.tap(2); // the tagging row itself
    EXPECT_EQ(screen.navigation.topViewController(), &screen.settings);
    EXPECT_EQ(stored.settings.value(settingsKeys::searchAssume), flagBefore);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(screen.services.rescans, 0);

    // The Update Library row asks the services for exactly one rescan and pushes nothing.
    screen.tap(1);
    EXPECT_EQ(screen.services.rescans, 1);
    EXPECT_EQ(screen.navigation.topViewController(), &screen.settings);

    screen.tap(0);
    EXPECT_NE(qobject_cast<ThemeController *>(screen.navigation.topViewController()), nullptr);
}

TEST_F(SettingsViewControllerTest, ARestartFromThePickerItOpenedIsAnnouncedBeforeTheProcessEnds)
{
    OnScreen screen(stored.settings);
    QStringList steps;
    // Each step is recorded so the order of the announcement and the exit request can be compared
    // at the end.
    QObject::connect(&screen.settings, &SettingsViewController::skinRestarting, [&] { steps << "restarting"; });
    screen.tap(0);
    auto *picker = qobject_cast<ThemeController *>(screen.navigation.topViewController());
    ASSERT_NE(picker, nullptr);
    QObject::connect(picker, &ThemeController::exitRequested, [&](int) { steps << "exit"; });

    // Row 1 of the picker, then button 0 of the dialog it raises, which the test treats as Cancel:
    // nothing is recorded.
    picker->didSelectRow(*picker->tableView(), {0, 1});
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0)); // Cancel
    EXPECT_TRUE(steps.isEmpty());

    picker->didSelectRow(*picker->tableView(), {0, 0});
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1)); // Restart
    // Row 0, then button 1: skinRestarting from the screen must arrive before exitRequested from
    // the picker.
    EXPECT_EQ(steps, (QStringList{"restarting", "exit"}));
}

// The picker the screen opens is made with the screen's own services: its restart saves there.
TEST_F(SettingsViewControllerTest, ThePickerItOpensSavesTheStoreThroughTheScreensServices)
{
    OnScreen screen(stored.settings);
    screen.tap(0);
    auto *picker = qobject_cast<ThemeController *>(screen.navigation.topViewController());
    ASSERT_NE(picker, nullptr);
    QObject::connect(picker, &ThemeController::exitRequested, [](int) {});
    picker->didSelectRow(*picker->tableView(), {0, 0});
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(1)); // Restart
    EXPECT_EQ(screen.services.saves, 1);
}

TEST_F(SettingsViewControllerTest, EachContactTapOpensANewFormToTheSupportAddress)
{
    // A support address set before the screen is built is the one each form addresses.
    stored.settings.setString(QStringLiteral("makerSupportAddress"), QStringLiteral("help@maker.example"));
    OnScreen screen(stored.settings);
    screen.tap(3);
    QPointer<services::FeedbackForm> first = screen.settings.feedbackViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(screen.navigation.topViewController(), first.data());
    EXPECT_EQ(first->toRecipients(), QStringList{"help@maker.example"});
    EXPECT_EQ(first->topics(), services::FeedbackForm::defaultTopics());

    // Popped without animation so that the next tap runs against the settings screen at once.
    screen.navigation.popViewController(false);
    screen.tap(3);
    services::FeedbackForm *second = screen.settings.feedbackViewController();
    ASSERT_NE(second, nullptr);
    // A second tap builds a new form instead of reusing the first.
    EXPECT_NE(second, first.data());
    EXPECT_EQ(screen.navigation.topViewController(), second);
    EXPECT_EQ(second->toRecipients(), QStringList{"help@maker.example"});
    EXPECT_TRUE(desktop.opened.empty()) << "the form sends nothing by itself";
}

// Finds a footer button of 50 by 50 at the given x and top 0. Geometry is relative to the button's
// own parent, so the coordinates are those in its parent. Returns null when none matches.
ui::Button *glyphButtonAt(QWidget *footer, int x)
{
    for (auto *button : footer->findChildren<ui::Button *>())
        if (button->geometry() == QRect(x, 0, 50, 50))
            return button;
    return nullptr;
}

TEST_F(SettingsViewControllerTest, TheFooterHoldsThreeGlyphButtonsADonationButtonAndTheThanks)
{
    OnScreen screen(stored.settings);
    QWidget *footer = screen.table().tableFooterView();
    ASSERT_NE(footer, nullptr);
    // The glyph buttons stand at x 25, 135 and 245, 110 apart. The middle one's centre is 135 + 25
    // = 160, half of a 320 layout.
    EXPECT_EQ(footer->height(), 250);
    for (int x : {25, 135, 245}) {
        ui::Button *button = glyphButtonAt(footer, x);
        ASSERT_NE(button, nullptr) << x;
        EXPECT_FALSE(button->backgroundImage(ui::ControlState::Normal).isNull());
        EXPECT_FALSE(button->backgroundImage(ui::ControlState::Highlighted).isNull());
    }
    // The bird's disc in its blue, at the left of the disc (grid x 40, y 256).
    const QImage bird = glyphButtonAt(footer, 25)->backgroundImage(ui::ControlState::Normal).image();
    // Maps a 512-unit grid onto the image with one pixel of margin. For a 101-pixel image the
    // scale is 100 / 512, so grid (40, 256) lands on pixel (8, 51) after truncation.
    const double scale = (bird.width() - 1) / 512.0;
    // Colours are compared through rgb(), so the alpha channel is ignored.
    EXPECT_EQ(bird.pixelColor(int(1 + 40 * scale), int(1 + 256 * scale)).rgb(), QColor::fromRgbF(0.251f, 0.6f, 1.0f).rgb());

    QStringList labels;
    for (auto *label : footer->findChildren<ui::Label *>())
        labels << label->text();
    // Exactly two labels: the thanks heading and one other.
    EXPECT_EQ(labels.size(), 2);
    EXPECT_TRUE(labels.contains("Special Thanks:"));

    ui::Button *donation = nullptr;
    // The donation button is found by its exact geometry, 164 by 62 at (80, 75).
    for (auto *button : footer->findChildren<ui::Button *>())
        if (button->geometry() == QRect(80, 75, 164, 62))
            donation = button;
    ASSERT_NE(donation, nullptr);
    EXPECT_EQ(donation->backgroundImage(ui::ControlState::Normal).name(), "paypal");
}

TEST_F(SettingsViewControllerTest, TheFooterStandsCentredAndWholeAtEveryWindowWidth)
{
    OnScreen screen(stored.settings);
    QWidget *footer = screen.table().tableFooterView();
    ASSERT_NE(footer, nullptr);
    for (int width : {240, 320, 700, 1000}) {
        SCOPED_TRACE(width);
        // Widths run from below the 320 layout to well above it, and every footer child is checked
        // in viewport coordinates.
        screen.window.resize(width, 568);
        const QWidget *viewport = screen.table().viewport();
        EXPECT_GE(viewport->width(), 320) << "the window keeps the width its screens are laid out for";
        for (const QWidget *child : footer->findChildren<QWidget *>()) {
            // Only buttons and labels are checked. Each must span no column left of 0 and none
            // right of the viewport's last column.
            if (!qobject_cast<const ui::Button *>(child) && !qobject_cast<const ui::Label *>(child))
                continue;
            const QRect inViewport(child->mapTo(viewport, QPoint(0, 0)), child->size());
            EXPECT_GE(inViewport.left(), 0) << child->metaObject()->className();
            EXPECT_LE(inViewport.right(), viewport->width() - 1) << child->metaObject()->className();
        }
        // The middle glyph stands on the middle of the table.
        const ui::Button *middle = glyphButtonAt(footer, 135);
        ASSERT_NE(middle, nullptr);
        // The middle glyph's centre must lie within 2 pixels of the viewport's middle, so at 1000
        // wide the footer is centred rather than pinned left.
        EXPECT_NEAR(middle->mapTo(viewport, middle->rect().center()).x(), viewport->width() / 2, 2);
    }
}

TEST_F(SettingsViewControllerTest, GlyphButtonsOpenTheAccountInTheApplicationOrElseOnTheWeb)
{
    struct Network {
        int x;
        QString scheme;
        QUrl application;
        QUrl web;
    };
    // Built from the cleared store, so the handles and ids are whatever fromSettings yields with
    // those keys removed.
    const Maker maker = Maker::fromSettings(stored.settings);
    const std::vector<Network> networks{
        {25, "twitter", QUrl("twitter://user?screen_name=" + maker.twitterHandle),
         QUrl("https://twitter.com/" + maker.twitterHandle)},
        {135, "gplus", QUrl("gplus://plus.google.com/u/" + maker.googlePlusProfileId + "/"),
         QUrl("https://plus.google.com/" + maker.googlePlusProfileId)},
        {245, "fb", QUrl("fb://profile/" + maker.facebookProfileId),
         QUrl("https://www.facebook.com/profile.php?id=" + maker.facebookProfileId)},
    };
    OnScreen screen(stored.settings);
    QWidget *footer = screen.table().tableFooterView();
    for (const Network &network : networks) {
        SCOPED_TRACE(network.scheme.toStdString());
        ui::Button *button = glyphButtonAt(footer, network.x);
        ASSERT_NE(button, nullptr);
        desktop.opened.clear();
        button->click();
        // With no application for the scheme on the desktop, one click opens only the web address.
        ASSERT_EQ(desktop.opened.size(), 1u);
        EXPECT_EQ(desktop.opened[0], network.web);

        // Installing a desktop entry for the scheme makes the same button open the application
        // address instead. Entries from earlier networks stay installed, but they are for other
        // schemes.
        desktop.installApplicationFor(network.scheme);
        desktop.opened.clear();
        button->click();
        ASSERT_EQ(desktop.opened.size(), 1u);
        EXPECT_EQ(desktop.opened[0], network.application);
    }
}

TEST_F(SettingsViewControllerTest, AButtonWhoseAddressNothingTakesSaysSo)
{
    OnScreen screen(stored.settings);
    ui::DialogHook::instance().clear();
    // The handler now refuses every address, as if nothing on the desktop took it.
    desktop.accepts = false;
    ui::Button *bird = glyphButtonAt(screen.table().tableFooterView(), 25);
    ASSERT_NE(bird, nullptr);
    bird->click();
    // One address is tried, and once it is refused no second one is tried.
    ASSERT_EQ(desktop.opened.size(), 1u);
    const auto alert = ui::DialogHook::instance().last();
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->title, "Cannot Open Page");
    // The alert names the refused address in its display form.
    EXPECT_TRUE(alert->message.contains(desktop.opened[0].toDisplayString())) << alert->message.toStdString();
    ui::DialogHook::instance().pressButton(0);
}

TEST_F(SettingsViewControllerTest, TheDonationButtonActsOnTouchDown)
{
    OnScreen screen(stored.settings);
    QWidget *footer = screen.table().tableFooterView();
    ui::Button *donation = nullptr;
    for (auto *button : footer->findChildren<ui::Button *>())
        if (button->geometry() == QRect(80, 75, 164, 62))
            donation = button;
    ASSERT_NE(donation, nullptr);

    // Only a press, at (80, 30) inside the 164 by 62 button. The browser must already be on the
    // navigation stack before any release.
    QTest::mousePress(donation, Qt::LeftButton, {}, QPoint(80, 30));
    auto *browser = qobject_cast<services::WebBrowser *>(screen.navigation.topViewController());
    ASSERT_NE(browser, nullptr) << "before the finger lifts";
    ASSERT_EQ(desktop.opened.size(), 1u);
    const QUrl page = browser->url();
    // The address handed to the opener and the browser's page are the same.
    EXPECT_EQ(desktop.opened[0], page);
    EXPECT_EQ(page.scheme(), "https");
    EXPECT_EQ(page.host(), "www.paypal.com");
    EXPECT_EQ(page.path(), "/cgi-bin/webscr");
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue("cmd"), "_s-xclick");
    // The button id comes from the maker accounts read from the same store.
    EXPECT_EQ(query.queryItemValue("hosted_button_id"), Maker::fromSettings(stored.settings).donationButtonId);
    QTest::mouseRelease(donation, Qt::LeftButton, {}, QPoint(80, 30));
    // Two view controllers, the settings screen and the browser, so the release pushes nothing
    // more.
    EXPECT_EQ(screen.navigation.viewControllers().size(), 2) << "the release does nothing more";
}

TEST_F(SettingsViewControllerTest, TheDeveloperSheetFollowsTheDeveloperOrCancels)
{
    stored.settings.setString(QStringLiteral("developerTwitterHandle"), QStringLiteral("dev_person"));
    OnScreen screen(stored.settings);
    ui::BarButtonItem *more = screen.settings.navigationItem()->rightBarButtonItem();
    ASSERT_NE(more, nullptr);
    // The right bar item is the system Action item that opens the developer sheet.
    EXPECT_EQ(more->systemItem(), ui::BarButtonItem::SystemItem::Action);

    more->trigger();
    auto sheet = ui::DialogHook::instance().last();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->kind, ui::DialogHook::Kind::ActionSheet);
    EXPECT_EQ(sheet->title, "Developer Info");
    EXPECT_EQ(sheet->buttonTitles, (QStringList{"Follow @dev_person", "Cancel"}));
    // The follow button takes its handle from the developer handle set above, and the sheet has no
    // destructive button.
    EXPECT_EQ(sheet->destructiveButtonIndex, -1);
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(sheet->cancelButtonIndex));
    EXPECT_TRUE(desktop.opened.empty());

    more->trigger();
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(0));
    ASSERT_EQ(desktop.opened.size(), 1u);
    // No application is installed for the scheme in this test, so following opens the web page of
    // the handle.
    EXPECT_EQ(desktop.opened[0], QUrl("https://twitter.com/dev_person"));
}

// Handles and addresses come from the settings; whatever they hold stays one path segment or one
// query value.
TEST_F(SettingsViewControllerTest, SettingsValuesCannotReshapeTheAddresses)
{
    Maker maker = Maker::fromSettings(stored.settings);
    // A handle with a slash, a parent step, a query and a fragment, and a button id that carries
    // an extra query pair.
    maker.twitterHandle = QStringLiteral("evil/../x?y=1#z");
    maker.donationButtonId = QStringLiteral("id&cmd=other");

    const auto twitter = SettingsViewController::twitterAccount(maker);
    EXPECT_EQ(twitter.onTheWeb.host(), "twitter.com");
    // Exactly one slash in the encoded path means the handle's own slash was percent-encoded.
    // Decoding gives back a slash plus the handle unchanged.
    EXPECT_EQ(twitter.onTheWeb.path(QUrl::FullyEncoded).count('/'), 1);
    EXPECT_EQ(QUrl::fromPercentEncoding(twitter.onTheWeb.path(QUrl::FullyEncoded).toUtf8()), "/" + maker.twitterHandle);
    EXPECT_FALSE(twitter.onTheWeb.hasQuery());
    EXPECT_FALSE(twitter.onTheWeb.hasFragment());
    const QUrlQuery inApp(twitter.inApplication);
    // The application address keeps a single query item, screen_name, whose decoded value is the
    // whole handle.
    EXPECT_EQ(inApp.queryItems().size(), 1);
    EXPECT_EQ(inApp.queryItemValue("screen_name", QUrl::FullyDecoded), maker.twitterHandle);
    EXPECT_FALSE(twitter.inApplication.hasFragment());

    const QUrlQuery donation(SettingsViewController::donationPage(maker));
    // Two items, cmd and hosted_button_id. The ampersand in the id is encoded, so it adds no third
    // pair and cmd stays as set.
    EXPECT_EQ(donation.queryItems().size(), 2);
    EXPECT_EQ(donation.queryItemValue("cmd"), "_s-xclick");
    EXPECT_EQ(donation.queryItemValue("hosted_button_id", QUrl::FullyDecoded), maker.donationButtonId);
}

TEST_F(SettingsViewControllerTest, EachAppearanceDressesTheBarInTheSkinAndCountsAScreenView)
{
    struct Case {
        QString skin;
        ui::BarStyle barStyle;
    };
    // Each skin name pairs with the bar style its appearance must set, and a fresh screen per case
    // gives fresh fake services.
    for (const Case &c : {Case{"Dark", ui::BarStyle::Black}, Case{"iTunes", ui::BarStyle::Default}}) {
        SCOPED_TRACE(c.skin.toStdString());
        OnScreen screen(stored.settings, c.skin);
        const services::SkinManager &skins = screen.services.skins();
        // The status bar is reset before the appearance, so the light content seen afterwards is
        // set by that appearance in both skins.
        screen.application.setStatusBarStyle(ui::Application::StatusBarStyle::Default);
        screen.reappear();
        ui::NavigationBar *bar = screen.navigation.navigationBar();
        EXPECT_EQ(bar->barStyle(), c.barStyle);
        EXPECT_EQ(bar->titleTextAttributes().foregroundColor, skins.colorForKey("navigationText"));
        EXPECT_EQ(screen.application.statusBarStyle(), ui::Application::StatusBarStyle::LightContent);
        // Each screen's own services count from nothing.
        EXPECT_EQ(screen.services.tracker.recordedScreenViews().count("Settings"), 2);
    }
}

TEST_F(SettingsViewControllerTest, TheMenuButtonOpensTheSideMenu)
{
    ui::Application application;
    testsupport::FakeAppServices services{stored.settings};
    SettingsViewController settings{services};
    // The navigation controller and the menu are handed over by unique_ptr and owned by the
    // container. Settings is declared before the container, so it outlives the navigation
    // controller that holds it.
    auto navigation = std::make_unique<ui::NavigationController>(&settings);
    auto menu = std::make_unique<ui::ViewController>();
    ui::SideMenuContainer container(std::move(navigation), std::move(menu));
    ui::Window window;
    window.setRootViewController(&container);
    window.makeKeyAndVisible();

    ui::BarButtonItem *left = settings.navigationItem()->leftBarButtonItem();
    ASSERT_NE(left, nullptr);
    auto *button = qobject_cast<ui::Button *>(left->customView());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(20, 20));
    EXPECT_EQ(button->backgroundImage(ui::ControlState::Normal).name(), "iconSlide");
    EXPECT_FALSE(container.isMenuVisible());
    button->click();
    EXPECT_TRUE(container.isMenuVisible());
}

} // namespace

namespace {

// Tabs through the window until the widget has the keyboard; answers whether it got there and
// collects every stop on the way.
bool tabTo(QWidget *target, QSet<QWidget *> *stops = nullptr)
{
    // At most 40 presses, so a target that Tab never reaches ends the loop with false instead of
    // cycling forever. Each press goes to whichever widget holds focus then.
    for (int tab = 0; tab < 40 && QApplication::focusWidget() != target; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Stops are collected only when asked for, and only while some widget holds the focus.
        if (stops && QApplication::focusWidget())
            stops->insert(QApplication::focusWidget());
    }
    return QApplication::focusWidget() == target;
}

void showActive(OnScreen &screen)
{
    screen.window.activateWindow();
    // Waits for activation and requires a focused widget, because tabTo sends every Tab to the
    // current focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen.window));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
}

} // namespace

// Every control of the screen is a Tab stop that comes into view when it has the keyboard and that
// the keys press: the bar's buttons, the list, the tagging switch and the footer's buttons.
TEST_F(SettingsViewControllerTest, EveryControlIsReachedWithTabAndPressedWithTheKeys)
{
    // Starts on, so Space turning the switch shows as false in the store.
    stored.settings.setValue(settingsKeys::searchAssume, true);
    OnScreen screen(stored.settings);
    screen.window.resize(320, 568);
    ASSERT_NO_FATAL_FAILURE(showActive(screen));
    QWidget *footer = screen.table().tableFooterView();
    ui::Button *donation = nullptr;
    for (auto *button : footer->findChildren<ui::Button *>())
        if (button->geometry() == QRect(80, 75, 164, 62))
            donation = button;
    ASSERT_NE(donation, nullptr);
    QWidget *share = screen.navigation.navigationBar()->rightItemWidget();
    ASSERT_NE(share, nullptr);

    QSet<QWidget *> stops;
    // Listed in Tab order. Each tabTo continues from where the previous one stopped, so each
    // control must be reached within 40 presses of the one before it.
    const QList<QWidget *> controls{screen.navigation.navigationBar()->leftItemWidget(), share, &screen.table(),
                                    screen.settings.assumeSwitch(), glyphButtonAt(footer, 25),
                                    glyphButtonAt(footer, 135), glyphButtonAt(footer, 245), donation};
    for (QWidget *control : controls) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(tabTo(control, &stops)) << control->metaObject()->className() << " is not reached with Tab";
        // A control inside the table must lie wholly within the viewport while it has the
        // keyboard, so the table must have scrolled it into view.
        if (screen.table().viewport()->isAncestorOf(control)) {
            const QRect inViewport(control->mapTo(screen.table().viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(screen.table().viewport()->rect().contains(inViewport))
                << control->metaObject()->className() << " has the keyboard out of sight";
        }
    }
    // Every widget Tab stopped on along the way must be visible and inside the screen's window.
    for (QWidget *stop : stops)
        EXPECT_TRUE(stop->isVisible() && screen.window.isAncestorOf(stop)) << stop->metaObject()->className();

    ASSERT_TRUE(tabTo(screen.settings.assumeSwitch()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(stored.settings.value(settingsKeys::searchAssume)) << "Space turns the switch";

    ASSERT_TRUE(tabTo(glyphButtonAt(footer, 25)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // No application is installed here, so Return on the first glyph opens its web address.
    ASSERT_EQ(desktop.opened.size(), 1u) << "Enter presses a glyph button";
    EXPECT_EQ(desktop.opened[0].host(), "twitter.com");

    ASSERT_TRUE(tabTo(share));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto sheet = ui::DialogHook::instance().last();
    ASSERT_TRUE(sheet) << "Enter on the share button opens the developer's sheet";
    EXPECT_EQ(sheet->title, "Developer Info");
    ASSERT_TRUE(ui::DialogHook::instance().pressButton(sheet->cancelButtonIndex));
    // Runs the deferred deletion of the dismissed sheet before Tab moves again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(tabTo(donation));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(qobject_cast<services::WebBrowser *>(screen.navigation.topViewController()))
        << "Space presses the donation button";
}

// The contact form takes the typed text at once, Tab moves on from the message, and a message left
// unsent (Escape, as the back button) waits in the next form until one is sent.
TEST_F(SettingsViewControllerTest, TheContactFormTakesTheKeyboardAndKeepsAnUnsentDraft)
{
    OnScreen screen(stored.settings);
    ASSERT_NO_FATAL_FAILURE(showActive(screen));
    // Looks up the current form's message editor afresh each time, since each tap builds a new
    // form; returns null when there is no form.
    const auto message = [&]() -> QPlainTextEdit * {
        services::FeedbackForm *form = screen.settings.feedbackViewController();
        return form ? form->view()->findChild<QPlainTextEdit *>() : nullptr;
    };
    screen.tap(3);
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), message()) << "the form opens with the keyboard in its message";
    QTest::keyClicks(QApplication::focusWidget(), "Hello");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(screen.settings.feedbackViewController()->message(), "Hell") << "Backspace edits the message";
    EXPECT_EQ(screen.navigation.topViewController(), screen.settings.feedbackViewController());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), message()) << "Tab moves on";
    EXPECT_EQ(screen.settings.feedbackViewController()->message(), "Hell") << "and types no tab";
    // Shift+Backtab returns the keyboard to the message for the Escape below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), message());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_EQ(screen.navigation.topViewController(), &screen.settings) << "Escape leaves the form";
    // The popped form is deleted before the next tap, so the draft that comes back is not held by
    // the old form object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screen.tap(3);
    ASSERT_NE(message(), nullptr);
    EXPECT_EQ(screen.settings.feedbackViewController()->message(), "Hell") << "the draft comes back";
    EXPECT_EQ(QApplication::focusWidget(), message());

    // accepts is still true, so the handler takes the mail address and send() reports success; the
    // one address opened carries the message.
    ASSERT_TRUE(screen.settings.feedbackViewController()->send());
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(desktop.opened[0].toString().contains("Hell"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    screen.tap(3);
    EXPECT_EQ(screen.settings.feedbackViewController()->message(), "") << "a sent message is not kept";
}
