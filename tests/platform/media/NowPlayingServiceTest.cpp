/*
 * Tests for a media-player service that publishes the playing song on a private session bus,
 * driven from a second client connection that calls its methods and reads its properties through
 * the standard Properties interface. A fake player answers the service's remote-control signal and
 * reports play state back, so commands from the bus round-trip into PlaybackStatus. Cover images
 * go to a cache folder through a serial worker queue that the fixture shares with the service.
 * WorkerHold blocks that queue so a test can look before any cover job runs, and settle drains it.
 * A disk-call recorder checks which thread touched the folder, and the last test runs with no
 * reachable bus at all.
 */
#include "media/NowPlayingService.h"

#include "support/DiskCallRecorder.h"
#include "support/LogCapture.h"
#include "support/PrivateSessionBus.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "support/Wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

using media::NowPlayingInfo;
using media::NowPlayingService;
using media::RemoteControlSubtype;
using testsupport::LogCapture;

namespace {

// Together with kPropertiesInterface, this addresses the Get and GetAll calls that read the root
// object's properties.
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Tests read pixel (3, 3), which lies inside the 8x6 image, to tell which colour a cover file
// holds.
QImage filled(const QColor &color)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Both coverFiles and the disk recorder's filters are scoped to this folder, so files elsewhere in
// the cache are never counted.
QString coverFolder()
{
    return foundation::Paths::cachesDirectory() + QStringLiteral("/NowPlaying");
}

// The cover files in the folder that the service writes them to.
QStringList coverFiles()
{
    // QDir::Files lists only files, without "." and "..". A folder that does not exist yet gives
    // an empty list.
    return QDir(coverFolder()).entryList(QDir::Files);
}

// Holds a worker: every job given to it after the hold waits until the hold is released.
class WorkerHold {
public:
    // The queue is serial, so this blocking job stalls every job queued after it until released_
    // is set. The future is shared so the job can hold a copy of it.
    explicit WorkerHold(foundation::SerialQueue &worker)
    {
        worker.enqueue([released = released_.get_future().share()] { released.wait(); });
    }
    // Releasing here means a test that stops early never leaves the worker blocked for later
    // settle calls or fixture teardown.
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold &) = delete;
    WorkerHold &operator=(const WorkerHold &) = delete;

    // held_ keeps set_value from running twice, which would throw std::future_error, so an
    // explicit release followed by destruction is allowed.
    void release()
    {
        if (held_)
            released_.set_value();
        held_ = false;
    }

private:
    std::promise<void> released_;
    bool held_ = true;
};

// Complex values inside a variant arrive still marshalled.
QVariantMap toMap(const QVariant &value)
{
    // A nested a{sv} read over the bus arrives as a QDBusArgument and needs qdbus_cast. A map read
    // straight from the service takes the plain toMap path.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

// Records the player's PropertiesChanged signals as another desktop program would see them.
class PropertiesChangedRecorder : public QObject {
    Q_OBJECT

public:
    // One map per signal, in arrival order, so index 0 is the first change seen after following
    // started.
    std::vector<QVariantMap> changes;

public slots:
    // The signature mirrors PropertiesChanged (s, a{sv}, as). The invalidated-names list is
    // ignored.
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        // Changes on the root interface are dropped, so only player changes are counted.
        if (interface != NowPlayingService::playerInterface)
            return;
        QVariantMap decoded;
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            decoded.insert(it.key(), it.key() == u"Metadata" ? QVariant(toMap(it.value())) : it.value());
        changes.push_back(decoded);
    }
};

namespace {

// The fake player behind the remote controls: it plays and pauses, and tells the service.
struct FakePlayer {
    NowPlayingService *service = nullptr;
    bool playing = false;
    std::vector<int> received;

