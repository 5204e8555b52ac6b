// Times the music player over a library of songs.
//
//   player [SONGS]     (default: 1000)
//
// Records SONGS songs (short silent MP3 files, every album with a 600x600 cover and its colours)
// in a store of its own, then prints: the time from a hand-off to the file player's first position
// report (the sound starting), the synchronous part of a song start, the longest gap of a 1 ms
// timer on the main thread in the second after each of ten hand-offs (the longest main-thread
// stall), and the time of 100 rapid forward() calls with the number of tick timers and file
// players left afterwards. Sound goes to the machine's output. Nothing is asserted.
#include "library/AlbumArtwork.h"
#include "library/MusicPlayerViewController.h"
#include "library/PlaybackController.h"
#include "library/NowPlayingPublisher.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/MelodriftModel.h"
#include "library/model/Song.h"
#include "support/Mp3Fixture.h"

#include "graphics/ImageData.h"
#include "media/AudioPlayer.h"
#include "media/NowPlayingService.h"
#include "media/QtAudioPlayer.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The longest gap between ticks of a 1 ms timer while `wait` runs the event loop.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.restart());
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 stop()
    {
        longest_ = std::max(longest_, clock_.elapsed());
        timer_.stop();
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    QTemporaryDir dir;
    qputenv("MELODRIFT_HOME", dir.filePath("home").toUtf8());

    auto coordinator = std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create());
    coordinator->addSQLiteStore(dir.filePath("Melodrift.sqlite"));
    store::ManagedObjectContext context(coordinator);

    const QByteArray audio = testsupport::Mp3Fixture::audioFrames(20.0);
    const QImage cover = testsupport::Mp3Fixture::artworkImage(600, 7);
    const AlbumArtwork::Set artwork = AlbumArtwork::fromCover(graphics::ImageData::png(cover));
    QStringList paths;
    std::vector<Song *> songs;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QStringLiteral("song-%1.mp3").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(audio) != audio.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        auto *artist = context.insertNewObject<Artist>("Artist");
        artist->setName(QStringLiteral("Artist %1").arg(i % 50));
        auto *album = context.insertNewObject<Album>("Album");
        album->setName(QStringLiteral("Album %1").arg(i % 100));
        album->setArtist(artist);
        album->setAlbumArt(artwork.albumArt);
        album->setColors(artwork.colors);
        album->setBlurriedImage(artwork.blurriedImage);
        auto *song = context.insertNewObject<Song>("Song");
        song->setName(QStringLiteral("Song %1").arg(i));
        song->setSongPath(path);
        song->setArtist(artist);
        song->setAlbum(album);
        paths << path;
        songs.push_back(song);
    }
    context.save();
    std::printf("library: %d songs, 600x600 covers\n", count);

    // The file players made, so the bench can see how many are still alive.
    std::vector<QPointer<media::AudioPlayer>> made;
    media::NowPlayingService service;
    MusicPlayerViewController player([&made](const QUrl &url) {
        std::unique_ptr<media::AudioPlayer> audioPlayer = media::QtAudioPlayer::create(url);
        made.push_back(audioPlayer.get());
        return audioPlayer;
    });
    player.setNowPlayingService(&service);
    player.view()->resize(320, 568);

    StallMeter meter;
    std::vector<qint64> starts;
    std::vector<qint64> stalls;
    std::vector<double> toSound;
    for (int round = 0; round < 10; ++round) {
        const int index = (round * 97) % count;
        QElapsedTimer clock;
        meter.start();
        clock.start();
        player.initWithArray(paths, songs, index);
        starts.push_back(clock.elapsed());
        bool sounded = false;
        QObject::connect(player.audioPlayer(), &media::AudioPlayer::positionChanged, &app,
                         [&sounded](double seconds) { sounded = sounded || seconds > 0; });
        while (!sounded && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        toSound.push_back(sounded ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1);
        runFor(1000);
        stalls.push_back(meter.stop());
    }
    std::sort(starts.begin(), starts.end());
    std::sort(stalls.begin(), stalls.end());
    std::sort(toSound.begin(), toSound.end());
    std::printf("hand-off to first position report: median %.1f ms, worst %.1f ms (goal <= 100 ms)\n",
                toSound[toSound.size() / 2], toSound.back());
    std::printf("song start, synchronous part: median %lld ms, worst %lld ms (the first builds the pipeline)\n",
                static_cast<long long>(starts[starts.size() / 2]), static_cast<long long>(starts.back()));
    std::printf("longest main-thread stall in the second after a hand-off: median %lld ms, worst %lld ms (goal <= 16 ms)\n",
                static_cast<long long>(stalls[stalls.size() / 2]), static_cast<long long>(stalls.back()));

    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 100; ++i)
        player.forward();
    const double forwardMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    runFor(500);
    const auto alive = std::count_if(made.begin(), made.end(), [](const QPointer<media::AudioPlayer> &p) { return !p.isNull(); });
    std::printf("100 forward() calls: %.1f ms; afterwards %lld tick timer(s), %lld file player(s)\n", forwardMs,
                static_cast<long long>(player.controller().findChildren<QTimer *>(QStringLiteral("seekTimeUpdate")).size()),
                static_cast<long long>(alive));
    player.publisher().waitForWrites();
    return 0;
}
