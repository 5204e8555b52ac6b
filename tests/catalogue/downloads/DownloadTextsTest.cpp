/*
 * Checks the text a download row shows and the names a download may take on disk. The static
 * formatters of DownloadProgressView are called directly, then views are driven through size,
 * progress, failure and finish calls and their labels are read back. DownloadFileName turns a
 * catalogue name into one file name, a row title and numbered candidate paths, and
 * DownloadNameReservations hands out the lowest numbered candidate that is neither on disk nor
 * reserved by the same instance.
 */
#include "catalogue/DownloadFileName.h"
#include "catalogue/DownloadNameReservations.h"
#include "catalogue/DownloadProgressView.h"

#include "support/OwnSkins.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The unit steps up only once the count exceeds that power of 1024: 1024 stays bytes, 1025 is
// 1.00KB, 5000000 / 1048576 gives 4.77MB, and 2^40 + 1 gives 1.00TB.
TEST(DownloadProgressText, ByteCountsChangeUnitOnlyAbove1024)
{
    const struct {
        quint64 count;
        const char *text;
    } cases[] = {
        {0, "0 bytes"},           {512, "512 bytes"},        {1024, "1024 bytes"}, {1025, "1.00KB"},
        {2048, "2.00KB"},         {5000000, "4.77MB"},       {1048577, "1.00MB"},
        {1099511627777ULL, "1.00TB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DownloadProgressView::formatByteCount(c.count).toStdString(), c.text) << c.count;
}

TEST(DownloadProgressText, StatusLineShowsReceivedTotalPercentAndKilobytesOnce)
{
    // The trailing figure is the total divided by 1024 and truncated: 2048 gives 2Kb, and 5000000
    // gives 4882.8, shown as 4882Kb.
    EXPECT_EQ(DownloadProgressView::statusText(512, 2048).toStdString(), "512 bytes of 2.00KB (25.00%)  --  2Kb");
    EXPECT_EQ(DownloadProgressView::statusText(2500000, 5000000).toStdString(),
              "2.38MB of 4.77MB (50.00%)  --  4882Kb");
    // Nothing to divide by: no NaN, no infinity.
    EXPECT_EQ(DownloadProgressView::statusText(0, 0).toStdString(), "0 bytes of 0 bytes (0.00%)  --  0Kb");
    // A negative total means the size is unknown, and the percent and kilobyte parts are then left
    // off.
    EXPECT_EQ(DownloadProgressView::statusText(3000, -1).toStdString(), "2.93KB of unknown size");
}

TEST(DownloadProgressText, AFractionOfTheReportedTotalReadsAsBytes)
{
    const testsupport::OwnSkins skins;
    DownloadProgressView view(QRect(0, 10, 320, 44), skins.skins);
    view.setName("A - B");
    view.setPl("Download Starting");
    view.incrementDownloadSizeBy(2048);
    // Progress is a fraction of the size given so far: 0.25 of 2048 is shown as 512 bytes.
    view.setProgress(0.25);
    EXPECT_TRUE(view.pLab()->text().startsWith("512 bytes of 2.00KB (25.00%)")) << view.pLab()->text().toStdString();
    EXPECT_DOUBLE_EQ(view.progress(), 0.25);

    // A resumed transfer reports the whole file's total again: it replaces, never adds.
    view.incrementDownloadSizeBy(2048);
    view.setReceived(1024, 2048);
    EXPECT_TRUE(view.pLab()->text().startsWith("1024 bytes of 2.00KB (50.00%)")) << view.pLab()->text().toStdString();

    DownloadProgressView unknown(QRect(0, 10, 320, 44), skins.skins);
    unknown.setName("X");
    unknown.setPl("Download Starting");
    unknown.setProgress(0.5);
    // With no size given, the fraction has nothing to scale, so the received part reads as 0
    // bytes.
    EXPECT_EQ(unknown.pLab()->text().toStdString(), "0 bytes of unknown size");
}

TEST(DownloadProgressText, EndLooksStayUnderLaterReports)
{
    const testsupport::OwnSkins skins;
    DownloadProgressView failed(QRect(0, 10, 320, 44), skins.skins);
    failed.setName("A - B");
    failed.setPl("Download Starting");
    failed.setReceived(100, 200);
    failed.updateFailedTableText();
    failed.updateFailedTableText();
    EXPECT_EQ(failed.pLab()->text().toStdString(), "download failed");
    EXPECT_EQ(failed.progress(), 0.0);

    DownloadProgressView finished(QRect(0, 10, 320, 44), skins.skins);
    finished.setName("A - B");
    finished.setPl("Download Starting");
    // Called twice, so the check covers a repeated finish report: the progress label stays gone
    // and the name label stays at (15, 15).
    finished.updateTableText();
    finished.updateTableText();
    EXPECT_EQ(finished.pLab(), nullptr);
    EXPECT_EQ(finished.nameLabel()->geometry().topLeft(), QPoint(15, 15));
}

TEST(DownloadName, HostileNamesBecomeOneFileNameOrAreRefused)
{
    const struct {
        QString name;
        std::optional<QString> safe;
    } cases[] = {
        {"A - B", QString("A - B")},
        {"AC/DC - Back", QString("AC_DC - Back")},
        {"../../etc/passwd", QString(".._.._etc_passwd")},
        {"/", QString("_")},
        {QString("A") + QChar(0) + "B", QString("A_B")},
        {"line\nbreak", QString("line_break")},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"...", QString("...")},
    };
    // Slashes, NUL and line breaks each become one underscore, so the result is a single path
    // part; empty, "." and ".." are refused, while "..." is kept.
    for (const auto &c : cases)
        EXPECT_EQ(DownloadFileName::safeName(c.name), c.safe) << c.name.toStdString();

    // The 300 characters make 600 UTF-8 bytes, and the cut keeps whole characters, so exactly
    // maximumNameBytes / 2 of them remain.
    const QString longName(300, QChar(0x00e9)); // two UTF-8 bytes each
    const std::optional<QString> cut = DownloadFileName::safeName(longName);
    ASSERT_TRUE(cut);
    EXPECT_LE(cut->toUtf8().size(), DownloadFileName::maximumNameBytes);
    EXPECT_EQ(cut->size(), DownloadFileName::maximumNameBytes / 2);
    // Even with a five-digit copy number added, the last path part stays within 255 bytes.
    EXPECT_LE(DownloadFileName::candidate("/m", *cut, 99999).section('/', -1).toUtf8().size(), 255);
}

TEST(DownloadName, RowTitlesOfLaterCopies)
{
    EXPECT_EQ(DownloadFileName::title("A - B", 0).toStdString(), "A - B");
    EXPECT_EQ(DownloadFileName::title("A - B", 1).toStdString(), "A - B-1");
    EXPECT_EQ(DownloadFileName::title("A - B", 2).toStdString(), "A - B-2");
    // A dot in a title is no extension: the row names the file as it is.
    EXPECT_EQ(DownloadFileName::title("Mrs. Robinson - Simon", 1).toStdString(), "Mrs. Robinson - Simon-1");
}

TEST(DownloadName, FreeNamesSkipFilesOnDiskAndReservedNames)
{
    QTemporaryDir folder;
    const QString m = folder.path();
    DownloadNameReservations names;
    // reserveFree returns the lowest copy number whose candidate is neither reserved here nor on
    // disk, and reserves it.
    EXPECT_EQ(names.reserveFree(m, "A - B"), 0);
    EXPECT_EQ(names.reserveFree(m, "A - B"), 1) << "the first is reserved while it runs";
    names.release(DownloadFileName::candidate(m, "A - B", 0));
    // The file on disk takes copy 0 again even though its reservation was released.
    QFile(m + "/A - B.mp3").open(QIODevice::WriteOnly);
    EXPECT_EQ(names.reserveFree(m, "A - B"), 2) << "on disk and reserved are both taken";
    names.release(DownloadFileName::candidate(m, "A - B", 1));
    names.release(DownloadFileName::candidate(m, "A - B", 2));
    EXPECT_FALSE(names.isReserved(DownloadFileName::candidate(m, "A - B", 1)));

    // Only a path whose parent is the folder itself counts, so ".." and subfolders are rejected.
    EXPECT_TRUE(DownloadFileName::isDirectlyInside(m, m + "/A - B.mp3"));
    EXPECT_FALSE(DownloadFileName::isDirectlyInside(m, m + "/../A - B.mp3"));
    EXPECT_FALSE(DownloadFileName::isDirectlyInside(m, m + "/sub/A - B.mp3"));
}

TEST(DownloadName, ReservationsAreTheirOwnersAlone)
{
    QTemporaryDir folder;
    const QString m = folder.path();
    DownloadNameReservations first;
    DownloadNameReservations second;
    EXPECT_EQ(first.reserveFree(m, "A - B"), 0);
    EXPECT_EQ(first.reserveFree(m, "A - B"), 1);
    EXPECT_FALSE(second.isReserved(DownloadFileName::candidate(m, "A - B", 0)));
    EXPECT_EQ(second.reserveFree(m, "A - B"), 0) << "another owner's reservations take nothing from these";
    second.release(DownloadFileName::candidate(m, "A - B", 0));
    EXPECT_TRUE(first.isReserved(DownloadFileName::candidate(m, "A - B", 0))) << "nor does its release";
}

} // namespace
