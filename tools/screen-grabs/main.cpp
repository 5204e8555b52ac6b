// Launches the application against the demo catalogue and saves pictures of the charts, an album
// page and its sheet, a song search opened from a track, the album search and the side menu, the
// search screens while their request runs, and a song search whose catalogue failed, for looking
// at them:
//   screen-grabs --demo build/tools/demo-catalogue/demo-catalogue --out /tmp/grabs
//                [--skin Dark|iTunes] [--idiom phone|pad] [--size 320x568] [--keyboard]
// Each picture is written as <out>/<skin>-<idiom>-<width>x<height>-<screen>.png. With --keyboard it
// walks the phone window's main road with keys alone instead (the menu button and F10, the song
// search, a result's sheet and its download, the downloads, the library, settings, the donation page
// and its alert, and back), printing each key and where the focus went, and saves a picture at each
// stop.
#include "catalogue/AlbumSearchController.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/CatalogueNavigation.h"
#include "catalogue/CatalogueSettings.h"
#include "catalogue/DownloadManager.h"
#include "catalogue/MainViewController.h"
#include "catalogue/SearchViewController.h"
#include "catalogue/TopSongsViewController.h"
#include "common/AppServices.h"
#include "common/SettingsKeys.h"
#include "shell/AppDelegate.h"
#include "shell/FrostedMenuViewController.h"
#include "shell/SettingsViewController.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "net/NetworkLifetime.h"
#include "services/SkinManager.h"
#include "services/UrlOpener.h"
#include "support/FakeHttpServer.h"
#include "support/Wait.h"
#include "ui/Application.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedContainer.h"
#include "ui/SideMenuContainer.h"
#include "ui/TableView.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using testsupport::FakeHttpServer;
using testsupport::FakeResponse;
using testsupport::waitUntil;

struct Options {
    QString demo;
    QString out;
    QString skin = QStringLiteral("Dark");
    ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Phone;
    QSize size{320, 568};
    bool keyboard = false;
};

class Grabber {
public:
    explicit Grabber(const Options &options)
        : options_(options)
    {
    }

    void save(const QString &screen) const
    {
        ui::Window *window = ui::Window::keyWindow();
        // Let covers arrive and animations settle.
        waitUntil([] { return false; }, 700);
        const QString name = QStringLiteral("%1/%2-%3-%4x%5-%6.png")
                                 .arg(options_.out, options_.skin,
                                      options_.idiom == ui::UserInterfaceIdiom::Pad ? "pad" : "phone")
                                 .arg(options_.size.width())
                                 .arg(options_.size.height())
                                 .arg(screen);
        if (!window || !window->grab().save(name))
            std::fprintf(stderr, "could not save %s\n", qPrintable(name));
        else
            std::printf("%s\n", qPrintable(name));
    }

private:
    Options options_;
};

bool startDemo(QProcess &demo, const QString &path)
{
    demo.start(path, {QStringLiteral("--configure")});
    if (!demo.waitForStarted(10000))
        return false;
    QByteArray out;
    return waitUntil(
        [&] {
            out += demo.readAllStandardOutput();
            return out.contains("ready\n");
        },
        120000);
}

// The album page's sheet, with the focus ring moved one button down as the Down key does.
void sheetOf(AlbumViewController &page, const Grabber &grab)
{
    page.searchArtist();
    if (QWidget *focus = QApplication::focusWidget()) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(focus, &down);
    }
    grab.save(QStringLiteral("album-sheet"));
    if (const auto sheet = ui::DialogHook::instance().last())
        ui::DialogHook::instance().pressButton(static_cast<int>(sheet->buttonTitles.size()) - 1);
}

// Points the catalogue's song search and album search at the given address until it goes.
class CatalogueAt {
public:
    CatalogueAt(foundation::Settings &settings, const QString &address)
        : settings_(settings)
        , songs_(CatalogueSettings::catalogueBaseURL(settings))
        , albums_(CatalogueSettings::albumSearchBaseURL(settings))
    {
        settings_.setString(CatalogueSettings::catalogueBaseURLKey, address);
        settings_.setString(CatalogueSettings::albumSearchBaseURLKey, address);
    }
    ~CatalogueAt()
    {
        settings_.setString(CatalogueSettings::catalogueBaseURLKey, songs_);
        settings_.setString(CatalogueSettings::albumSearchBaseURLKey, albums_);
    }
    CatalogueAt(const CatalogueAt &) = delete;
    CatalogueAt &operator=(const CatalogueAt &) = delete;

private:
    foundation::Settings &settings_;
    QString songs_;
    QString albums_;
};

// A server that takes every request and never answers, so the activity bars keep running.
void neverAnswer(FakeHttpServer &server)
{
    server.setFallback([](const testsupport::FakeRequest &) {
        FakeResponse silent = FakeResponse::text(QByteArray(), "text/html");
        silent.hang = true;
        return silent;
    });
}