    // Play sets playing, Pause clears it, and TogglePlayPause flips it; the result is reported
    // back with setPlaying. For example, playing true then TogglePlayPause gives false, and the
    // service shows Paused. Stop clears it through setStopped, and other subtypes are only
    // recorded.
    void handle(RemoteControlSubtype subtype)
    {
        received.push_back(static_cast<int>(subtype));
        if (subtype == RemoteControlSubtype::Play || subtype == RemoteControlSubtype::Pause
            || subtype == RemoteControlSubtype::TogglePlayPause) {
            playing = subtype == RemoteControlSubtype::Play
                || (subtype == RemoteControlSubtype::TogglePlayPause && !playing);
            service->setPlaying(playing);
        } else if (subtype == RemoteControlSubtype::Stop) {
            playing = false;
            service->setStopped();
        }
    }
};

class NowPlayingServiceTest : public ::testing::Test {
protected:
    // player.service is set before the signal is connected, so the handler never runs with a null
    // service. The client is a separate named connection, so every call passes through the daemon.
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        service = std::make_unique<NowPlayingService>(artworkWorker);
        player.service = service.get();
        // The service itself is the connection's context, so resetting the service also ends the
        // calls into player.
        QObject::connect(service.get(), &NowPlayingService::remoteControlReceived, service.get(),
                         [this](RemoteControlSubtype subtype) { player.handle(subtype); });
        ASSERT_TRUE(service->start());
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), clientName));
        ASSERT_TRUE(client->isConnected());
    }

    // The client goes first, then its named connection, then the service. settle runs last so the
    // worker carries out the removal the service queued on destruction.
    void TearDown() override
    {
        client.reset();
        QDBusConnection::disconnectFromBus(clientName);
        service.reset();
        settle(); // the next test starts with no cover file of this one
    }

    // Waits until the cover worker has done what it was given and the service has taken its
    // answers in, and the worker has done what those answers gave it in turn.
    void settle() const
    {
        // Each round queues a marker behind every pending job and waits for it. sendPostedEvents
        // then delivers the answers the worker posted to this thread, and those may queue further
        // jobs for the next round.
        for (int round = 0; round < 3; ++round) {
            const auto done = std::make_shared<std::atomic<bool>>(false);
            artworkWorker->enqueue([done] { *done = true; });
            // ASSERT in a void helper returns only from settle, not from the test that called it.
            ASSERT_TRUE(testsupport::waitUntil([&] { return done->load(); }));
            QCoreApplication::sendPostedEvents();
        }
    }

    // The file that the published song's artUrl names; empty when it names none.
    QString namedCover() const
    {
        // This reads the service's own map, with no bus round trip. The artUrl is a file URL, and
        // toLocalFile gives its path.
        const QVariant artUrl = service->metadata().value(QStringLiteral("mpris:artUrl"));
        return artUrl.isValid() ? QUrl(artUrl.toString()).toLocalFile() : QString();
    }

    // Calls the player from the other connection and waits for the answer.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {}) const
    {
        // The call is addressed to the well-known bus name, so a reply also shows that the name is
        // registered.
        QDBusMessage message = QDBusMessage::createMethodCall(NowPlayingService::busName,
                                                              NowPlayingService::objectPath, interface, method);
        message.setArguments(arguments);
        // The service answers from this same thread, so the call is sent asynchronously and left
        // pending while the test waits, up to the 5000 ms call timeout.
        QDBusPendingCall pending = client->asyncCall(message, 5000);
        EXPECT_TRUE(testsupport::waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    QVariant property(const QString &interface, const QString &name) const
    {
        // Get answers with one QDBusVariant. On an error reply the argument list is empty,
        // value(0) is invalid, and callers see default values after the failed EXPECT.
        const QDBusMessage reply = call(kPropertiesInterface, "Get", {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QVariantMap metadata() const { return toMap(property(NowPlayingService::playerInterface, "Metadata")); }

    void followPropertiesChanged(PropertiesChangedRecorder *recorder) const
    {
        // The empty service string matches the signal from any sender on that object path.
        ASSERT_TRUE(client->connect(QString(), NowPlayingService::objectPath, kPropertiesInterface,
                                    "PropertiesChanged", recorder,
                                    SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    }

    // This member is declared first, so the bus is built before everything else and destroyed
    // after the service and client.
    PrivateSessionBus bus;
    // The same queue is handed to the service, so WorkerHold and settle control the service's
    // cover jobs.
    const std::shared_ptr<foundation::SerialQueue> artworkWorker = foundation::SerialQueue::create();
    const QString clientName = QStringLiteral("test-client");
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<QDBusConnection> client;
    FakePlayer player;
};

// Covers registration on the bus, the root properties, and the player's capabilities before and
// after a song is published.
TEST_F(NowPlayingServiceTest, OffersAMediaPlayerOnTheSessionBus)
{
    EXPECT_TRUE(service->isOnBus());
    EXPECT_TRUE(client->interface()->isServiceRegistered(NowPlayingService::busName).value());

    const QDBusMessage root = call(kPropertiesInterface, "GetAll", {kRootInterface});
    const QVariantMap rootProperties = toMap(root.arguments().value(0));
    EXPECT_EQ(rootProperties.value("Identity").toString(), "Melodrift");
    EXPECT_EQ(rootProperties.value("DesktopEntry").toString(), "melodrift");
    EXPECT_FALSE(rootProperties.value("CanQuit").toBool());
    // value() of a missing key converts to false, so presence is asserted separately from the
    // value.
    ASSERT_TRUE(rootProperties.contains("CanRaise"));
    EXPECT_FALSE(rootProperties.value("CanRaise").toBool());
    EXPECT_FALSE(rootProperties.value("HasTrackList").toBool());
    EXPECT_TRUE(rootProperties.value("SupportedMimeTypes").toStringList().contains("audio/mpeg"));

    const QDBusMessage all = call(kPropertiesInterface, "GetAll", {NowPlayingService::playerInterface});
    const QVariantMap playerProperties = toMap(all.arguments().value(0));
    EXPECT_EQ(playerProperties.value("PlaybackStatus").toString(), "Stopped");
    EXPECT_TRUE(toMap(playerProperties.value("Metadata")).isEmpty());
    EXPECT_TRUE(playerProperties.value("CanControl").toBool());
    // Nothing to play yet: the desktop greys out its transport buttons.
    for (const char *name : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious"})
        EXPECT_FALSE(playerProperties.value(name).toBool()) << name;
    EXPECT_FALSE(playerProperties.value("CanSeek").toBool());
    ASSERT_TRUE(playerProperties.contains("CanSeek"));

    // With a song set, the transport capabilities turn on, even with no cover and zero position.
    service->setNowPlayingInfo({"Title", "Artist", "Album", 10.0, 0.0, {}, true});
    const QVariantMap afterSong =
        toMap(call(kPropertiesInterface, "GetAll", {NowPlayingService::playerInterface}).arguments().value(0));
    for (const char *name : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious"})
        EXPECT_TRUE(afterSong.value(name).toBool()) << name;
}

// Each bus method is paired with the subtype values the handler should receive. Seek, SetPosition
// and OpenUri reach no handler but must still reply without error.
TEST_F(NowPlayingServiceTest, CommandsReachTheHandlerByTheirSubtypes)
{
    const struct {
        const char *method;
        QVariantList arguments;
        std::vector<int> expected;
    } cases[] = {
        {"Play", {}, {100}},
        {"Pause", {}, {101}},
        {"PlayPause", {}, {103}},
        {"Next", {}, {104}},
        {"Previous", {}, {105}},
        {"Stop", {}, {102}},
        {"Seek", {qlonglong(5'000'000)}, {}},
        {"SetPosition", {QVariant::fromValue(QDBusObjectPath("/org/melodrift/track/1")), qlonglong(0)}, {}},
        {"OpenUri", {"file:///tmp/song.mp3"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared per case, so each comparison covers only this call's subtypes.
        player.received.clear();
        const QDBusMessage reply = call(NowPlayingService::playerInterface, c.method, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(player.received, c.expected);
    }
}

// Starting from a playing song, each command should yield exactly one PlaybackStatus change after
// the song's own signal.
TEST_F(NowPlayingServiceTest, ToggleTwicePausesThenResumesAndStopStops)
{
    PropertiesChangedRecorder recorder;
    followPropertiesChanged(&recorder);
    // Set before the song, so the first PlayPause flips from playing to paused.
    player.playing = true;
    service->setNowPlayingInfo({"Song", "Artist", "Album", 200.0, 0.0, {}, true});
    // Waiting for the song's signal first keeps the later indices to command changes only.
    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.changes.size() == 1; }));

    call(NowPlayingService::playerInterface, "PlayPause");
    EXPECT_FALSE(player.playing);
    EXPECT_EQ(property(NowPlayingService::playerInterface, "PlaybackStatus").toString(), "Paused");

    call(NowPlayingService::playerInterface, "Stop");
    EXPECT_EQ(property(NowPlayingService::playerInterface, "PlaybackStatus").toString(), "Stopped");
    EXPECT_EQ(property(NowPlayingService::playerInterface, "Position").toLongLong(), 0) << "back at the start";
    EXPECT_EQ(metadata().value("xesam:title"), "Song") << "the song stays";

    call(NowPlayingService::playerInterface, "PlayPause");
    EXPECT_TRUE(player.playing);
    EXPECT_EQ(property(NowPlayingService::playerInterface, "PlaybackStatus").toString(), "Playing");
    // 103 for the toggle, 102 for Stop, then 103 again.
    EXPECT_EQ(player.received, (std::vector<int>{103, 102, 103}));

    ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.changes.size() == 4; }));
    EXPECT_EQ(recorder.changes[1], (QVariantMap{{"PlaybackStatus", "Paused"}}));
    EXPECT_EQ(recorder.changes[2], (QVariantMap{{"PlaybackStatus", "Stopped"}}));
    EXPECT_EQ(recorder.changes[3], (QVariantMap{{"PlaybackStatus", "Playing"}}));
}

TEST_F(NowPlayingServiceTest, MetadataDescribesThePublishedSong)
{
    PropertiesChangedRecorder recorder;
    followPropertiesChanged(&recorder);
    QImage cover(8, 6, QImage::Format_RGB32);
    cover.fill(QColor(200, 40, 10));
    // Its last flag is false, so the song is published Paused.
    service->setNowPlayingInfo({"Título", "Artist", "Album", 215.5, 10.0, cover, false});

    // The cover is named only after the worker has written it, so earlier signals may carry
    // Metadata without artUrl.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !recorder.changes.empty()
            && recorder.changes.back().value("Metadata").toMap().contains("mpris:artUrl");
    }));
    const QVariantMap first = metadata();
    EXPECT_EQ(first, recorder.changes.back().value("Metadata").toMap());
    EXPECT_EQ(first.value("xesam:title").toString(), "Título");
    EXPECT_EQ(first.value("xesam:artist").toStringList(), QStringList{"Artist"});
    EXPECT_EQ(first.value("xesam:album").toString(), "Album");
    // Seconds become microseconds: 215.5 s gives 215,500,000, and a position of 10.0 gives
    // 10,000,000.
    EXPECT_EQ(first.value("mpris:length").toLongLong(), 215'500'000);
    EXPECT_EQ(property(NowPlayingService::playerInterface, "Position").toLongLong(), 10'000'000);
    EXPECT_EQ(property(NowPlayingService::playerInterface, "PlaybackStatus").toString(), "Paused");
    const QString firstTrack = first.value("mpris:trackid").value<QDBusObjectPath>().path();
    EXPECT_TRUE(firstTrack.startsWith("/org/melodrift/"));

    const QUrl artUrl(first.value("mpris:artUrl").toString());
    ASSERT_TRUE(artUrl.isLocalFile());
    const QImage cached(artUrl.toLocalFile());
    EXPECT_EQ(cached.size(), cover.size());
    EXPECT_EQ(cached.pixelColor(3, 3), QColor(200, 40, 10));

    // Empty artist and album, a zero length and no cover each leave their key out of the metadata.
    service->setNowPlayingInfo({"Next", "", "", 0.0, 0.0, {}, true});
    const QVariantMap second = metadata();
    EXPECT_NE(second.value("mpris:trackid").value<QDBusObjectPath>().path(), firstTrack);
    EXPECT_EQ(second.value("xesam:title").toString(), "Next");
    for (const char *absent : {"xesam:artist", "xesam:album", "mpris:length", "mpris:artUrl"})
        EXPECT_FALSE(second.contains(absent)) << absent;
    settle();
    // The old cover file is removed once the worker has run the removal queued by the song change.
    EXPECT_FALSE(QFileInfo::exists(artUrl.toLocalFile()));
}

// The main thread only names the files; the worker writes and removes them. While the worker is
// held, a file the main thread asked for is not there yet, and one it let go is still there: had
// the main thread done either itself, it would be.
TEST_F(NowPlayingServiceTest, TheCoverFilesAreWrittenAndRemovedByTheWorkerAlone)
{
    // This relies on the previous test's TearDown having settled its cover removal.
    ASSERT_TRUE(coverFiles().isEmpty());
    const testsupport::DiskCallRecorder disk;
    auto hold = std::make_unique<WorkerHold>(*artworkWorker);
    service->setNowPlayingInfo({"Song", "Artist", "Album", 60.0, 0.0, filled(Qt::red), true});
    // While held, neither the file nor its name exists yet.
    EXPECT_TRUE(coverFiles().isEmpty()) << "written on the main thread";
    EXPECT_TRUE(namedCover().isEmpty()) << "named before its file was written";
    hold.reset();
    settle();
    const QString first = namedCover();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(coverFiles().join(" ").toStdString(), QFileInfo(first).fileName().toStdString());

    hold = std::make_unique<WorkerHold>(*artworkWorker);
    service->setNowPlayingInfo({"Next", "Artist", "Album", 60.0, 0.0, {}, true});
    // The name is cleared at once, even though the file's removal waits behind the hold.
    EXPECT_TRUE(namedCover().isEmpty()) << "the next song has no cover";
    EXPECT_TRUE(QFileInfo::exists(first)) << "removed on the main thread";
    hold.reset();
    settle();
    EXPECT_FALSE(QFileInfo::exists(first));

    // The last cover goes after the service, by the worker too.
    service->setArtwork(filled(Qt::blue));
    settle();
    const QString last = namedCover();
    ASSERT_FALSE(last.isEmpty());
    hold = std::make_unique<WorkerHold>(*artworkWorker);
    // The fixture owns the worker, so it outlives the service and still runs the removal queued by
    // its destruction.
    service.reset();
    EXPECT_TRUE(QFileInfo::exists(last)) << "removed on the main thread";
    hold.reset();
    settle();
    EXPECT_TRUE(coverFiles().isEmpty());

    const auto calls = disk.callsUnder(coverFolder());
    const auto made = [&calls](const char *name) {
        return std::count_if(calls.begin(), calls.end(), [name](const auto &call) { return call.call == name; });
    };
    // Covers are written by rename. Red and blue each give one rename, and one unlink when their
    // song changes or the service goes.
    EXPECT_EQ(made("rename"), 2) << "each cover is written once";
    EXPECT_EQ(made("unlink"), 2) << "and removed once";
    const QStringList onMainThread = disk.mainThreadCallsUnder(coverFolder());
    EXPECT_TRUE(onMainThread.isEmpty()) << onMainThread.join("; ").toStdString();
}

// Skipping through songs faster than their covers are written writes the last one only.
TEST_F(NowPlayingServiceTest, ACoverAskedForBeforeAnotherIsNotWritten)
{
    // Four cover requests queue behind one hold, and only the newest, blue from "Three", may reach
    // the disk.
    const testsupport::DiskCallRecorder disk;
    auto hold = std::make_unique<WorkerHold>(*artworkWorker);
    service->setNowPlayingInfo({"One", "", "", 60.0, 0.0, filled(Qt::red), true});
    service->setNowPlayingInfo({"Two", "", "", 60.0, 0.0, filled(Qt::green), true});
    service->setArtwork(filled(Qt::yellow));
    service->setNowPlayingInfo({"Three", "", "", 60.0, 0.0, filled(Qt::blue), true});
    hold.reset();
    settle();
    const QString named = namedCover();
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(QImage(named).pixelColor(3, 3), QColor(Qt::blue));
    const auto calls = disk.callsUnder(coverFolder());
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto &call) { return call.call == "rename"; }), 1);
}

