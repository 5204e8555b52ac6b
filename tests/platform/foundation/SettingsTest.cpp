#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "library/TestFiles.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using foundation::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("prefs/settings.json"); }
};

// Holds every write in the middle of its I/O until it is opened; counts the writes that reached it.
class WriteGate {
public:
    void hold()
    {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool waitUntilHeld(int writes)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return held_ >= writes; });
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int writes() const
    {
        const std::lock_guard lock(mutex_);
        return held_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
};

// Runs work on a thread of its own and tells whether it returned within a generous bound, so that
// work that waits for a held write fails the test instead of hanging it.
class Attempt {
public:
    explicit Attempt(std::function<void()> work)
        : thread_([this, work = std::move(work)] {
            work();
            const std::lock_guard lock(mutex_);
            done_ = true;
            finished_.notify_all();
        })
    {
    }
    ~Attempt() { thread_.join(); }
    bool returned()
    {
        std::unique_lock lock(mutex_);
        return finished_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::thread thread_;
};

TEST_F(SettingsTest, ReadsAndChangesNeverWaitForTheWriteUnderWay)
{
    WriteGate gate;
    Settings settings(path());
    settings.setString("installDirectory", "/home/someone/Music");
    ASSERT_TRUE(settings.flush());
    settings.setWriteHook([&] { gate.hold(); });

    settings.setString("nowPlayingTitle", "First");
    ASSERT_TRUE(gate.waitUntilHeld(1));
    QString directory;
    QString title;
    bool returned = false;
    {
        Attempt attempt([&] {
            directory = settings.stringForKey("installDirectory");
            settings.setString("nowPlayingTitle", "Second");
            title = settings.stringForKey("nowPlayingTitle");
        });
        returned = attempt.returned();
        gate.open();
    }
    EXPECT_TRUE(returned) << "a read or a change waited for the disk";
    EXPECT_EQ(directory, "/home/someone/Music");
    EXPECT_EQ(title, "Second");
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(Settings(path()).stringForKey("nowPlayingTitle"), "Second");
}

// A song start changes four keys, one holding the cover: however many changes come while a write
// runs, they make one more write, which holds the latest value of each key.
TEST_F(SettingsTest, ChangesMadeWhileAWriteRunsAreGatheredIntoOneMoreWrite)
{
    WriteGate gate;
    const QByteArray cover(100000, '\x7f');
    {
        Settings settings(path());
        settings.setWriteHook([&] { gate.hold(); });
        settings.setString("nowPlayingTitle", "Song A");
        ASSERT_TRUE(gate.waitUntilHeld(1));
        for (const char *song : {"Song B", "Song C"}) {
            settings.setString("nowPlayingTitle", song);
            settings.setString("nowPlayingArtist", QStringLiteral("Artist of %1").arg(song));
            settings.setString("nowPlayingAlbum", QStringLiteral("Album of %1").arg(song));
            settings.setData("nowPlayingArtwork", cover + song);
        }
        settings.synchronize();
        gate.open();
        EXPECT_TRUE(settings.flush());
    } // and every write asked is done

    EXPECT_EQ(gate.writes(), 2);
    const Settings onDisk(path());
    EXPECT_EQ(onDisk.stringForKey("nowPlayingTitle"), "Song C");
    EXPECT_EQ(onDisk.stringForKey("nowPlayingArtist"), "Artist of Song C");
    EXPECT_EQ(onDisk.stringForKey("nowPlayingAlbum"), "Album of Song C");
    EXPECT_EQ(onDisk.dataForKey("nowPlayingArtwork"), cover + "Song C");
}

// A quit waits for the last write: what was set just before the store goes is in the file.
TEST_F(SettingsTest, TheLastChangesReachTheFileWhenTheStoreGoes)
{
    WriteGate gate;
    {
        Settings settings(path());
        settings.setWriteHook([&] { gate.hold(); });
        settings.setString("theme", "Dark");
        ASSERT_TRUE(gate.waitUntilHeld(1));
        settings.setString("theme", "iTunes");
        settings.setBool("hasRun", true);
        gate.open();
    }
    const Settings relaunched(path());
    EXPECT_EQ(relaunched.stringForKey("theme"), "iTunes");
    EXPECT_TRUE(relaunched.boolForKey("hasRun"));
}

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
        ASSERT_TRUE(settings.flush());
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
    EXPECT_FALSE(settings.flush());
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
    ASSERT_TRUE(settings.flush());
    const QByteArray before = testfiles::readBytes(path());
    ASSERT_GT(before.size(), 300);

