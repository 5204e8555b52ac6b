#include "foundation/AtomicFile.h"

#include "library/TestFiles.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using foundation::AtomicFile;

namespace {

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
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    }

    QString path() const { return dir.filePath("kept.json"); }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
    const QByteArray oldContent = QByteArray(4096, 'o');
};

TEST_F(AtomicFileTest, ANewContentTakesTheNameWholeWithThePermissionsOfTheOldFile)
{
    const QByteArray content = QByteArray(200000, 'n');
    EXPECT_EQ(AtomicFile::replace(path(), content), std::nullopt);
    EXPECT_EQ(testfiles::readBytes(path()), content);
    EXPECT_EQ(entries(), QStringList{"kept.json"});
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    const QString fresh = dir.filePath("new/folder/file.png");
    EXPECT_EQ(AtomicFile::replace(fresh, "png"), std::nullopt) << "the folder is made";
    EXPECT_EQ(testfiles::readBytes(fresh), "png");
}

// As a disk that fills up under the write: the write stops short, and the old file keeps every byte.
TEST_F(AtomicFileTest, AReplacementThatRunsOutOfRoomLeavesTheOldFileWholeAndNothingElse)
{
    struct Case {
        const char *what;
        rlim_t room;
        QByteArray content;
    };
    for (const Case &c : {Case{"stopping short in the middle of the write", 100001, QByteArray(300000, 'n')},
                          Case{"with no room at all", 0, QByteArray(10, 'n')}}) {
        SCOPED_TRACE(c.what);
        AtomicFile file(path());
        bool written = false;
        {
            const testsupport::FileSizeLimit limit(c.room);
            ASSERT_TRUE(limit.applied());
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
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    const std::optional<QString> failure = AtomicFile::replace(path(), "new");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(failure, systemText(EACCES));
    EXPECT_EQ(testfiles::readBytes(path()), oldContent);
}

} // namespace