// However the answers of the worker come in, the desktop is given the newest cover of the playing
// song, its file is there, and no other cover file is left.
TEST_F(NowPlayingServiceTest, AnOlderCoverNeverReplacesOrRemovesTheNewerOne)
{
    // Song publishes a song with or without a cover, Artwork replaces the current song's cover,
    // and Land lets the worker run and its answers arrive before holding it again.
    enum class Step { Song, Artwork, Land };
    struct Action {
        Step step;
        QColor cover; // invalid: a song without one
    };
    const struct {
        const char *name;
        std::vector<Action> actions;
        QColor named; // invalid: no cover named
    } cases[] = {
        {"the next song's cover", {{Step::Song, Qt::red}, {Step::Song, Qt::blue}}, Qt::blue},
        {"a song without a cover after one with", {{Step::Song, Qt::red}, {Step::Song, {}}}, {}},
        {"a cover for the song after its texts", {{Step::Song, {}}, {Step::Artwork, Qt::green}}, Qt::green},
        {"another cover for the same song and back",
         {{Step::Song, Qt::red}, {Step::Artwork, Qt::blue}, {Step::Artwork, Qt::red}},
         Qt::red},
        {"another cover for the same song and back, each written before the next is asked",
         {{Step::Song, Qt::red}, {Step::Land, {}}, {Step::Artwork, Qt::blue}, {Step::Land, {}},
          {Step::Artwork, Qt::red}},
         Qt::red},
        {"a new song while the playing song's second cover is on its way",
         {{Step::Song, Qt::red}, {Step::Land, {}}, {Step::Artwork, Qt::blue}, {Step::Song, Qt::green}},
         Qt::green},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a Land step, every request of a case piles up behind this hold.
        auto hold = std::make_unique<WorkerHold>(*artworkWorker);
        for (const Action &action : c.actions) {
            switch (action.step) {
            case Step::Song:
                service->setNowPlayingInfo({"Song", "Artist", "Album", 60.0, 0.0,
                                            action.cover.isValid() ? filled(action.cover) : QImage(), true});
                break;
            case Step::Artwork:
                service->setArtwork(filled(action.cover));
                break;
            case Step::Land:
                hold.reset();
                settle();
                hold = std::make_unique<WorkerHold>(*artworkWorker);
                break;
            }
        }
        hold.reset();
        settle();
        const QString named = namedCover();
        // An invalid colour means no name and no file may be left.
        if (!c.named.isValid()) {
            EXPECT_TRUE(named.isEmpty()) << named.toStdString();
            EXPECT_TRUE(coverFiles().isEmpty()) << coverFiles().join(' ').toStdString();
        } else {
            ASSERT_FALSE(named.isEmpty());
            EXPECT_EQ(QImage(named).pixelColor(3, 3), c.named);
            // Exactly one file may remain: the one that is named.
            EXPECT_EQ(coverFiles().join(" ").toStdString(), QFileInfo(named).fileName().toStdString());
        }
        // The next case starts from a song without a cover.
        service->setNowPlayingInfo({"Between", "", "", 0.0, 0.0, {}, true});
        settle();
        // ASSERT ends the loop, so a leftover file cannot spill into the next case.
        ASSERT_TRUE(coverFiles().isEmpty());
    }
}

