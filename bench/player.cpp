// Times the music player over a library of songs.
//
//   player [SONGS] [LIST_SONGS] [SKIPS]     (defaults: 1000, 100000, 1000)
//
// Records SONGS songs (short silent MP3 files, every album with a 600x600 cover and its colours)
// in a store of its own, then prints: the time from a hand-off to the file player's first position
// report (the sound starting), the synchronous part of a song start, the longest gap of a 1 ms
// timer on the main thread in the second after each of ten hand-offs (the longest main-thread
// stall), the main thread's own (CPU) time per song start and per skip, and the time of 100 rapid
// forward() calls with the number of tick timers and file players left afterwards, and the open
// descriptors and resident memory around SKIPS skips (each until the song sounds) over good files and
// over a queue where every other file cannot be played. Then it records
// LIST_SONGS songs in a fresh store, lets the list's context take in that save (timed on its own, as
// the one save stands for the scan's many small ones) and taps the list once, then five more times:
// for the first tap and for the later ones it prints the main thread's time for the tap, its longest
// stall in the second after, and the time to the first position report.
//
// With a PulseAudio server to talk to and `parec` installed, it also measures the hand-off to
// audible output at the sink: it plays short WAV files holding a tone and listens to the default
// sink's monitor for the first sample that is not silence. Beside it, it prints the measuring
// path's own delay (a tone written by `pacat` at 2 ms latency, heard the same way; not subtracted)
// and the machine's load average. bench/player-with-null-sink runs the
// bench under a private PulseAudio server with a null sink. Nothing is asserted.
#include "foundation/Settings.h"
#include "services/SkinManager.h"
#include "library/AlbumArtwork.h"
#include "library/MusicPlayerViewController.h"
#include "library/PlaybackController.h"
#include "library/NowPlayingPublisher.h"
#include "library/model/Album.h"
#include "library/model/Artist.h"
#include "library/model/MelodriftModel.h"
#include "library/model/Song.h"
#include "library/lists/PlayQueue.h"
#include "support/Mp3Fixture.h"

#include "graphics/ImageData.h"
#include "media/AudioPlayer.h"
#include "media/NowPlayingService.h"
#include "media/QtAudioPlayer.h"
#include "net/NetworkLifetime.h"
#include "store/FetchedResultsController.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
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

// CPU time of the calling thread, in milliseconds.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename T>
T worst(const std::vector<T> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// A 16-bit mono WAV file of `seconds` of a 440 Hz tone.
bool writeToneWav(const QString &path, double seconds)
{
    const int rate = 44100;
    const auto samples = static_cast<quint32>(seconds * rate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << static_cast<qint16>(12000 * std::sin(2 * M_PI * 440 * i / rate));
    return out.status() == QDataStream::Ok;
}

// Listens to the default sink's monitor through parec and notes when sound first arrives.
class SinkListener {
public:
    static bool available()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            return false;
        QProcess info;
        info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        return info.waitForFinished(3000) && info.exitCode() == 0;
    }

    bool start()
    {
        process_.start(QStringLiteral("parec"), {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                                                 QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                                 QStringLiteral("--rate=44100"), QStringLiteral("--latency-msec=2")});
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { read(); });
        return process_.waitForStarted(3000);
    }
    void stop()
    {
        process_.kill();
        process_.waitForFinished(3000);
    }
    // From now on, the next sound is what counts.
    void arm()
    {
        heard_ = false;
        clock_.start();
    }
    bool heard() const { return heard_; }
    double heardAfter() const { return heardAfterMs_; }

private:
    void read()
    {
        const QByteArray bytes = process_.readAllStandardOutput();
        if (heard_ || !clock_.isValid())
            return;
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
            if (std::abs(samples[i]) > 1000) {
                heard_ = true;
                heardAfterMs_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
                return;
            }
        }
    }

    QProcess process_;
    QElapsedTimer clock_;
    bool heard_ = false;
    double heardAfterMs_ = 0.0;
};

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What the application's event loop does by itself: the players dropped go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The measuring path's own delay: a tone written straight to the sink by a stream of 2 ms latency
// (pacat), heard through the same monitor. It is printed beside the hand-off, not subtracted.
std::vector<double> measureSinkFloor(SinkListener &listener, const QString &tonePath)
{
    std::vector<double> heard;
    QFile tone(tonePath);
    if (QStandardPaths::findExecutable(QStringLiteral("pacat")).isEmpty() || !tone.open(QIODevice::ReadOnly))
        return heard;
    const QByteArray samples = tone.readAll().mid(44, 44100 / 5 * 2); // 200 ms past the header
    for (int round = 0; round < 10; ++round) {
        QProcess writer;
        writer.start(QStringLiteral("pacat"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                               QStringLiteral("--channels=1"), QStringLiteral("--rate=44100"),
                                               QStringLiteral("--latency-msec=2")});
        if (!writer.waitForStarted(3000))
            return heard;
        runFor(300); // connected, and the sink silent
        listener.arm();
        writer.write(samples);
        QElapsedTimer clock;
        clock.start();
        while (!listener.heard() && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (listener.heard())
            heard.push_back(listener.heardAfter());
        writer.closeWriteChannel();
        writer.waitForFinished(3000);
        runFor(300);
    }
    return heard;
}

} // namespace

