// Times the music-folder scan against a plain TagLib loop over the same files.
//
//   library_scan [N] [--folder PATH]
//
// Builds (or reuses) a folder of N fixture MP3 files, 10 songs per album, each album with its own
// 600x600 JPEG cover, then prints: files per second of a single-threaded TagLib loop reading tags,
// length and first picture; the first scan into an empty store, with its pace over each fifth of
// the files and the store it leaves (size, page size, log); a second scan with nothing new; the
// peak resident memory; the longest gap of a 1 ms timer on the main thread during each scan (the
// longest main-thread stall) and the most the main thread ran between two ticks; the ratios to the
// TagLib loop; what the damage check of the store the scans left costs, on its own and at a
// launch; and how long a scan takes to stop when asked halfway. Nothing is asserted.
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Settings.h"
#include "shell/CoreDataStack.h"
#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"
#include "library/ImportGate.h"
#include "library/LibraryScanner.h"
#include "library/ScanCoordinator.h"
#include "library/TagFileWriter.h"
#include "library/model/MelodriftModel.h"
#include "store/FetchedResultsController.h"
#include "support/Mp3Fixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <atomic>
#include <vector>
#include <cstdio>
#include <ctime>

using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

constexpr int songsPerAlbum = 10;
constexpr int albumsPerArtist = 5;

QString completeMarker(const QString &folder, int count)
{
    return QStringLiteral("%1/.complete-%2").arg(folder).arg(count);
}

void buildFolder(const QString &folder, int count)
{
    QDir().mkpath(folder);
    const int albums = (count + songsPerAlbum - 1) / songsPerAlbum;
    QList<int> albumNumbers;
    for (int album = 0; album < albums; ++album)
        albumNumbers << album;
    QtConcurrent::blockingMap(albumNumbers, [&](int album) {
        const Mp3Spec albumSpec{.artist = QStringLiteral("Artist %1").arg(album / albumsPerArtist),
                                .album = QStringLiteral("Album %1").arg(album),
                                .year = 1990u + static_cast<unsigned>(album % 30),
                                .genre = QStringLiteral("Pop"),
                                .coverImage = Mp3Fixture::artworkImage(600, static_cast<quint32>(album))};
        for (int track = 0; track < songsPerAlbum && album * songsPerAlbum + track < count; ++track) {
            Mp3Spec song = albumSpec;
            song.title = QStringLiteral("Song %1 of album %2").arg(track + 1).arg(album);
            song.track = static_cast<unsigned>(track + 1);
            song.seconds = 1.0 + 0.25 * track;
            Mp3Fixture::write(QStringLiteral("%1/%2-%3.mp3").arg(folder).arg(album, 6, 10, QChar('0')).arg(track + 1),
                              song);
        }
    });
    QFile marker(completeMarker(folder, count));
    marker.open(QIODevice::WriteOnly);
}

double seconds(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// What a simple tag reader does with each file: tags, length and the first picture's bytes.
double tagLibLoop(const QString &folder, int &files)
{
    QStringList paths;
    QDirIterator entries(folder, QDir::Files);
    while (entries.hasNext())
        paths << entries.next();
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    for (const QString &path : std::as_const(paths)) {
        const TagLib::FileRef file(path.toUtf8().constData(), true, TagLib::AudioProperties::Average);
        if (file.isNull())
            continue;
        const TagLib::Tag *tag = file.tag();
        checksum += tag->title().size() + tag->artist().size() + tag->album().size() + tag->year() + tag->track();
        checksum += file.audioProperties()->lengthInMilliseconds();
        if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(file.file()); mpeg && mpeg->ID3v2Tag()) {
            const TagLib::ID3v2::FrameList pictures = mpeg->ID3v2Tag()->frameList("APIC");
            if (!pictures.isEmpty())
                checksum += dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(pictures.front())->picture().size();
        }
    }
    files = static_cast<int>(paths.size());
    std::printf("  (checksum %lld)\n", static_cast<long long>(checksum));
    return seconds(timer);
}

struct ScanFigures {
    double seconds = 0;
    double longestStallMs = 0;
    double longestStallCpuMs = 0;  // how much of that gap the main thread spent running
    double longestStallWaitMs = 0; // and how much it was ready to run but waited for a processor
    double longestRunMs = 0;      // the most the main thread ran between two ticks
    std::vector<double> fifths;   // files per second over each fifth of the files, as the list grows
};

