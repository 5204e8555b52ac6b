#include "catalogue/DownloadQueue.h"

#include "support/OwnSettings.h"

#include "net/FileDownload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void place(const QString &folder, const QString &name, qint64 size, qint64 ageSeconds)
{
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds),
                                 QFileDevice::FileModificationTime));
}

// The limit as a person or another version may have written it into the settings file. A number
// is read whether stored as a number or as text; anything else, zero and below included, is a
// setting gone wrong and the default gigabyte holds, so no kept part is lost to it.
TEST(PartialDownloadsLimitTest, TheLimitIsReadAsANumberOrAsTextAndAnythingElseMeansAGigabyte)
{
    const QStringList limitOf1000{"recent.part"};
    const QStringList gigabyte{"older.part", "recent.part"};
    struct Case {
        const char *entry; // the settings file's value for the key
        QStringList kept;
    };
    const Case cases[] = {
        {R"({"type": "integer", "value": "1000"})", limitOf1000},
        {R"({"type": "integer", "value": 1000})", limitOf1000},
        {R"({"type": "text", "value": " 1000 "})", limitOf1000},
        {R"(1000)", limitOf1000},
        {R"({"type": "integer", "value": 1073741824})", gigabyte},
        {R"({"type": "text", "value": "abc"})", gigabyte},
        {R"({"type": "integer", "value": "0"})", gigabyte},
        {R"({"type": "text", "value": "0"})", gigabyte},
        {R"({"type": "integer", "value": "-5"})", gigabyte},
        {R"({"type": "integer", "value": -5})", gigabyte},
        {R"({"type": "integer", "value": 1000.5})", gigabyte},
        {R"({"type": "integer", "value": "12abc"})", gigabyte},
        {R"({"type": "integer", "value": 1e300})", gigabyte},
        {R"(null)", gigabyte},
    };
    const QString folder = net::FileDownload::temporaryDirectory();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        testsupport::OwnSettings own;
        QFile file(own.settings.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(R"({"partialDownloadsLimit": )") + c.entry + "}");
        file.close();
        own.settings.reload();
        ASSERT_TRUE(own.settings.contains(DownloadQueue::partialFilesLimitKey)) << "the file was read";

        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        place(folder, "recent.part", 600, 60);
        place(folder, "older.part", 600, 3600);
        DownloadQueue::prunePartialFiles(own.settings);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), c.kept);
    }
    QDir(folder).removeRecursively();
}

} // namespace