// Closes the "Did not recieve refrences" alert of a failed catalogue search, then waits for the
// site's hits after the "No Results" row.
void closeAlertAndAwaitHits(const SearchViewController &search)
{
    waitUntil([] { return ui::DialogHook::instance().openCount() > 0; });
    while (ui::DialogHook::instance().openCount() > 0)
        ui::DialogHook::instance().pressButton(0);
    waitUntil([&] { return search.rows().count() > 1; });
}

// The shared song search and the album search while their requests run, then the song search after
// its catalogue request failed and the site answered.
void searchScreens(AppDelegate &delegate, ui::SegmentedContainer &searchContainer, AlbumSearchController &albumSearch,
                   const Grabber &grab)
{
    auto *search = qobject_cast<SearchViewController *>(delegate.searchView());
    if (!search)
        return;
    foundation::Settings &settings = delegate.services().settings();
    FakeHttpServer silent;
    neverAnswer(silent);
    {
        const CatalogueAt waiting(settings, silent.baseAddress());
        searchContainer.setSelectedIndex(0);
        search->search()->setText(QStringLiteral("love"));
        search->searchBarSearchButtonClicked(*search->search());
        grab.save(QStringLiteral("song-search-activity"));
        searchContainer.setSelectedIndex(1);
        albumSearch.searchBar()->setText(QStringLiteral("love"));
        albumSearch.searchBarSearchButtonClicked(*albumSearch.searchBar());
        grab.save(QStringLiteral("album-search-activity"));
    }
    const CatalogueAt failing(settings, FakeHttpServer::refusedUrl().toString());
    searchContainer.setSelectedIndex(0);
    search->search()->setText(QStringLiteral("a"));
    search->searchBarSearchButtonClicked(*search->search());
    closeAlertAndAwaitHits(*search);
    grab.save(QStringLiteral("song-search-no-results"));
}

void phoneScreens(AppDelegate &delegate, const Grabber &grab)
{
    auto *charts = qobject_cast<TopSongsViewController *>(delegate.topSongsView());
    auto *featured = qobject_cast<ui::SegmentedContainer *>(delegate.mainSegment());
    if (!charts || !featured)
        return;
    featured->setSelectedIndex(1);
    waitUntil([&] { return !charts->albums().isEmpty() && !charts->albumAlbums().isEmpty(); });
    grab.save(QStringLiteral("charts-songs"));
    charts->segmentControl()->setSelectedSegmentIndex(1);
    charts->segmentedControlValueDidChange(1);
    grab.save(QStringLiteral("charts-albums"));

    charts->didSelectRow(*charts->tableView(), ui::IndexPath::forRow(0, 0));
    ui::NavigationController *navigation = charts->navigationController();
    auto *page = qobject_cast<AlbumViewController *>(navigation->topViewController());
    if (!page)
        return;
    waitUntil([&] { return page->firstColor().has_value(); });
    grab.save(QStringLiteral("album"));
    sheetOf(*page, grab);
    page->didSelectRow(*page->tableView(), ui::IndexPath::forRow(1, 0));
    waitUntil([&] { return navigation->topViewController() != page; });
    grab.save(QStringLiteral("album-track-search"));
    navigation->popToRootViewController(false);
    grab.save(QStringLiteral("charts-after-album"));

    auto *menuContainer = ui::SideMenuContainer::of(charts);
    auto *menu = menuContainer ? qobject_cast<FrostedMenuViewController *>(menuContainer->menuViewController()) : nullptr;
    auto *albumSearch = qobject_cast<AlbumSearchController *>(delegate.albumSearch());
    auto *searchContainer = qobject_cast<ui::SegmentedContainer *>(delegate.searchSegmented());
    if (!menu || !albumSearch || !searchContainer)
        return;
    menu->didSelectRow(*menu->tableView(), ui::IndexPath::forRow(1, 0));
    searchContainer->setSelectedIndex(1);
    bool found = false;
    QObject::connect(albumSearch, &AlbumSearchController::searchFinished, [&] { found = true; });
    albumSearch->searchBar()->setText(QStringLiteral("a"));
    albumSearch->searchBarSearchButtonClicked(*albumSearch->searchBar());
    waitUntil([&] { return found; });
    grab.save(QStringLiteral("album-search"));

    menuContainer->presentMenuViewController();
    grab.save(QStringLiteral("menu"));
    menuContainer->hideMenuViewController();
    searchScreens(delegate, *searchContainer, *albumSearch, grab);
}