// How long the calling thread has waited, ready to run, for a processor (Linux scheduler figures).
double threadRunQueueWaitMs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<double>(stats.readAll().split(' ').value(1).toLongLong()) / 1e6;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs one scan while a 1 ms timer on the main thread notes the longest gap between its ticks and
// when the list of songs passes each fifth of the files.
ScanFigures timedScan(ScanCoordinator &scans, CoreDataStack &stack, foundation::Settings &settings,
                      const store::FetchedResultsController &songs, int files)
{
    ScanFigures figures;
    const int startRows = songs.numberOfObjectsInSection(0);
    double fifthStarted = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QEventLoop loop;
    QElapsedTimer timer;
    double cpuAtTick = threadCpuMs();
    double waitAtTick = threadRunQueueWaitMs();
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs();
        const double wait = threadRunQueueWaitMs();
        if (gap > figures.longestStallMs) {
            figures.longestStallMs = gap;
            figures.longestStallCpuMs = cpu - cpuAtTick;
            figures.longestStallWaitMs = wait - waitAtTick;
        }
        waitAtTick = wait;
        figures.longestRunMs = std::max(figures.longestRunMs, cpu - cpuAtTick);
        cpuAtTick = cpu;
        sinceTick.restart();
        const std::size_t fifth = figures.fifths.size();
        const int fifthEnd = startRows + files * static_cast<int>(fifth + 1) / 5;
        if (fifth < 5 && files > 0 && songs.numberOfObjectsInSection(0) >= fifthEnd) {
            const double now = seconds(timer);
            figures.fifths.push_back((files / 5.0) / (now - fifthStarted));
            fifthStarted = now;
        }
        if (!scans.isRunning())
            loop.quit();
    });
    timer.start();
    LibraryScanner(scans, stack.newBackgroundContext(), settings).checkDocumentsAndImport();
    sinceTick.start();
    ticker.start();
    loop.exec();
    figures.seconds = seconds(timer);
    return figures;
}

// A first scan into another empty store, stopped as the application's quit stops it once half the
// files are in the list: how long the stop takes.
void timedStop(ScanCoordinator &scans, foundation::Settings &settings, int files)
{
    QTemporaryDir otherHome;
    qputenv("MELODRIFT_HOME", otherHome.path().toUtf8());
    CoreDataStack stack;
    store::FetchedResultsController songs(
        store::FetchRequest(QStringLiteral("Song"), {}, {{QStringLiteral("name"), true}}), stack.managedObjectContext());
    songs.performFetch();
    LibraryScanner(scans, stack.newBackgroundContext(), settings).checkDocumentsAndImport();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (songs.numberOfObjectsInSection(0) >= files / 2 || !scans.isRunning())
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    QElapsedTimer timer;
    timer.start();
    scans.stop();
    const double stopMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const auto saved = stack.managedObjectContext()->countForFetchRequest(store::FetchRequest(QStringLiteral("Song")));
    std::printf("stop halfway through a scan: %.1f ms (%lld songs saved)\n", stopMs,
                static_cast<long long>(saved.value_or(-1)));
}

// The damage check on the store the scans left: how long a check of every page takes on its own
// thread, and what a launch pays for it: the main thread's first read of the store (which starts
// the check) and the longest main-thread stall while the check runs, as a new launch over the
// same store sees them.
void timedDamageCheck(const QString &storePath)
{
    const double megabytes = static_cast<double>(QFileInfo(storePath).size()) / (1024.0 * 1024.0);
    {
        store::PersistentStoreCoordinator coordinator(MelodriftModel::create());
        coordinator.addSQLiteStore(storePath);
        QElapsedTimer direct;
        direct.start();
        store::Error damage;
        const bool whole = coordinator.checkIntegrity({}, &damage);
        std::printf("damage check of the store:  %.1f ms for %.1f MB (%s), on a thread of its own\n",
                    static_cast<double>(direct.nsecsElapsed()) / 1e6, megabytes, whole ? "whole" : "damaged");
    }
    CoreDataStack stack(storePath);
    QElapsedTimer firstRead;
    firstRead.start();
    stack.managedObjectContext(); // opens the store and starts the check, as the first list of a launch does
    const double firstReadMs = static_cast<double>(firstRead.nsecsElapsed()) / 1e6;
    QElapsedTimer checking;
    checking.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longestStallMs = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QEventLoop loop;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        if (stack.finishedCheckCount() > 0)
            loop.quit();
    });
    ticker.start();
    loop.exec();
    std::printf("  at launch: first read of the store on the main thread %.1f ms; the check ends %.1f ms later, "
                "longest main-thread stall meanwhile %.1f ms\n",
                firstReadMs, static_cast<double>(checking.nsecsElapsed()) / 1e6, longestStallMs);
}