    QStringList lines;
    auto previous = foundation::Log::setSink([&](const QString &line) { lines << line; });
    {
        const testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.applied());
        settings.setString("theme", "Dark");
        settings.setBool("searchAssume", true);
        EXPECT_FALSE(settings.flush());
    }
    foundation::Log::setSink(previous);

    EXPECT_EQ(testfiles::readBytes(path()), before) << "the previous file is whole";
    EXPECT_EQ(QDir(dir.filePath("prefs")).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"})
        << "nothing of the failed writes is left";
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << lines[0].toStdString();
    EXPECT_TRUE(settings.boolForKey("searchAssume")) << "kept in memory";

    EXPECT_TRUE(settings.flush());
    Settings reopened(path());
    EXPECT_EQ(reopened.stringForKey("theme"), "Dark");
    EXPECT_TRUE(reopened.boolForKey("searchAssume"));
    EXPECT_EQ(reopened.stringForKey("installDirectory"), QString(300, 'm'));
}

// The file stays what its user made it: a link to a file kept elsewhere (a set of dotfiles) is
// written through and stays a link; a file they made read-only, or one in a folder they cannot
// write, is left as it is, the values kept in memory and the log saying so once. The permission
// bits do not bind root, who may run the tests: a file that no one may write is left alone by
// root too, while a folder closed to its user can only be tried as another user.
TEST_F(SettingsTest, TheUsersFileIsKeptAsTheyKeepIt)
{
    const QByteArray kept = "{\n    \"theme\": {\n        \"type\": \"text\",\n        \"value\": \"Dark\"\n    }\n}\n";
    struct Case {
        const char *what;
        // Makes the settings file and returns the file the values go to.
        std::function<QString(const QString &prefs)> arrange;
        bool isLink;
        bool writable;
        bool needsAnotherUserThanRoot;
    };
    const auto write = [&](const QString &file) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(kept) == kept.size();
    };
    const auto changeMode = [](const QString &file, mode_t mode) {
        return ::chmod(QFile::encodeName(file).constData(), mode) == 0;
    };
    const Case cases[] = {
        {"a symbolic link to a file in another folder",
         [&](const QString &prefs) {
             const QString target = dir.filePath("dotfiles/melodrift/settings.json");
             EXPECT_TRUE(write(target));
             EXPECT_TRUE(QFile::link("../dotfiles/melodrift/settings.json", prefs + "/settings.json"));
             return target;
         },
         true, true, false},
        {"a file made read-only",
         [&](const QString &prefs) {
             const QString file = prefs + "/settings.json";
             EXPECT_TRUE(write(file) && changeMode(file, 0444));
             return file;
         },
         false, false, false},
        {"a file in a folder its user cannot write",
         [&](const QString &prefs) {
             const QString file = prefs + "/settings.json";
             EXPECT_TRUE(write(file) && changeMode(prefs, 0555));
             return file;
         },
         false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsAnotherUserThanRoot && ::geteuid() == 0)
            continue;
        const QString prefs = dir.filePath("prefs");
        changeMode(prefs, 0700);
        QDir(prefs).removeRecursively();
        QDir(dir.filePath("dotfiles")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(prefs));
        const QString file = c.arrange(prefs);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);

        const testsupport::LogCapture log;
        std::optional<Settings> settings(std::in_place, path());
        ASSERT_EQ(settings->stringForKey("theme"), "Dark");
        settings->setBool("hasRun", true);
        EXPECT_EQ(settings->flush(), c.writable);
        settings->setString("theme", "iTunes");
        EXPECT_EQ(settings->flush(), c.writable);
        EXPECT_EQ(settings->stringForKey("theme"), "iTunes") << "kept in memory";
        settings.reset();
        changeMode(prefs, 0700);

        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(QFileInfo(path()).isSymLink(), c.isLink) << "a link stays a link, a file a file";
        EXPECT_EQ(QFileInfo(path()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        for (const QString &folder : {prefs, QFileInfo(file).absolutePath()})
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"settings.json"})
                << "nothing is left in " << folder.toStdString();
        const Settings onDisk(file);
        if (c.writable) {
            EXPECT_TRUE(onDisk.boolForKey("hasRun"));
            EXPECT_EQ(onDisk.stringForKey("theme"), "iTunes");
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
        } else {
            EXPECT_EQ(testfiles::readBytes(file), kept);
            ASSERT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
            EXPECT_TRUE(log.lines()[0].contains(path() + " is read-only")) << log.lines()[0].toStdString();
        }
    }
}

} // namespace