void padScreens(AppDelegate &delegate, const Grabber &grab)
{
    ui::ViewController *home = delegate.iPadMainView();
    if (!home || !home->navigationController())
        return;
    grab.save(QStringLiteral("home"));
    catalogueNavigation::openAlbumPage(*home, delegate.services(), QStringLiteral("900103"));
    auto *page = qobject_cast<AlbumViewController *>(home->navigationController()->topViewController());
    if (!page)
        return;
    waitUntil([&] { return page->firstColor().has_value(); });
    grab.save(QStringLiteral("album"));
    sheetOf(*page, grab);

    // A track's song search while its request runs, then after its catalogue request failed.
    ui::NavigationController *navigation = page->navigationController();
    foundation::Settings &settings = delegate.services().settings();
    // The page pushes a track's search once it has the album's cover for the track's tags.
    const auto searchInFront = [navigation] {
        return qobject_cast<SearchViewController *>(navigation->topViewController()) != nullptr;
    };
    FakeHttpServer silent;
    neverAnswer(silent);
    {
        const CatalogueAt waiting(settings, silent.baseAddress());
        page->didSelectRow(*page->tableView(), ui::IndexPath::forRow(1, 0));
        waitUntil(searchInFront);
        grab.save(QStringLiteral("track-search-activity"));
        navigation->popViewController(false);
    }
    const CatalogueAt failing(settings, FakeHttpServer::refusedUrl().toString());
    page->didSelectRow(*page->tableView(), ui::IndexPath::forRow(1, 0));
    waitUntil(searchInFront);
    if (auto *search = qobject_cast<SearchViewController *>(navigation->topViewController())) {
        closeAlertAndAwaitHits(*search);
        grab.save(QStringLiteral("track-search-no-results"));
    }
}

// The phone window's main road with keys alone, as a user without a mouse would take it. Each key
// goes where the application sends it (the focus, else the window), through the shortcuts first.
class KeyboardWalk {
public:
    KeyboardWalk(AppDelegate &delegate, const Grabber &grab) : delegate_(delegate), grab_(grab) {}

    void run()
    {
        ui::Window *window = ui::Window::keyWindow();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            std::printf("the window did not become active\n");
        auto *menuContainer = qobject_cast<ui::SideMenuContainer *>(window->rootViewController());
        if (!menuContainer)
            return;
        const auto menuOpen = [menuContainer] { return menuContainer->isMenuVisible(); };
        const auto topOf = [menuContainer]() -> ui::ViewController * {
            auto *navigation = qobject_cast<ui::NavigationController *>(menuContainer->contentViewController());
            return navigation ? navigation->topViewController() : nullptr;
        };

        // The menu button from the page, with Tab.
        for (int tabs = 0; tabs < 30 && !focusIsMenuButton(); ++tabs)
            press(Qt::Key_Tab);
        report("Tab reaches the menu button", focusIsMenuButton());
        grab_.save(QStringLiteral("keys-menu-button"));
        press(Qt::Key_Space);
        report("Space on the menu button opens the menu", menuOpen());
        press(Qt::Key_Escape);
        report("Escape closes it", !menuOpen());

        // Search, from the menu opened with F10.
        press(Qt::Key_F10);
        report("F10 opens the menu", menuOpen());
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        auto *search = qobject_cast<SearchViewController *>(delegate_.searchView());
        report("the menu's Search row opens the song search", !menuOpen() && search && search->view()->isVisible());
        if (!search)
            return;
        waitUntil([search] { return search->search()->isFirstResponder(); }, 2000);
        report("the song search box has the focus", search->search()->isFirstResponder());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("love"));
        press(Qt::Key_Return);
        waitUntil([search] { return search->rows().count() > 1; }, 10000);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        report("Down selects a result", search->table()->indexPathForSelectedRow().has_value());
        grab_.save(QStringLiteral("keys-song-search-row"));
        press(Qt::Key_End);
        grab_.save(QStringLiteral("keys-song-search-last-row"));
        press(Qt::Key_Home);
        press(Qt::Key_Space);
        report("Space opens the result's sheet", ui::DialogHook::instance().openCount() == 1);
        grab_.save(QStringLiteral("keys-song-search-sheet"));
        press(Qt::Key_Up);
        press(Qt::Key_Return);
        report("Up and Enter take the sheet's Download", ui::DialogHook::instance().openCount() == 0);
        report("the keyboard is back on the results", QApplication::focusWidget() == search->table());

        // The download list and the library, from the menu.
        pick(3);
        report("the menu's Downloads row shows the downloads", topOf() == delegate_.downloadManager());
        grab_.save(QStringLiteral("keys-downloads"));
        pick(4);
        report("the menu's Library row shows the library", topOf() == delegate_.libraryTab());
        grab_.save(QStringLiteral("keys-library"));

