#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using foundation::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("prefs/settings.json"); }
};

TEST_F(SettingsTest, EachKindSurvivesARestart)
{
    {
        Settings settings(path());
        settings.setBool("hasRun", true);
        settings.setInteger("big", 9007199254740993LL);
        settings.setString("installDirectory", QStringLiteral("/tmp/Mü sic"));
        settings.setData("myColor", QByteArray("\x00\x01\xff", 3));
    }
    Settings reopened(path());
    EXPECT_TRUE(reopened.boolForKey("hasRun"));
    EXPECT_EQ(reopened.integerForKey("big"), 9007199254740993LL);
    EXPECT_EQ(reopened.stringForKey("installDirectory"), QStringLiteral("/tmp/Mü sic"));
    EXPECT_EQ(reopened.dataForKey("myColor"), QByteArray("\x00\x01\xff", 3));
}

TEST_F(SettingsTest, AbsentKeysAndKeysOfAnotherKindReadAsEmpty)
{
    Settings settings(path());
    settings.setString("theme", "Dark");
    EXPECT_FALSE(settings.boolForKey("theme"));
    EXPECT_EQ(settings.integerForKey("theme"), 0);
    EXPECT_TRUE(settings.dataForKey("theme").isEmpty());
    EXPECT_TRUE(settings.stringForKey("missing").isNull());
    EXPECT_FALSE(settings.contains("missing"));
    settings.remove("theme");
    EXPECT_FALSE(settings.contains("theme"));
}

TEST_F(SettingsTest, AGarbledFileStartsEmptyAndIsReplacedWhole)
{
    QDir().mkpath(dir.filePath("prefs"));
    QFile garbage(path());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("{ not json");
    garbage.close();

    QStringList lines;
    auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
    Settings settings(path());
    foundation::Log::setSink(previous);
    EXPECT_FALSE(settings.contains("anything"));
    EXPECT_EQ(lines.size(), 1);

    settings.setBool("hasRun", true);
    Settings reopened(path());
    EXPECT_TRUE(reopened.boolForKey("hasRun"));
}

TEST_F(SettingsTest, AnUnwritableFolderIsReportedAndKeepsTheValueInMemory)
{
    QFile blocker(dir.filePath("prefs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a plain file where the folder should be
    blocker.close();
    QStringList lines;
    auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
    Settings settings(path());
    settings.setBool("hasRun", true);
    EXPECT_FALSE(settings.synchronize());
    foundation::Log::setSink(previous);
    EXPECT_TRUE(settings.boolForKey("hasRun"));
    EXPECT_FALSE(lines.isEmpty());
}

} // namespace
