/*
 * Tests how UrlOpener finds scheme handlers in the XDG configuration and how it hands addresses to
 * a replaceable handler. The fixture points each XDG variable at a folder of a temporary tree,
 * saves and restores the real values around every test, and installs a handler that records each
 * address and returns handlerAnswer. As a result no real application is launched, and each test
 * chooses whether a hand-off succeeds. Tests write the desktop entries and mimeapps.list files
 * they need.
 */
#include "services/UrlOpener.h"

#include "ui/DialogHook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using services::UrlOpener;

namespace {

// A private XDG tree: config home, one config dir, data home and one data dir, each its own folder.
class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the value and whether it was set are saved before anything changes, because
        // TearDown restores an unset variable differently from a set one.
        for (const char *name : variables) {
            saved[name] = qgetenv(name);
            hadValue[name] = qEnvironmentVariableIsSet(name);
        }
        qputenv("XDG_CONFIG_HOME", path("config-home").toUtf8());
        qputenv("XDG_CONFIG_DIRS", path("config-dir").toUtf8());
        qputenv("XDG_DATA_HOME", path("data-home").toUtf8());
        // Two data dirs, the second never created, so the lookup has to cope with a listed folder
        // that does not exist.
        qputenv("XDG_DATA_DIRS", (path("data-dir") + QStringLiteral(":") + path("missing")).toUtf8());
        // The first desktop name, in lower case, matches the test-mimeapps.list written in the
        // first test.
        qputenv("XDG_CURRENT_DESKTOP", "Test:Other");
        // setHandler returns the handler it replaces, which is kept so that TearDown can put it
        // back.
        previousHandler = UrlOpener::setHandler([this](const QUrl &url) {
            opened.push_back(url);
            return handlerAnswer;
        });
    }

    void TearDown() override
    {
        // Restores the handler first, then each variable to its saved state, so a later test
        // starts in the environment this test found.
        UrlOpener::setHandler(previousHandler);
        for (const char *name : variables) {
            if (hadValue[name])
                qputenv(name, saved[name]);
            else
                qunsetenv(name);
        }
    }

    QString path(const QString &relative) const { return root.path() + QLatin1Char('/') + relative; }

    void write(const QString &relative, const QByteArray &content) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // Every entry also carries a [Desktop Action New] group that declares the decoy scheme, so
    // reading MimeType from any group other than [Desktop Entry] would report decoy as handled.
    static QByteArray desktopEntry(const QByteArray &mimeTypes, const QByteArray &extra = {})
    {
        return "[Desktop Entry]\nType=Application\nName=App\nExec=app %u\nMimeType=" + mimeTypes + "\n" + extra +
               "[Desktop Action New]\nMimeType=x-scheme-handler/decoy;\n";
    }

    // The variables that SetUp overrides and TearDown restores; saved and hadValue are keyed by
    // these same pointers.
    static constexpr const char *variables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                                "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};
    std::map<const char *, QByteArray> saved;
    std::map<const char *, bool> hadValue;
    QTemporaryDir root;
    UrlOpener::Handler previousHandler;
    std::vector<QUrl> opened;
    bool handlerAnswer = true;
};