        // Settings, the donation page and its alert, and back.
        pick(5);
        report("the menu's Settings row shows the settings", topOf() == delegate_.settingsView());
        const services::UrlOpener::Handler previous =
            services::UrlOpener::setHandler([](const QUrl &) { return false; });
        if (auto *settings = qobject_cast<SettingsViewController *>(delegate_.settingsView()))
            settings->paypalURL();
        waitUntil([] { return ui::DialogHook::instance().openCount() > 0; }, 2000);
        grab_.save(QStringLiteral("keys-donate-alert"));
        press(Qt::Key_Return);
        grab_.save(QStringLiteral("keys-donate-page"));
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget() && QApplication::focusWidget()->objectName() != "openAgain"; ++tabs)
            press(Qt::Key_Tab);
        report("Tab reaches Open Again", QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "openAgain");
        grab_.save(QStringLiteral("keys-donate-page-focus"));
        press(Qt::Key_Escape);
        report("Escape leaves the donation page", topOf() == delegate_.settingsView());
        services::UrlOpener::setHandler(previous);
        press(Qt::Key_Escape);
        report("Escape on a top-level page does nothing", topOf() == delegate_.settingsView());
    }

private:
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = focus ? focus : ui::Window::keyWindow();
        QTest::keyClick(target, key, modifiers);
        waitUntil([] { return false; }, 350);
        const QWidget *now = QApplication::focusWidget();
        std::printf("  key %s -> focus %s\n", qPrintable(QKeySequence(key | modifiers).toString()),
                    now ? qPrintable(QStringLiteral("%1 \"%2\"").arg(now->metaObject()->className(), now->objectName()))
                        : "none");
    }

    // Opens the menu with F10 and takes the nth row, counted from the top, with the arrow keys.
    static void pick(int row)
    {
        press(Qt::Key_F10);
        press(Qt::Key_Home);
        for (int step = 1; step < row; ++step)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
    }

    static bool focusIsMenuButton()
    {
        const QWidget *focus = QApplication::focusWidget();
        return focus && focus->accessibleName() == QLatin1String("Menu");
    }

    static void report(const char *what, bool reached)
    {
        std::printf("%s %s\n", reached ? "REACHED" : "NOT REACHED", what);
    }

    AppDelegate &delegate_;
    const Grabber &grab_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("demo"), QStringLiteral("The demo catalogue program."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Where the pictures go."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("skin"), QStringLiteral("Dark or iTunes."), QStringLiteral("name"), "Dark"});
    parser.addOption({QStringLiteral("idiom"), QStringLiteral("phone or pad."), QStringLiteral("idiom"), "phone"});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size, WxH."), QStringLiteral("size"), "320x568"});
    parser.addOption({QStringLiteral("keyboard"), QStringLiteral("Walk the main road with keys alone.")});
    parser.process(app);

    Options options;
    options.demo = parser.value(QStringLiteral("demo"));
    options.out = parser.value(QStringLiteral("out"));
    options.skin = parser.value(QStringLiteral("skin"));
    options.idiom = parser.value(QStringLiteral("idiom")) == QLatin1String("pad") ? ui::UserInterfaceIdiom::Pad
                                                                                 : ui::UserInterfaceIdiom::Phone;
    options.keyboard = parser.isSet(QStringLiteral("keyboard"));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    if (size.size() == 2)
        options.size = QSize(size[0].toInt(), size[1].toInt());
    if (options.demo.isEmpty() || options.out.isEmpty() || !QDir().mkpath(options.out)) {
        std::fprintf(stderr, "--demo and --out are needed\n");
        return 2;
    }

    QProcess demo;
    if (!startDemo(demo, options.demo)) {
        std::fprintf(stderr, "the demo catalogue did not start\n");
        return 1;
    }
    {
        // Read after the demo configured the file, and written there before the launch reads it.
        foundation::Settings settings(foundation::Paths::settingsFile());
        settings.setValue(settingsKeys::hasRun, true);
        settings.setValue(settingsKeys::searchAssume, true);
        settings.setBool(MainViewController::firstMessageKey, true);
        // Switched as the skin picker would on an earlier run, so the launch starts with it.
        services::SkinManager(settings, QStringLiteral(":/skins"), QStringLiteral(":/images")).switchToTheme(options.skin);
    }

    {
        ui::Application application(options.idiom);
        AppDelegate delegate;
        application.setDelegate(&delegate);
        if (!application.launch())
            return 1;
        ui::Window::keyWindow()->resize(options.size);
        const Grabber grab(options);
        if (options.keyboard && options.idiom == ui::UserInterfaceIdiom::Phone)
            KeyboardWalk(delegate, grab).run();
        else if (options.idiom == ui::UserInterfaceIdiom::Pad)
            padScreens(delegate, grab);
        else
            phoneScreens(delegate, grab);
        application.terminate();
    }
    demo.terminate();
    demo.waitForFinished(5000);
    return 0;
}