// The hand-off to the first sound at the sink, over WAV files holding a tone.
void measureAudible(MusicPlayerViewController &player, const QTemporaryDir &dir)
{
    if (!SinkListener::available()) {
        std::printf("hand-off to audible output at the sink: not measured (no PulseAudio server or no parec; "
                    "see bench/player-with-null-sink)\n");
        return;
    }
    QStringList paths;
    std::vector<Song *> songs;
    for (int i = 0; i < 10; ++i) {
        const QString path = dir.filePath(QStringLiteral("tone-%1.wav").arg(i));
        if (!writeToneWav(path, 3.0))
            return;
        paths << path;
        songs.push_back(nullptr);
    }
    SinkListener listener;
    if (!listener.start()) {
        std::printf("hand-off to audible output at the sink: not measured (parec did not start)\n");
        return;
    }
    runFor(500);
    std::vector<double> heard;
    for (int round = 0; round < 10; ++round) {
        player.pause();
        runFor(700); // the sink falls silent again
        listener.arm();
        player.initWithArray(paths, songs, round);
        QElapsedTimer clock;
        clock.start();
        while (!listener.heard() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (listener.heard())
            heard.push_back(listener.heardAfter());
    }
    player.pause();
    runFor(700);
    const std::vector<double> floor = measureSinkFloor(listener, paths.first());
    listener.stop();
    if (heard.empty()) {
        std::printf("hand-off to audible output at the sink: nothing was heard\n");
        return;
    }
    std::printf("hand-off to audible output at the sink: median %.1f ms, worst %.1f ms over %zu of 10 (goal <= 50 ms)\n",
                median(heard), worst(heard), heard.size());
    if (floor.empty())
        std::printf("  measuring path (a 2 ms-latency write to the same sink, heard at its monitor): not measured\n");
    else
        std::printf("  measuring path (a 2 ms-latency write to the same sink, heard at its monitor): median %.1f ms, "
                    "worst %.1f ms over %zu of 10; included above, not subtracted\n",
                    median(floor), worst(floor), floor.size());
    // Every figure above stretches with the machine's load: it is printed so that runs can be compared.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("  load average at the time: %s\n", load.readLine().split(' ').value(0).constData());
}

// Resident memory of the process, in MB.
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

// Next, then the event loop until the song it lands on sounds (past an entry that cannot be
// played, the queue moves on by itself); false when nothing sounded within 5 s.
bool skipUntilSound(MusicPlayerViewController &player)
{
    player.forward();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        const media::AudioPlayer *audio = player.audioPlayer();
        if (audio && audio->isPlaying() && audio->currentTime() > 0)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return false;
}

// Open descriptors and resident memory around a thousand skips, after a warm-up of a hundred, over
// a queue of good files (each with a 600x600 cover in its tag, as real ones have) and over one
// where every other entry cannot be played (text, empty, noise, truncated, deleted).
void measureSkips(MusicPlayerViewController &player, const QTemporaryDir &dir, int skips)
{
    const QByteArray song = testsupport::Mp3Fixture::audioFrames(20.0);
    const QByteArray tagged = testsupport::Mp3Fixture::tagBytes(
        {20.0, QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"), {}, {}, {},
         testsupport::Mp3Fixture::artworkImage(600, 11)});
    const QList<QByteArray> bad{"Not a song.\n", QByteArray(), QByteArray(8192, '\x5a'), tagged + song.left(500), "-"};
    QStringList good;
    QStringList mixed;
    for (int i = 0; i < 20; ++i) {
        const QString path = dir.filePath(QStringLiteral("skip-%1.mp3").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(tagged + song) != tagged.size() + song.size())
            return;
        good << path;
        mixed << path;
        const QString badPath = dir.filePath(QStringLiteral("bad-%1.mp3").arg(i));
        const QByteArray &bytes = bad.at(i % bad.size());
        if (bytes != "-") { // else it is gone
            QFile badFile(badPath);
            if (!badFile.open(QIODevice::WriteOnly) || badFile.write(bytes) != bytes.size())
                return;
        }
        mixed << badPath;
    }
    for (const auto &[name, queue] : {std::pair{"good files", good}, std::pair{"every other one unplayable", mixed}}) {
        player.initWithArray(queue, std::vector<Song *>(static_cast<std::size_t>(queue.size()), nullptr), 0);
        int silent = 0;
        for (int i = 0; i < 100; ++i)
            silent += skipUntilSound(player) ? 0 : 1;
        runFor(500);
        const int descriptorsBefore = openDescriptors();
        const double residentBefore = residentMegabytes();
        QElapsedTimer clock;
        clock.start();
        int passedOver = 0;
        for (int i = 0; i < skips; ++i) {
            const int from = player.currentSong();
            silent += skipUntilSound(player) ? 0 : 1;
            passedOver += (player.currentSong() - from + static_cast<int>(queue.size())) % static_cast<int>(queue.size()) - 1;
        }
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        runFor(500);
        std::printf("%d skips over %s (after 100 to warm up, each until it sounds; %.1f s): open descriptors %d -> %d, "
                    "resident memory %.1f -> %.1f MB (%+.1f KB a skip); %d unplayable entries passed over%s\n",
                    skips, name, seconds, descriptorsBefore, openDescriptors(), residentBefore, residentMegabytes(),
                    (residentMegabytes() - residentBefore) * 1024.0 / skips, passedOver,
                    silent ? qPrintable(QStringLiteral("; %1 never sounded").arg(silent)) : "");
        player.pause();
    }
}

struct TapFigures {
    double mainMs = 0;    // the tap itself, wall-clock
    double ownMs = 0;     // the tap itself, the main thread's own time
    double toSoundMs = 0; // to the file player's first position report; -1 when none came
    qint64 stallMs = 0;   // the longest main-thread stall from the tap to a second after the sound
};

// Taps row `row` of the list as the Songs and Files lists do, and waits a second past the sound.
TapFigures tapAndWait(MusicPlayerViewController &player, store::FetchedResultsController &results, int row)
{
    TapFigures figures;
    StallMeter meter;
    meter.start();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadMilliseconds();
    player.initWithQueue(PlayQueue::fromResults(results, row));
    figures.ownMs = threadMilliseconds() - cpuBefore;
    figures.mainMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    bool sounded = false;
    QObject::connect(player.audioPlayer(), &media::AudioPlayer::positionChanged, player.audioPlayer(),
                     [&sounded](double seconds) { sounded = sounded || seconds > 0; });
    while (!sounded && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    figures.toSoundMs = sounded ? static_cast<double>(clock.nsecsElapsed()) / 1e6 : -1;
    runFor(1000);
    figures.stallMs = meter.stop();
    player.pause();
    runFor(200);
    return figures;
}

// A tap in a long list: the list's queue handed to the player, as the Songs and Files lists do.
void measureListTap(MusicPlayerViewController &player, const QTemporaryDir &dir, int listCount,
                    const QByteArray &audio, const AlbumArtwork::Set &artwork, store::ManagedObjectContext &context,
                    store::ManagedObjectContext &listContext)
{
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        files << dir.filePath(QStringLiteral("list-%1.mp3").arg(i));
        QFile file(files.back());
        if (!file.open(QIODevice::WriteOnly) || file.write(audio) != audio.size())
            return;
    }
    {
        // Albums of ten songs, artists of ten albums, as in a real library.
        Artist *artist = nullptr;
        Album *album = nullptr;
        for (int i = 0; i < listCount; ++i) {
            if (i % 100 == 0) {
                artist = context.insertNewObject<Artist>("Artist");
                artist->setName(QStringLiteral("Artist %1").arg(i / 100));
            }
            if (i % 10 == 0) {
                album = context.insertNewObject<Album>("Album");
                album->setName(QStringLiteral("Album %1").arg(i / 10));
                album->setArtist(artist);
                album->setAlbumArt(artwork.albumArt);
                album->setColors(artwork.colors);
                album->setBlurriedImage(artwork.blurriedImage);
            }
            auto *song = context.insertNewObject<Song>("Song");
            song->setName(QStringLiteral("Song %1").arg(i, 6, 10, QLatin1Char('0')));
            song->setSongPath(files.at(i % files.size()));
            song->setArtist(artist);
            song->setAlbum(album);
        }
        context.save();
    }
    // The list as the Songs tab shows it, in its own context: its first rows read at once, the
    // rest on the event loop, as the library lists read theirs.
    store::FetchRequest request(QStringLiteral("Song"), {}, {store::SortDescriptor{QStringLiteral("name"), true}});
    request.fetchBatchSize = 100;
    store::FetchedResultsController results(request, &listContext);
    results.performFetch();
    // The list is on screen before anyone taps it: its context has taken in the save (which a
    // running event loop does as soon as it is made) and the list has read the rest of its rows.
    // The library's scan saves 48 songs at a time; one save of them all is this bench's shortcut,
    // timed here so that it is not counted as part of a tap.
    {
        QElapsedTimer clock;
        clock.start();
        listContext.mergePendingChanges();
        std::printf("the list's context taking in the save of %d songs at once: %.1f ms (not part of a tap)\n",
                    listCount, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    runFor(200);
    results.fetchedObjectIds(); // the list has been scrolled through

    const TapFigures first = tapAndWait(player, results, listCount / 2 + 1);
    std::printf("tap in a %d-song list: main thread %.1f ms (own time %.1f ms), to first position report %.1f ms, "
                "longest main-thread stall in the second after %lld ms (goal <= 16 ms)\n",
                listCount, first.mainMs, first.ownMs, first.toSoundMs, static_cast<long long>(first.stallMs));
    std::vector<double> mainMs;
    std::vector<double> ownMs;
    std::vector<double> toSound;
    std::vector<qint64> stalls;
    for (int tap = 1; tap <= 5; ++tap) {
        const TapFigures later = tapAndWait(player, results, (listCount / 2 + 1 + tap * 1001) % listCount);
        mainMs.push_back(later.mainMs);
        ownMs.push_back(later.ownMs);
        toSound.push_back(later.toSoundMs);
        stalls.push_back(later.stallMs);
    }
    std::printf("later taps in the same list (5): main thread median %.1f ms, worst %.1f ms (own time median %.1f ms, "
                "worst %.1f ms), to first position report median %.1f ms, longest main-thread stall in the second "
                "after median %lld ms, worst %lld ms (goal <= 16 ms)\n",
                median(mainMs), worst(mainMs), median(ownMs), worst(ownMs), median(toSound),
                static_cast<long long>(median(stalls)), static_cast<long long>(worst(stalls)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // every figure shows as soon as it is measured
    const int count = argc > 1 ? std::max(2, QString::fromLocal8Bit(argv[1]).toInt()) : 1000;
    const int listCount = argc > 2 ? std::max(2, QString::fromLocal8Bit(argv[2]).toInt()) : 100000;
    const int skips = argc > 3 ? std::max(1, QString::fromLocal8Bit(argv[3]).toInt()) : 1000;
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

    // The long list's store; its contexts outlive the player, as the application's do.
    auto listCoordinator = std::make_shared<store::PersistentStoreCoordinator>(MelodriftModel::create());
    listCoordinator->addSQLiteStore(dir.filePath("List.sqlite"));
    store::ManagedObjectContext listStore(listCoordinator);
    store::ManagedObjectContext listContext(listCoordinator);

    // The file players made, so the bench can see how many are still alive.
    std::vector<QPointer<media::AudioPlayer>> made;
    media::NowPlayingService service;
    foundation::Settings settings(dir.filePath("settings.json"));
    const services::SkinManager skins(settings, QStringLiteral(":/skins"), QStringLiteral(":/images"));
    MusicPlayerViewController player(settings, skins, [&made](const QUrl &url) {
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
    std::vector<double> startCpu;
    for (int round = 0; round < 10; ++round) {
        const int index = (round * 97) % count;
        QElapsedTimer clock;
        meter.start();
        clock.start();
        const double cpuBefore = threadMilliseconds();
        player.initWithArray(paths, songs, index);
        startCpu.push_back(threadMilliseconds() - cpuBefore);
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

    std::printf("song start, main thread's own time: median %.2f ms, worst %.2f ms (goal: no stretch over 16 ms)\n",
                median(startCpu), worst(startCpu));

    std::vector<double> skipCpu;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 100; ++i) {
        const double cpuBefore = threadMilliseconds();
        player.forward();
        skipCpu.push_back(threadMilliseconds() - cpuBefore);
    }
    const double forwardMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    runFor(500);
    const auto alive = std::count_if(made.begin(), made.end(), [](const QPointer<media::AudioPlayer> &p) { return !p.isNull(); });
    std::printf("100 forward() calls: %.1f ms; afterwards %lld tick timer(s), %lld file player(s)\n", forwardMs,
                static_cast<long long>(player.controller().findChildren<QTimer *>(QStringLiteral("seekTimeUpdate")).size()),
                static_cast<long long>(alive));
    std::printf("skip, main thread's own time: median %.2f ms, worst %.2f ms (goal: 100 skips under 200 ms in all)\n",
                median(skipCpu), worst(skipCpu));

    measureAudible(player, dir);
    measureSkips(player, dir, skips);
    measureListTap(player, dir, listCount, audio, artwork, listStore, listContext);
    player.publisher().waitForWrites();
    return 0;
}