TEST_F(UrlOpenerTest, SchemeHandlersAreFoundInTheXdgConfiguration)
{
    // Declared by an installed application.
    write("data-dir/applications/birdapp.desktop", desktopEntry("text/plain;x-scheme-handler/twitter;"));
    // Named as default, but the application is not installed.
    write("config-home/mimeapps.list", "[Default Applications]\nx-scheme-handler/fb=facebook.desktop\n"
                                       "[Removed Associations]\nx-scheme-handler/steam=steam.desktop;\n");
    // Added by association to an application that does not declare the scheme itself.
    write("config-dir/mimeapps.list", "[Added Associations]\nx-scheme-handler/gplus=plain.desktop;\n");
    write("data-home/applications/plain.desktop", desktopEntry("text/plain;"));
    // Declared, but hidden.
    write("data-home/applications/hidden.desktop", desktopEntry("x-scheme-handler/spotify;", "Hidden=true\n"));
    // Declared, but the user removed the association.
    write("data-dir/applications/steam.desktop", desktopEntry("x-scheme-handler/steam;"));
    // An application in a vendor folder, named by its desktop id in a desktop-specific list.
    write("data-dir/applications/vendor/meet.desktop", desktopEntry("text/html;"));
    // A file at vendor/meet.desktop has the desktop id vendor-meet.desktop, with the folder joined
    // to the file name by a dash.
    write("config-home/test-mimeapps.list", "[Default Applications]\nx-scheme-handler/zoommtg=vendor-meet.desktop\n");
    // Only mentioned in another group of the desktop file.
    // (x-scheme-handler/decoy appears in every file, but never in the [Desktop Entry] group.)
    // A list in the data folders counts as well.
    write("data-home/applications/mimeapps.list", "[Added Associations]\nx-scheme-handler/irc=plain.desktop\n");

    struct Case {
        QString scheme;
        bool expected;
    };
    // Scheme matching ignores case. An empty scheme, a scheme containing a slash or a path step,
    // and one that starts with a digit are all refused.
    const Case cases[] = {
        {"twitter", true},  {"TWITTER", true}, {"fb", false},     {"gplus", true},  {"spotify", false},
        {"steam", false},   {"zoommtg", true}, {"decoy", false},  {"irc", true},    {"unknown", false},
        {"", false},        {"a/b", false},    {"../x", false},   {"9x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UrlOpener::canOpenUrlScheme(c.scheme), c.expected) << c.scheme.toStdString();
}

TEST_F(UrlOpenerTest, WebAndMailAddressesAlwaysOpenOthersOnlyWithAHandler)
{
    write("data-dir/applications/birdapp.desktop", desktopEntry("x-scheme-handler/twitter;"));
    struct Case {
        QString address;
        bool opens;
    };
    // http, https and mailto open without any registered handler, and twitter opens because
    // birdapp declares it. fb, javascript, file and an empty address do not open, and for them the
    // handler is never called.
    const Case cases[] = {
        {"https://example.com/page?x=1", true},
        {"http://example.com", true},
        {"mailto:support@example.com?subject=Hi", true},
        {"twitter://user?screen_name=melodrift", true},
        {"fb://profile/1234", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // Cleared for each case so the size check below counts only this address's hand-off.
        opened.clear();
        const QUrl url(c.address);
        EXPECT_EQ(UrlOpener::canOpenUrl(url), c.opens) << c.address.toStdString();
        // canOpenUrl and openUrl must agree on every case.
        EXPECT_EQ(UrlOpener::openUrl(url), c.opens) << c.address.toStdString();
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], url);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

// A hand-off that nothing takes is told to the user, naming what is missing and the address.
TEST_F(UrlOpenerTest, AHandOffNothingTakesIsToldInAnAlert)
{
    const struct {
        QString address;
        bool taken;
        QString title;    // empty: no alert
        QString named;    // part of the message
    } cases[] = {
        {"mailto:help@maker.example?subject=Bug", false, "Cannot Send Mail", "help@maker.example"},
        {"https://example.com/page", false, "Cannot Open Page", "https://example.com/page"},
        {"http://example.com/", true, {}, {}},
        {"gopher://example.com/", false, "Cannot Open Address", "gopher://example.com/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Cleared so that last() reports only an alert raised by this case.
        ui::DialogHook::instance().clear();
        handlerAnswer = c.taken;
        EXPECT_EQ(UrlOpener::openUrlOrAlert(QUrl(c.address)), c.taken);
        const auto alert = ui::DialogHook::instance().last();
        // An alert appears exactly when the handler refuses. Its title depends on the address:
        // mail, a web page, or anything else.
        ASSERT_EQ(alert.has_value(), !c.title.isEmpty());
        if (!alert)
            continue;
        EXPECT_EQ(alert->kind, ui::DialogHook::Kind::Alert);
        EXPECT_EQ(alert->title, c.title);
        EXPECT_TRUE(alert->message.contains(c.named)) << alert->message.toStdString();
        EXPECT_EQ(alert->buttonTitles, QStringList{"OK"});
        // Pressing the only button dismisses the alert before the next case runs.
        ui::DialogHook::instance().pressButton(0);
    }
}

TEST_F(UrlOpenerTest, TheHandlersAnswerIsPassedOn)
{
    // With the handler answering false, openUrl returns false even though the address was handed
    // over once.
    handlerAnswer = false;
    EXPECT_FALSE(UrlOpener::openUrl(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
