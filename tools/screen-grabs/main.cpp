// Launches the application against the demo catalogue and saves pictures of the charts, an album
// page and its sheet, a song search opened from a track, the album search and the side menu, for
// looking at them:
//   screen-grabs --demo build/tools/demo-catalogue/demo-catalogue --out /tmp/grabs
//                [--skin Dark|iTunes] [--idiom phone|pad] [--size 320x568]
// Each picture is written as <out>/<skin>-<idiom>-<width>x<height>-<screen>.png.
#include "catalogue/AlbumSearchController.h"
#include "catalogue/AlbumViewController.h"
#include "catalogue/CatalogueNavigation.h"
#include "catalogue/MainViewController.h"
#include "catalogue/TopSongsViewController.h"
#include "common/SettingsKeys.h"
#include "shell/AppDelegate.h"
#include "shell/FrostedMenuViewController.h"

#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "services/SkinManager.h"
#include "support/Wait.h"
#include "ui/Application.h"
#include "ui/DialogHook.h"
#include "ui/NavigationController.h"
#include "ui/SegmentedContainer.h"
#include "ui/SideMenuContainer.h"
#include "ui/Window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using testsupport::waitUntil;

struct Options {
    QString demo;
    QString out;
    QString skin = QStringLiteral("Dark");
    ui::UserInterfaceIdiom idiom = ui::UserInterfaceIdiom::Phone;
    QSize size{320, 568};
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
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("demo"), QStringLiteral("The demo catalogue program."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Where the pictures go."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("skin"), QStringLiteral("Dark or iTunes."), QStringLiteral("name"), "Dark"});
    parser.addOption({QStringLiteral("idiom"), QStringLiteral("phone or pad."), QStringLiteral("idiom"), "phone"});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size, WxH."), QStringLiteral("size"), "320x568"});
    parser.process(app);

    Options options;
    options.demo = parser.value(QStringLiteral("demo"));
    options.out = parser.value(QStringLiteral("out"));
    options.skin = parser.value(QStringLiteral("skin"));
    options.idiom = parser.value(QStringLiteral("idiom")) == QLatin1String("pad") ? ui::UserInterfaceIdiom::Pad
                                                                                 : ui::UserInterfaceIdiom::Phone;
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
        if (options.idiom == ui::UserInterfaceIdiom::Pad)
            padScreens(delegate, grab);
        else
            phoneScreens(delegate, grab);
        application.terminate();
    }
    demo.terminate();
    demo.waitForFinished(5000);
    return 0;
}