// CanRaise follows whether raiseRequested has a receiver. A Raise with none is still answered but
// counts nothing.
TEST_F(NowPlayingServiceTest, TheDesktopMayRaiseTheApplicationOnlyWhileSomeoneTakesTheRequest)
{
    EXPECT_FALSE(property(kRootInterface, "CanRaise").toBool());
    call(kRootInterface, "Raise");
    int raised = 0;
    auto window = std::make_unique<QObject>();
    // window is the context, so destroying it disconnects the lambda.
    QObject::connect(service.get(), &NowPlayingService::raiseRequested, window.get(), [&] { ++raised; });
    EXPECT_TRUE(property(kRootInterface, "CanRaise").toBool());
    call(kRootInterface, "Raise");
    EXPECT_EQ(raised, 1);

    window.reset();
    EXPECT_FALSE(property(kRootInterface, "CanRaise").toBool()) << "the receiver went";
    call(kRootInterface, "Raise");
    EXPECT_EQ(raised, 1);
}

// This service uses the default constructor and has no shared worker.
TEST_F(NowPlayingServiceTest, ASecondPlayerOnTheSameBusStaysOffUntilTheNameIsFree)
{
    LogCapture log;
    NowPlayingService second;
    // The name is held by the fixture's service, so start fails. The repeated attempt must not add
    // a second log line.
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.start());
    EXPECT_EQ(log.lines().size(), 1);

    service.reset();
    // Once the first service is destroyed the name is free, and start succeeds.
    EXPECT_TRUE(second.start());
    EXPECT_TRUE(second.isOnBus());
}

