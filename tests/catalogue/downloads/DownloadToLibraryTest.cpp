#include "catalogue/DownloadManager.h"
#include "catalogue/DownloadObject.h"

#include "support/FakeHttpServer.h"
#include "support/LaunchFixture.h"
#include "support/Mp3Fixture.h"
#include "support/Wait.h"

#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"

using testsupport::FakeResponse;
using testsupport::Mp3Fixture;

namespace {

class DownloadToLibraryTest : public LaunchFixture {
protected:
    std::vector<store::ManagedObject *> songsAt(const QString &path)
    {
        store::ManagedObjectContext *context = delegate->managedObjectContext();
        context->mergePendingChanges();
        return context->executeFetchRequest(store::FetchRequest("Song", store::Predicate::equal("songPath", path)))
            .value_or(std::vector<store::ManagedObject *>{});
    }
};

TEST_F(DownloadToLibraryTest, AFinishedDownloadIsRecordedInTheLibraryUnderTheCatalogueTags)
{
    launch();
    testsupport::FakeHttpServer server;
    server.route("/song.mp3",
                 FakeResponse::text(Mp3Fixture::tagBytes({.seconds = 2, .title = QString("Site Title")})
                                        + Mp3Fixture::audioFrames(2),
                                    "audio/mpeg"));
    TrackMetadata track;
    track.trackName = "Paper Moons";
    track.artist = "The Glass Harbour";
    track.album = "Northern Lights";
    track.year = "2014";
    track.track = "1";

    DownloadManager &downloads = *delegate->downloadManager();
    downloads.addDownload(server.url("/song.mp3").toString(), track, "Paper Moons - The Glass Harbour");
    const QString path = musicFolder() + "/Paper Moons - The Glass Harbour.mp3";
    ASSERT_TRUE(testsupport::waitUntil([&] { return songsAt(path).size() == 1; }, 15000));
    EXPECT_TRUE(downloads.downloadObjects().front()->isFinished());
    EXPECT_EQ(songsAt(path).front()->valueForKey("name").toString(), "Paper Moons");
}

} // namespace
