#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "shell/CoreDataStack.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"

#include <QTemporaryDir>
#include <QUrl>

namespace {

class LibraryHandOffTest : public LaunchFixture {
protected:
    int songsAt(const QString &path)
    {
        const store::FetchRequest request("Song", store::Predicate::equal("songPath", path));
        return static_cast<int>(delegate->managedObjectContext()->countForFetchRequest(request).value_or(-1));
    }
};

TEST_F(LibraryHandOffTest, AHandedOverFileIsRecordedWhereItLies)
{
    launch();
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("Handed Over.mp3");
    ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {.seconds = 3, .title = "Handed", .artist = "Someone", .album = "Given"}));

    EXPECT_TRUE(application->handOverURL(QUrl::fromLocalFile(path)));
    EXPECT_TRUE(testsupport::waitUntil([&] { return songsAt(path) == 1; }, 10000));
    EXPECT_TRUE(QFile::exists(path)) << "the file stays where it was handed over";
    EXPECT_FALSE(QFile::exists(musicFolder() + "/Handed Over.mp3")) << "and is not copied into the music folder";
}

TEST_F(LibraryHandOffTest, TheLibraryScannerReturnsAtOnceAndRecordsTheMusicFolder)
{
    launch();
    const QString path = musicFolder() + "/Scanned.mp3";
    ASSERT_TRUE(testsupport::Mp3Fixture::write(path, {.seconds = 4, .title = "Scanned", .artist = "Someone", .album = "Found"}));

    delegate->libraryScanner();
    EXPECT_TRUE(testsupport::waitUntil([&] { return songsAt(path) == 1; }, 10000));
}

} // namespace
