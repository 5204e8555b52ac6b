/*
 * Tests AtomicFile, which replaces a file's content as a whole or not at all. It is used either
 * through the static replace, which returns no value on success and the error text on failure, or
 * through open, write and commit, with errorString, isOutOfSpace and isReadOnly describing a
 * failure. SetUp writes 4096 'o' bytes to kept.json in a temporary folder with mode 0640. Each
 * test then checks the content, the permission bits, and that no leftover file remains beside the
 * target.
 */
#include "foundation/AtomicFile.h"

#include "library/TestFiles.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using foundation::AtomicFile;

namespace {

// Gives the text the C library uses for an errno, so expectations can compare it with the error
// strings AtomicFile reports.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(oldContent), oldContent.size());
        old.close();
        // Mode 0640 differs from what a usual umask of 022 would give a new file (0644), so a kept
        // mode can be told apart from a fresh one.
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    }

    QString path() const { return dir.filePath("kept.json"); }
    // Hidden and System are included so that dot-named files left beside the target would show up
    // in the listing.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
    const QByteArray oldContent = QByteArray(4096, 'o');
};

TEST_F(AtomicFileTest, ANewContentTakesTheNameWholeWithThePermissionsOfTheOldFile)
{
    const QByteArray content = QByteArray(200000, 'n');
    EXPECT_EQ(AtomicFile::replace(path(), content), std::nullopt);
    EXPECT_EQ(testfiles::readBytes(path()), content);
    // The folder must hold only kept.json, so the replacement took the name whole and nothing else
    // was left beside it.
    EXPECT_EQ(entries(), QStringList{"kept.json"});
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission and special bits.
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    const QString fresh = dir.filePath("new/folder/file.png");
    // The missing folders new and folder are created on the way.
    EXPECT_EQ(AtomicFile::replace(fresh, "png"), std::nullopt) << "the folder is made";
    EXPECT_EQ(testfiles::readBytes(fresh), "png");
}

// As a disk that fills up under the write: the write stops short, and the old file keeps every byte.
TEST_F(AtomicFileTest, AReplacementThatRunsOutOfRoomLeavesTheOldFileWholeAndNothingElse)
{
    // room is the largest file size, in bytes, that the process may write while the limit is in
    // force; writing past it fails with EFBIG.
    struct Case {
        const char *what;
        rlim_t room;
        QByteArray content;
    };
    // With 100001 bytes of room, a 300000-byte write stops partway through. With 0, not even the
    // first byte of ten fits.
    for (const Case &c : {Case{"stopping short in the middle of the write", 100001, QByteArray(300000, 'n')},
                          Case{"with no room at all", 0, QByteArray(10, 'n')}}) {
        SCOPED_TRACE(c.what);
        AtomicFile file(path());
        bool written = false;
        {
            // The limit lives only inside this block, so it is lifted before the checks below read
            // files.
            const testsupport::FileSizeLimit limit(c.room);
            ASSERT_TRUE(limit.applied());
            // The && chain stops at the first step that fails, so whichever of open, write or
            // commit runs into the limit ends the attempt.
            written = file.open() && file.write(c.content) && file.commit();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(file.errorString(), systemText(EFBIG));
        EXPECT_TRUE(file.isOutOfSpace());
        EXPECT_EQ(testfiles::readBytes(path()), oldContent);
        EXPECT_EQ(entries(), QStringList{"kept.json"}) << "nothing of the failed write is left";
    }
}

TEST_F(AtomicFileTest, AFolderThatCannotBeWrittenIsNamedAndTheOldFileKept)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind this user";
    // 0500 lets the folder be read and entered but not written, so nothing new can be created
    // beside the target.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    const std::optional<QString> failure = AtomicFile::replace(path(), "new");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(failure, systemText(EACCES));
    EXPECT_EQ(testfiles::readBytes(path()), oldContent);
}