// The store file's size, its page size (from the file's header) and its log's size: what the
// saves of a scan wrote through, to compare runs of builds that lay the store out differently.
void printStoreShape(const QString &storePath)
{
    QFile store(storePath);
    int pageSize = 0;
    if (store.open(QIODevice::ReadOnly)) {
        const QByteArray header = store.read(18);
        if (header.size() == 18)
            pageSize = (static_cast<uchar>(header[16]) << 8) | static_cast<uchar>(header[17]);
        if (pageSize == 1)
            pageSize = 65536;
    }
    std::printf("  store: %.1f MB in pages of %d KB, log %.1f MB\n",
                static_cast<double>(QFileInfo(storePath).size()) / (1024.0 * 1024.0), pageSize / 1024,
                static_cast<double>(QFileInfo(storePath + QStringLiteral("-wal")).size()) / (1024.0 * 1024.0));
}

long peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    QStringList arguments = app.arguments().mid(1);
    QString folder;
    const bool buildOnly = arguments.removeAll(QStringLiteral("--build-only")) > 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--folder")); at >= 0 && at + 1 < arguments.size()) {
        folder = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    const int count = arguments.isEmpty() ? 10000 : arguments.first().toInt();
    if (folder.isEmpty())
        folder = QDir::temp().filePath(QStringLiteral("melodrift-bench-%1").arg(count));
    if (buildOnly) {
        buildFolder(folder, count);
        return 0;
    }

    if (!QFile::exists(completeMarker(folder, count))) {
        // Built in a child process, so that the peak memory below is the scans' own.
        std::printf("building %d files in %s ...\n", count, qPrintable(folder));
        std::fflush(stdout);
        QElapsedTimer building;
        building.start();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {QString::number(count), "--folder", folder, "--build-only"});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("building failed\n");
            return 1;
        }
        std::printf("built in %.1f s\n", seconds(building));
    }

    int files = 0;
    const double loopSeconds = tagLibLoop(folder, files);
    std::printf("TagLib loop, one thread:   %d files in %.3f s = %.0f files/s\n", files, loopSeconds, files / loopSeconds);

    std::atomic<qint64> logLines = 0;
    foundation::Log::setSink([&](const QString &) { ++logLines; });
    // The settings the scans read their folder from, in the home the benchmark was started with.
    foundation::Settings settings(foundation::Paths::settingsFile());
    settings.setString(QStringLiteral("installDirectory"), folder);
    CoreDataStack stack;
    // The scans, as the application has them; a scan still running stops before the store goes.
    ImportGate gate;
    TagFileWriter tagWriter;
    ScanCoordinator scans(gate, tagWriter);
    // A list of all songs on the main thread, as the library screen keeps one.
    store::FetchedResultsController songs(store::FetchRequest(QStringLiteral("Song"), {}, {{QStringLiteral("name"), true}}),
                                          stack.managedObjectContext());
    songs.performFetch();

    const ScanFigures first = timedScan(scans, stack, settings, songs, files);
    std::printf("first scan, empty store:   %.3f s = %.0f files/s, %.2fx the TagLib loop; longest main-thread stall %.1f ms "
                "(%.1f ms of it running, %.1f ms waiting for a processor); longest main-thread run %.1f ms\n",
                first.seconds, files / first.seconds, first.seconds / loopSeconds, first.longestStallMs,
                first.longestStallCpuMs, first.longestStallWaitMs, first.longestRunMs);
    std::printf("  files/s over each fifth of the files:");
    for (const double rate : first.fifths)
        std::printf(" %.0f", rate);
    std::printf("\n  songs in the list: %d, log lines: %lld\n", songs.numberOfObjectsInSection(0),
                static_cast<long long>(logLines.load()));
    printStoreShape(CoreDataStack::storePath());
    const ScanFigures second = timedScan(scans, stack, settings, songs, 0);
    std::printf("second scan, nothing new:  %.3f s = %.1f%% of the TagLib loop; longest main-thread stall %.1f ms "
                "(%.1f ms of it running, %.1f ms waiting for a processor); longest main-thread run %.1f ms\n",
                second.seconds, 100.0 * second.seconds / loopSeconds, second.longestStallMs, second.longestStallCpuMs,
                second.longestStallWaitMs, second.longestRunMs);
    std::printf("peak resident memory:      %.1f MB\n", static_cast<double>(peakResidentKilobytes()) / 1024.0);
    timedDamageCheck(CoreDataStack::storePath());
    timedStop(scans, settings, files);
    return 0;
}
