/*
 * Checks how SkinManager loads a named skin from plist files in a skins folder and its images from
 * an images folder, records the chosen name in Settings, and answers colour and image lookups. The
 * fixture builds a fresh temporary tree for each test: SetUp creates both folders and a Settings
 * file, writeSkin turns key/value pairs into a minimal plist, and makeManager builds a manager
 * over that tree. A test that wants the constructor to see a skin file or a recorded name must
 * write it before calling makeManager. LogCapture counts log lines so that each rejected input is
 * shown to give exactly one warning. The last three tests read the shipped skins through Qt
 * resource paths instead of the temporary tree.
 */
#include "services/SkinManager.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using foundation::Settings;
using services::SkinManager;
using testsupport::LogCapture;

namespace {

using Entries = QList<std::pair<QString, QString>>;

// Every shipped skin must resolve each of these keys to a valid colour;
// TheShippedSkinsDefineEveryKey walks all of them for each skin.
const QStringList kColorKeys{"navigationBar", "navigationText", "mainSegment", "mainBackground",
                             "scrollerBG",    "scrollerBG2",    "topSongsBG"};
// Every shipped skin must resolve each of these keys to a non-null image.
const QStringList kImageKeys{"scrollerSeperator1", "scrollerSeperator2"};

bool isDark(const QColor &color)
{
    // Weighs the channels with the Rec. 709 luminance coefficients, which sum to 1, and calls a
    // colour dark below one half. Pure red gives 0.2126 and counts as dark, pure green gives
    // 0.7152 and does not, and white gives 1.0.
    return 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF() < 0.5;
}

class SkinManagerTest : public ::testing::Test {
protected:
    // Runs before every test. A failed ASSERT here aborts that test, and because Settings lives
    // inside the temporary dir no recorded name carries over into the next test.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(skins()));
        ASSERT_TRUE(QDir().mkpath(images()));
        settings = std::make_unique<Settings>(dir.filePath("settings.json"));
    }

    QString skins() const { return dir.filePath("skins"); }
    QString images() const { return dir.filePath("images"); }

    // Writes one key/string pair per entry, in the given order, and HTML-escapes both sides so a
    // value such as "a & b" stays well-formed XML. A key given twice is written twice, which
    // leaves the parser's rule for duplicates to decide.
    static QByteArray plist(const Entries &entries)
    {
        QByteArray body;
        for (const auto &[key, value] : entries)
            body += "<key>" + key.toHtmlEscaped().toUtf8() + "</key><string>" + value.toHtmlEscaped().toUtf8()
                + "</string>\n";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n" + body
            + "</dict></plist>\n";
    }

    // A failed ASSERT inside this void helper ends only the helper, not the calling test, which
    // then fails on its own expectations.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void writeSkin(const QString &name, const Entries &entries) const
    {
        writeFile(skins() + "/" + name + ".plist", plist(entries));
    }

    static void writeImage(const QString &path)
    {
        // Writes a 4x1 red PNG; BadValuesAnswerNilWithoutEndingTheProcess checks that size to tell
        // a loaded image from a null one.
        QImage image(4, 1, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, "PNG"));
    }

    std::unique_ptr<SkinManager> makeManager() const
    {
        // Each call builds a new manager, which reads the recorded name as it is constructed, so
        // tests record that name before calling this whenever the start-up skin matters.
        return std::make_unique<SkinManager>(*settings, skins(), images());
    }

    // Declared before settings, so settings is destroyed first and the temporary tree is removed
    // after it.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
};

TEST_F(SkinManagerTest, StartsWithTheDefaultNameUntilASkinIsRecorded)
{
    // The Night file exists on disk, yet with nothing recorded the manager reports "default",
    // resolves nothing, and writes no setting just by being built.
    writeSkin("Night", {{"navigationBar", "#000"}});
    const auto manager = makeManager();
    EXPECT_EQ(manager->currentSkinName(), "default");
    EXPECT_FALSE(manager->colorForKey("navigationBar").isValid());
    EXPECT_TRUE(manager->imageForKey("scrollerSeperator1").isNull());
    EXPECT_FALSE(settings->contains(SkinManager::currentSkinSettingsKey));
}