mode_t modeOf(const QString &path)
{
    struct stat status {};
    // Returns the permission bits, or 0 when stat fails, so a missing file reads as mode 0.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The new file is never open to more users than the target, not even while it is being filled:
// it is made with the target's bits, whatever the umask takes away.
TEST_F(AtomicFileTest, TheNewFileHasTheTargetsPermissionsFromItsCreation)
{
    // Under umask 022, a file created with 0664 would come out 0644. The 0664 case therefore shows
    // that the target's bits are set despite the mask.
    const mode_t previousMask = ::umask(022);
    for (const mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
        AtomicFile file(path());
        ASSERT_TRUE(file.open());
        // Matches the file open() makes beside the target, named ".kept.json." followed by more
        // characters.
        const QStringList beside = entries().filter(QRegularExpression("^\\.kept\\.json\\."));
        ASSERT_EQ(beside.size(), 1) << entries().join(' ').toStdString();
        EXPECT_EQ(modeOf(dir.filePath(beside[0])), mode) << "while still empty";
        ASSERT_TRUE(file.write("new") && file.commit());
        EXPECT_EQ(modeOf(path()), mode);
    }
    ::umask(previousMask);
}

// A link (a set of dotfiles) is written through to the file it names, wherever that is, and stays a
// link; a file its user made read-only is left alone, also by root, whom the permission bits do not
// bind: no one at all may write that file.
TEST_F(AtomicFileTest, TheTargetIsKeptAsItsUserKeepsIt)
{
    struct Case {
        const char *what;
        // Where the link named path() leads, in order; empty for none (the old file stays).
        QStringList links;
        mode_t oldMode;
        bool written;
    };
    // Chain case: folder/kept.json leads to elsewhere/link.json, which leads to
    // elsewhere/new.json, which does not exist yet. Loop case: elsewhere/link.json leads through
    // ../kept/kept.json back to the first link.
    const Case cases[] = {
        {"a relative link to a file in another folder", {"../elsewhere/kept.json"}, 0640, true},
        {"a chain of links to a file not made yet", {"%1/elsewhere/link.json", "new.json"}, 0, true},
        {"links that go round in a loop", {"%1/elsewhere/link.json", "../kept/kept.json"}, 0, false},
        {"a file made read-only", {}, 0444, false},
    };
    const QString folder = dir.filePath("kept");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are removed and made again, so links and files from the previous case do
        // not carry over.
        QDir(dir.filePath("elsewhere")).removeRecursively();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(dir.filePath("elsewhere")));
        const QString name = folder + "/kept.json";
        QString link = name;
        for (const QString &next : c.links) {
            // Makes a link named link that points to next. "%1" is replaced by the temporary
            // folder path to give an absolute target.
            ASSERT_TRUE(QFile::link(next.contains("%1") ? next.arg(dir.path()) : next, link));
            // The link's absolute target becomes the name of the next link, so after the loop it
            // names the end of the chain.
            link = QFileInfo(link).symLinkTarget();
        }
        const QString target = link;
        // oldMode 0 means no old file is written, so the chain's end starts out missing.
        if (c.oldMode != 0) {
            ASSERT_EQ(AtomicFile::replace(target, oldContent), std::nullopt);
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.oldMode), 0);
        }

        AtomicFile file(name);
        const bool written = file.open() && file.write("new") && file.commit();
        EXPECT_EQ(written, c.written) << file.errorString().toStdString();
        // name is still a link exactly when the case made links, so the write went through the
        // link rather than replacing it.
        EXPECT_EQ(QFileInfo(name).isSymLink(), !c.links.isEmpty()) << "a link stays a link, a file a file";
        if (c.written) {
            EXPECT_EQ(testfiles::readBytes(target), "new");
            if (c.oldMode != 0) {
                EXPECT_EQ(modeOf(target), c.oldMode);
            }
        } else if (c.oldMode != 0) {
            // A read-only target is reported as read-only with the EACCES text, and its content
            // and mode are left as they were.
            EXPECT_TRUE(file.isReadOnly());
            EXPECT_EQ(file.errorString(), systemText(EACCES));
            EXPECT_EQ(testfiles::readBytes(target), oldContent);
            EXPECT_EQ(modeOf(target), c.oldMode);
        } else {
            // A loop of links is reported with the ELOOP text.
            EXPECT_EQ(file.errorString(), systemText(ELOOP));
        }
        // Neither folder may keep a dot-named .json temporary from the write, whether it succeeded
        // or not.
        for (const QString &kept : {folder, dir.filePath("elsewhere")})
            EXPECT_TRUE(QDir(kept).entryList({".*.json.*"}, QDir::Files | QDir::Hidden | QDir::System).isEmpty())
                << "nothing of the write is left in " << kept.toStdString();
        ::chmod(QFile::encodeName(target).constData(), 0600);
    }
}

} // namespace
