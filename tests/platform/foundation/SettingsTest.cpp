#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "library/TestFiles.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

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

// What cannot be read is kept whole beside the new file and logged; the new file holds what is
// written after it.
TEST_F(SettingsTest, AnUnreadableFileIsSetAsideBeforeANewOneIsWritten)
{
    // An empty or cut file is what a write that ran out of room used to leave.
    const QByteArray cases[] = {"{ not json", "[\"an array\"]", QByteArray("\x00\xff\x10" "binary", 9), "",
                                "{\n    \"hasRun\": {\n        \"type\": \"fl"};
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.toStdString());
        QDir(dir.filePath("prefs")).removeRecursively();
        QDir().mkpath(dir.filePath("prefs"));
        QFile garbage(path());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(content);
        garbage.close();

        QStringList lines;
        auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
        Settings settings(path());
        foundation::Log::setSink(previous);
        EXPECT_FALSE(settings.contains("anything"));
        const QStringList aside = QDir(dir.filePath("prefs"))
                                      .entryList({"settings.json.damaged-*"}, QDir::Files)
                                      .filter(QRegularExpression("^settings\\.json\\.damaged-\\d{8}-\\d{6}-\\d{3}$"));
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath("prefs/" + aside[0]));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), content);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(aside[0])) << lines[0].toStdString();

        settings.setBool("hasRun", true);
        Settings reopened(path());
        EXPECT_TRUE(reopened.boolForKey("hasRun"));
        EXPECT_EQ(QDir(dir.filePath("prefs")).entryList({"settings.json.damaged-*"}, QDir::Files).size(), 1);
    }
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

// As on a disk filled to the last byte: the write stops short, the file on disk keeps every byte it
// had, and the log hears it once with the system's reason. Once there is room, the next write
// takes everything set meanwhile.
TEST_F(SettingsTest, AWriteThatRunsOutOfRoomLeavesThePreviousFileWholeAndIsLoggedOnce)
{
    Settings settings(path());
    settings.setString("installDirectory", QString(300, 'm'));
    settings.setBool("hasRun", true);
    const QByteArray before = testfiles::readBytes(path());
    ASSERT_GT(before.size(), 300);

    QStringList lines;
    auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
    {
        const testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.applied());
        settings.setString("theme", "Dark");
        settings.setBool("searchAssume", true);
        EXPECT_FALSE(settings.synchronize());
    }
    foundation::Log::setSink(previous);

    EXPECT_EQ(testfiles::readBytes(path()), before) << "the previous file is whole";
    EXPECT_EQ(QDir(dir.filePath("prefs")).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"})
        << "nothing of the failed writes is left";
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << lines[0].toStdString();
    EXPECT_TRUE(settings.boolForKey("searchAssume")) << "kept in memory";

    EXPECT_TRUE(settings.synchronize());
    Settings reopened(path());
    EXPECT_EQ(reopened.stringForKey("theme"), "Dark");
    EXPECT_TRUE(reopened.boolForKey("searchAssume"));
    EXPECT_EQ(reopened.stringForKey("installDirectory"), QString(300, 'm'));
}

} // namespace