// Runs once with no bus address and once with a socket path inside an empty temporary folder,
// where nothing listens.
TEST(NowPlayingServiceWithoutBusTest, StaysLocalAndLogsOnce)
{
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Tells an unset variable apart from one set to an empty value, so the end restores the same
    // state.
    const bool hadPrevious = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir empty;
    const QStringList addresses{QString(), "unix:path=" + empty.filePath("no-bus-here")};
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // The null entry stands for an unset variable, not an empty one.
        if (address.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        LogCapture log;
        NowPlayingService service;
        int received = 0;
        // No context object is given, so the connection lives as long as service.
        QObject::connect(&service, &NowPlayingService::remoteControlReceived, [&](RemoteControlSubtype) { ++received; });
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.isOnBus());
        service.setNowPlayingInfo({"Song", "Artist", "Album", 60.0, 0.0, {}, true});
        service.setPlaying(false);
        // Even off the bus, the service keeps its state and answers local reads.
        EXPECT_EQ(service.metadata().value("xesam:title").toString(), "Song");
        EXPECT_EQ(service.playbackStatus(), "Paused");
        // Two failed starts give one log line.
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_EQ(received, 0);
    }
    // Restores the caller's environment for later tests in the process.
    if (hadPrevious)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

#include "NowPlayingServiceTest.moc"