TEST_F(SkinManagerTest, ASwitchIsRecordedAtOnceAndTheNextLaunchStartsWithIt)
{
    writeSkin("Night", {{"navigationBar", "#102030"}});
    // The temporary manager dies at the end of this statement, so the name must already be in
    // settings by then; flush writes it so that a fresh Settings over the same file can read it
    // back.
    makeManager()->switchToTheme("Night");
    ASSERT_TRUE(settings->flush());

    Settings relaunched(settings->filePath());
    EXPECT_EQ(relaunched.stringForKey(SkinManager::currentSkinSettingsKey), "Night");
    const SkinManager manager(relaunched, skins(), images());
    EXPECT_EQ(manager.currentSkinName(), "Night");
    EXPECT_EQ(manager.colorForKey("navigationBar"), QColor(0x10, 0x20, 0x30));
}

TEST_F(SkinManagerTest, NotifiesOnlyWhenASwitchReplacesLoadedValues)
{
    writeSkin("Light", {{"navigationBar", "#FFF"}});
    writeSkin("Night", {{"navigationBar", "#000"}});
    QObject owner;
    QStringList posted;
    foundation::NotificationCenter::defaultCenter().addObserver(
        &owner, SkinManager::skinDidChangeNotification,
        [&](const foundation::Notification &n) { posted << n.userInfo.value("name").toString(); });
    // The observer is registered before the manager exists, so a notification posted during
    // construction or any switch is caught.
    const auto manager = makeManager();

    manager->switchToTheme("Light"); // the default skin had nothing loaded
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(manager->colorForKey("navigationBar"), QColor(Qt::white));

    manager->switchToTheme("Night");
    EXPECT_EQ(posted, QStringList{"Night"});
    EXPECT_EQ(manager->colorForKey("navigationBar"), QColor(Qt::black));

    // The marker shows whether a switch to the current name records anything again; it survives,
    // so such a switch does not write the setting.
    settings->setString(SkinManager::currentSkinSettingsKey, "marker");
    manager->switchToTheme("Night"); // the same name: nothing at all
    EXPECT_EQ(posted, QStringList{"Night"});
    EXPECT_EQ(settings->stringForKey(SkinManager::currentSkinSettingsKey), "marker");
}

