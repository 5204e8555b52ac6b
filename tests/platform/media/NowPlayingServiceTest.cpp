#include "media/NowPlayingService.h"

#include "support/LogCapture.h"
#include "support/PrivateSessionBus.h"
#include "foundation/Log.h"
#include "support/Wait.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using media::NowPlayingInfo;
using media::NowPlayingService;
using media::RemoteControlSubtype;
using testsupport::LogCapture;

namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Complex values inside a variant arrive still marshalled.
QVariantMap toMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

// Records the player's PropertiesChanged signals as another desktop program would see them.
class PropertiesChangedRecorder : public QObject {
    Q_OBJECT

public:
    std::vector<QVariantMap> changes;

public slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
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
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        service = std::make_unique<NowPlayingService>();
        player.service = service.get();
        QObject::connect(service.get(), &NowPlayingService::remoteControlReceived, service.get(),
                         [this](RemoteControlSubtype subtype) { player.handle(subtype); });
        ASSERT_TRUE(service->start());
        client = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), clientName));
        ASSERT_TRUE(client->isConnected());
    }

    void TearDown() override
    {
        client.reset();
        QDBusConnection::disconnectFromBus(clientName);
        service.reset();
    }

    // Calls the player from the other connection and waits for the answer.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {}) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(NowPlayingService::busName,
                                                              NowPlayingService::objectPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client->asyncCall(message, 5000);
        EXPECT_TRUE(testsupport::waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    QVariant property(const QString &interface, const QString &name) const
    {
        const QDBusMessage reply = call(kPropertiesInterface, "Get", {interface, name});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QVariantMap metadata() const { return toMap(property(NowPlayingService::playerInterface, "Metadata")); }

    void followPropertiesChanged(PropertiesChangedRecorder *recorder) const
    {
        ASSERT_TRUE(client->connect(QString(), NowPlayingService::objectPath, kPropertiesInterface,
                                    "PropertiesChanged", recorder,
                                    SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
    }

    PrivateSessionBus bus;
    const QString clientName = QStringLiteral("test-client");
    std::unique_ptr<NowPlayingService> service;
    std::unique_ptr<QDBusConnection> client;
    FakePlayer player;
};

TEST_F(NowPlayingServiceTest, OffersAMediaPlayerOnTheSessionBus)
{
    EXPECT_TRUE(service->isOnBus());
    EXPECT_TRUE(client->interface()->isServiceRegistered(NowPlayingService::busName).value());

    const QDBusMessage root = call(kPropertiesInterface, "GetAll", {kRootInterface});
    const QVariantMap rootProperties = toMap(root.arguments().value(0));
    EXPECT_EQ(rootProperties.value("Identity").toString(), "Melodrift");
    EXPECT_EQ(rootProperties.value("DesktopEntry").toString(), "melodrift");
    EXPECT_FALSE(rootProperties.value("CanQuit").toBool());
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

    service->setNowPlayingInfo({"Title", "Artist", "Album", 10.0, 0.0, {}, true});
    const QVariantMap afterSong =
        toMap(call(kPropertiesInterface, "GetAll", {NowPlayingService::playerInterface}).arguments().value(0));
    for (const char *name : {"CanPlay", "CanPause", "CanGoNext", "CanGoPrevious"})
        EXPECT_TRUE(afterSong.value(name).toBool()) << name;
}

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
        player.received.clear();
        const QDBusMessage reply = call(NowPlayingService::playerInterface, c.method, c.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(player.received, c.expected);
    }
}

TEST_F(NowPlayingServiceTest, ToggleTwicePausesThenResumesAndStopStops)
{
    PropertiesChangedRecorder recorder;
    followPropertiesChanged(&recorder);
    player.playing = true;
    service->setNowPlayingInfo({"Song", "Artist", "Album", 200.0, 0.0, {}, true});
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
    service->setNowPlayingInfo({"Título", "Artist", "Album", 215.5, 10.0, cover, false});

    ASSERT_TRUE(testsupport::waitUntil([&] {
        return !recorder.changes.empty()
            && recorder.changes.back().value("Metadata").toMap().contains("mpris:artUrl");
    }));
    const QVariantMap first = metadata();
    EXPECT_EQ(first, recorder.changes.back().value("Metadata").toMap());
    EXPECT_EQ(first.value("xesam:title").toString(), "Título");
    EXPECT_EQ(first.value("xesam:artist").toStringList(), QStringList{"Artist"});
    EXPECT_EQ(first.value("xesam:album").toString(), "Album");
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

    service->setNowPlayingInfo({"Next", "", "", 0.0, 0.0, {}, true});
    const QVariantMap second = metadata();
    EXPECT_NE(second.value("mpris:trackid").value<QDBusObjectPath>().path(), firstTrack);
    EXPECT_EQ(second.value("xesam:title").toString(), "Next");
    for (const char *absent : {"xesam:artist", "xesam:album", "mpris:length", "mpris:artUrl"})
        EXPECT_FALSE(second.contains(absent)) << absent;
    EXPECT_FALSE(QFileInfo::exists(artUrl.toLocalFile()));
}

TEST_F(NowPlayingServiceTest, TheDesktopMayRaiseTheApplicationOnlyWhileSomeoneTakesTheRequest)
{
    EXPECT_FALSE(property(kRootInterface, "CanRaise").toBool());
    call(kRootInterface, "Raise");
    int raised = 0;
    auto window = std::make_unique<QObject>();
    QObject::connect(service.get(), &NowPlayingService::raiseRequested, window.get(), [&] { ++raised; });
    EXPECT_TRUE(property(kRootInterface, "CanRaise").toBool());
    call(kRootInterface, "Raise");
    EXPECT_EQ(raised, 1);

    window.reset();
    EXPECT_FALSE(property(kRootInterface, "CanRaise").toBool()) << "the receiver went";
    call(kRootInterface, "Raise");
    EXPECT_EQ(raised, 1);
}

TEST_F(NowPlayingServiceTest, ASecondPlayerOnTheSameBusStaysOffUntilTheNameIsFree)
{
    LogCapture log;
    NowPlayingService second;
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.start());
    EXPECT_EQ(log.lines().size(), 1);

    service.reset();
    EXPECT_TRUE(second.start());
    EXPECT_TRUE(second.isOnBus());
}

TEST(NowPlayingServiceWithoutBusTest, StaysLocalAndLogsOnce)
{
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool hadPrevious = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir empty;
    const QStringList addresses{QString(), "unix:path=" + empty.filePath("no-bus-here")};
    for (const QString &address : addresses) {
        SCOPED_TRACE(address.toStdString());
        if (address.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        LogCapture log;
        NowPlayingService service;
        int received = 0;
        QObject::connect(&service, &NowPlayingService::remoteControlReceived, [&](RemoteControlSubtype) { ++received; });
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.start());
        EXPECT_FALSE(service.isOnBus());
        service.setNowPlayingInfo({"Song", "Artist", "Album", 60.0, 0.0, {}, true});
        service.setPlaying(false);
        EXPECT_EQ(service.metadata().value("xesam:title").toString(), "Song");
        EXPECT_EQ(service.playbackStatus(), "Paused");
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_EQ(received, 0);
    }
    if (hadPrevious)
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

#include "NowPlayingServiceTest.moc"