TEST_F(SkinManagerTest, ASwitchToASkinThatDoesNotShipChangesNothing)
{
    writeSkin("Night", {{"navigationBar", "#000"}});
    // A real plist one folder above skins, so "../escape" would find a file if names were simply
    // joined as paths.
    writeFile(dir.filePath("escape.plist"), plist({{"navigationBar", "#F00"}}));
    const auto manager = makeManager();
    manager->switchToTheme("Night");

    // Each name differs from the shipped "Night" in case, by a path step or an extension, or is
    // empty. For each one the switch is refused with one log line, and the skin, its colour and
    // the recorded name stay as they were.
    for (const QString name : {"night", "../escape", "Night.plist", ""}) {
        SCOPED_TRACE(name.toStdString());
        LogCapture log;
        manager->switchToTheme(name);
        EXPECT_EQ(manager->currentSkinName(), "Night");
        EXPECT_EQ(manager->colorForKey("navigationBar"), QColor(Qt::black));
        EXPECT_EQ(settings->stringForKey(SkinManager::currentSkinSettingsKey), "Night");
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST_F(SkinManagerTest, ARecordedNameThatIsNotAShippedSkinFallsBackToTheDefault)
{
    writeSkin("Night", {{"navigationBar", "#000"}});
    writeFile(dir.filePath("escape.plist"), plist({{"navigationBar", "#F00"}}));
    // A file with plist content but no .plist extension, beside the skins folder rather than in
    // it.
    writeFile(dir.filePath("Night"), plist({{"navigationBar", "#0F0"}}));
    const QString hostile[] = {
        "../escape", "../../escape", "night",       "NIGHT", "Night.plist", "Night/", "./Night",
        " Night",    skins() + "/Night", dir.filePath("escape"), "",
    };
    // The name is recorded before each manager is built, so it is the constructor that rejects the
    // name, falls back to "default" and logs once.
    for (const QString &name : hostile) {
        SCOPED_TRACE(name.toStdString());
        settings->setString(SkinManager::currentSkinSettingsKey, name);
        LogCapture log;
        const auto manager = makeManager();
        EXPECT_EQ(manager->currentSkinName(), "default");
        EXPECT_FALSE(manager->colorForKey("navigationBar").isValid());
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST_F(SkinManagerTest, InheritsOneLevelAndResolvesAliasesOverTheMergedSkin)
{
    writeSkin("Root", {{"onlyRoot", "#111"}, {"shared", "#999"}});
    writeSkin("Base", {{"INHERITED_THEME", "Root"},
                       {"shared", "#222"},
                       {"onlyBase", "#333"},
                       {"accent", "#0A7AFF"},
                       {"link", "shared"}});
    writeSkin("Child", {{"INHERITED_THEME", "Base"},
                        {"shared", "#444"},
                        {"navigationBar", "accent"},
                        {"mainSegment", "link"}});
    // Child is recorded before construction, so the inheritance merge happens while the manager
    // loads at start-up.
    settings->setString(SkinManager::currentSkinSettingsKey, "Child");
    const auto manager = makeManager();

    // Child's own "shared" (#444) overrides Base's #222 in the merged skin. For "mainSegment", the
    // alias "link" comes from Base and points to "shared", which is looked up in the merged skin,
    // so the result is #444 rather than #222. Root is never merged, so "onlyRoot" is missing and
    // Root's #999 never shows. The inheritance key itself is not a colour.
    const struct {
        const char *key;
        QColor expected;
    } cases[] = {
        {"shared", QColor(0x44, 0x44, 0x44)},       // the skin's own entry wins
        {"onlyBase", QColor(0x33, 0x33, 0x33)},     // from the parent
        {"navigationBar", QColor(0x0A, 0x7A, 0xFF)}, // an alias into the parent
        {"mainSegment", QColor(0x44, 0x44, 0x44)},  // a parent's alias lands on the skin's own entry
        {"onlyRoot", QColor()},                     // the parent's parent is not followed
        {"INHERITED_THEME", QColor()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(manager->colorForKey(c.key), c.expected);
    }
}

TEST_F(SkinManagerTest, AParentThatDoesNotShipLeavesTheSkinsOwnEntries)
{
    writeFile(dir.filePath("escape.plist"), plist({{"stolen", "#F00"}}));
    // "../escape" tries to leave the skins folder, "Self" names the skin itself, and "Missing" has
    // no file. Each case logs once and keeps only the skin's own entry.
    for (const QString parent : {"../escape", "Self", "Missing"}) {
        SCOPED_TRACE(parent.toStdString());
        // Rewritten on every pass with the parent under test, before a fresh manager loads it.
        writeSkin("Self", {{"INHERITED_THEME", parent}, {"own", "#ABC"}});
        settings->setString(SkinManager::currentSkinSettingsKey, "Self");
        LogCapture log;
        const auto manager = makeManager();
        EXPECT_EQ(manager->colorForKey("own"), QColor(0xAA, 0xBB, 0xCC));
        EXPECT_FALSE(manager->colorForKey("stolen").isValid());
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST_F(SkinManagerTest, BadValuesAnswerNilWithoutEndingTheProcess)
{
    writeImage(images() + "/separator.png");
    writeImage(dir.filePath("outside.png"));
    // "zzz" is no colour text, "ping" and "pong" alias each other in a loop, and "goodImage" names
    // an image rather than a colour. The last three image values point at nothing, at a file
    // outside the images folder, and at a name that is only an extension.
    writeSkin("Odd", {{"badColor", "zzz"},
                      {"ping", "pong"},
                      {"pong", "ping"},
                      {"goodImage", "separator"},
                      {"goodImageWithType", "separator.png"},
                      {"missingImage", "nothing"},
                      {"escapingImage", "../outside"},
                      {"hiddenImage", ".png"}});
    settings->setString(SkinManager::currentSkinSettingsKey, "Odd");
    const auto manager = makeManager();

    EXPECT_FALSE(manager->colorForKey("badColor").isValid());
    EXPECT_FALSE(manager->colorForKey("ping").isValid());
    EXPECT_FALSE(manager->colorForKey("goodImage").isValid());
    EXPECT_TRUE(manager->imageForKey("ping").isNull());
    // The bare name and the name with ".png" both find separator.png, so the extension in a skin
    // value is optional.
    EXPECT_EQ(manager->imageForKey("goodImage").size(), QSize(4, 1));
    EXPECT_EQ(manager->imageForKey("goodImageWithType").size(), QSize(4, 1));
    EXPECT_TRUE(manager->imageForKey("missingImage").isNull());
    EXPECT_TRUE(manager->imageForKey("escapingImage").isNull());
    EXPECT_TRUE(manager->imageForKey("hiddenImage").isNull());
}

TEST_F(SkinManagerTest, ABrokenSkinFileGivesAnEmptySkin)
{
    // The dict and plist elements are never closed, so parsing fails.
    writeFile(skins() + "/Broken.plist", "<plist><dict><key>navigationBar</key><string>#000");
    const auto manager = makeManager();
    LogCapture log;
    manager->switchToTheme("Broken");
    // The switch still takes the name but leaves the skin empty and logs once, rather than
    // refusing the switch.
    EXPECT_EQ(manager->currentSkinName(), "Broken");
    EXPECT_FALSE(manager->colorForKey("navigationBar").isValid());
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(SkinManagerTest, TheShippedSkinsDefineEveryKey)
{
    // Qt resource paths, so this manager reads the shipped skins and images instead of the
    // temporary tree.
    SkinManager manager(*settings, ":/skins", ":/images");
    QStringList names = manager.availableSkinNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Dark", "default", "iTunes"}));

    // One capture spans every switch, so a warning from any shipped skin fails the final
    // expectation, which prints the captured lines.
    LogCapture log;
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        manager.switchToTheme(name);
        ASSERT_EQ(manager.currentSkinName(), name);
        for (const QString &key : kColorKeys)
            EXPECT_TRUE(manager.colorForKey(key).isValid()) << key.toStdString();
        for (const QString &key : kImageKeys)
            EXPECT_FALSE(manager.imageForKey(key).isNull()) << key.toStdString();
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(SkinManagerTest, TheShippedDarkSkinIsDarkWithAWarmAccentAndITunesLightWithABlueOne)
{
    SkinManager manager(*settings, ":/skins", ":/images");
    // Dark must give dark backgrounds, light text and an accent with more red than blue; iTunes
    // must give the reverse on all three counts.
    manager.switchToTheme("Dark");
    for (const QString key : {"navigationBar", "mainBackground", "scrollerBG", "scrollerBG2", "topSongsBG"})
        EXPECT_TRUE(isDark(manager.colorForKey(key))) << key.toStdString();
    EXPECT_FALSE(isDark(manager.colorForKey("navigationText")));
    const QColor warm = manager.colorForKey("mainSegment");
    EXPECT_GT(warm.red(), warm.blue());

    manager.switchToTheme("iTunes");
    for (const QString key : {"navigationBar", "mainBackground", "scrollerBG", "scrollerBG2", "topSongsBG"})
        EXPECT_FALSE(isDark(manager.colorForKey(key))) << key.toStdString();
    EXPECT_TRUE(isDark(manager.colorForKey("navigationText")));
    const QColor blue = manager.colorForKey("mainSegment");
    EXPECT_GT(blue.blue(), blue.red());
}

TEST_F(SkinManagerTest, AManagerOverTheShippedSkinsStartsWithTheRecordedSkin)
{
    settings->setString(SkinManager::currentSkinSettingsKey, "iTunes");
    // The constructor honours a recorded name over the shipped resources too, not only over the
    // temporary tree.
    const SkinManager shipped(*settings, ":/skins", ":/images");
    EXPECT_EQ(shipped.currentSkinName(), "iTunes");
    EXPECT_TRUE(shipped.colorForKey("mainSegment").isValid());
}

} // namespace
