// Times the main thread's reads of settings around song changes, with the disk idle and with
// another thread writing to it hard.
//
//   settings_reads [SONG_CHANGES] [FOLDER]     (defaults: 30, a new folder in the working directory)
//
// Each song change is published as the player publishes it (NowPlayingPublisher: three texts and
// the cover as PNG, about 100 KB, into the settings); then for 200 ms the main thread reads two
// settings every 2 ms, as adding a download does, timing each pair. Printed for each run: the
// median and the worst pair, the pairs slower than a frame (16 ms), the median over the song
// changes of the slowest pair after each, and the settings file's writes per song change. The first run has the disk to itself; in the second a thread writes 64 MiB to a
// file in the same folder in 1 MiB blocks with O_DIRECT, then syncs it, over and over (plain writes
// and a sync where the file system refuses O_DIRECT). The folder must be on a real disk, not in
// memory. Nothing is asserted.
#include "common/SettingsKeys.h"
#include "foundation/Settings.h"
#include "library/NowPlayingPublisher.h"
#include "library/PlayerSong.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int readsAfterEachChangeMs = 200;
constexpr int readEveryMs = 2;
constexpr double frameMs = 16.0;

// A cover of noise, which PNG cannot shrink much: about 100 KB once encoded again.
QByteArray noiseCover(int seed)
{
    QImage image(180, 180, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Writes a file beside the settings as fast as the disk takes it, each round reaching the disk.
class BusyWriter {
public:
    explicit BusyWriter(const QString &path)
        : thread_([this, path] { run(path); })
    {
    }
    ~BusyWriter()
    {
        stop_ = true;
        thread_.join();
    }
    bool direct() const { return direct_; }
    double mebibytes() const { return double(written_.load()) / (1 << 20); }

private:
    void run(const QString &path)
    {
        constexpr size_t block = 1 << 20;
        constexpr int blocksPerRound = 64;
        const QByteArray name = QFile::encodeName(path);
        int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT | O_CLOEXEC, 0600);
        direct_ = fd >= 0;
        if (fd < 0)
            fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        void *memory = nullptr;
        if (::posix_memalign(&memory, 4096, block) != 0) {
            ::close(fd);
            return;
        }
        std::fill_n(static_cast<char *>(memory), block, 'd');
        while (!stop_) {
            ::lseek(fd, 0, SEEK_SET);
            for (int i = 0; i < blocksPerRound && !stop_; ++i) {
                if (::write(fd, memory, block) != ssize_t(block))
                    break;
                written_ += block;
            }
            ::fsync(fd);
        }
        std::free(memory);
        ::close(fd);
        ::unlink(name.constData());
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> direct_{false};
    std::atomic<qint64> written_{0};
    std::thread thread_;
};

// Counts the files made in a folder whose names start alike: each replacement of the settings
// file makes a new file of its own name beside it (the renames themselves cannot be counted, as the
// system merges alike events that were not read yet).
class ReplacementCounter {
public:
    ReplacementCounter(const QString &folder, QByteArray prefix)
        : prefix_(std::move(prefix))
        , fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE);
    }
    ~ReplacementCounter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Replacements since the last call.
    int take()
    {
        int count = 0;
        alignas(inotify_event) char events[16384];
        for (ssize_t length; fd_ >= 0 && (length = ::read(fd_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                if (event->len > 0 && QByteArray(event->name).startsWith(prefix_))
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    QByteArray prefix_;
    int fd_;
};

struct Figures {
    double medianMs = 0;
    double worstMs = 0;
    double medianSlowestOfAChangeMs = 0;
    int slowerThanAFrame = 0;
    int reads = 0;
    double writesPerChange = 0;
};

Figures run(const QString &folder, int changes, const std::vector<QByteArray> &covers)
{
    const QString file = folder + "/settings.json";
    {
        // The values that are read; on disk when the store goes.
        foundation::Settings settings(file);
        settings.setValue(settingsKeys::installDirectory, folder + "/Music");
        settings.setValue(settingsKeys::searchAssume, true);
    }
    ReplacementCounter replacements(folder, ".settings.json.");
    std::vector<double> pairs;
    std::vector<double> slowestOfEachChange;
    int found = 0;
    {
        foundation::Settings settings(file);
        NowPlayingPublisher publisher(settings);
        for (int change = 0; change < changes; ++change) {
            PlayerSong song;
            song.path = folder + QStringLiteral("/song-%1.mp3").arg(change);
            song.title = QStringLiteral("Song %1").arg(change);
            song.artist = QStringLiteral("Artist %1").arg(change % 7);
            song.album = QStringLiteral("Album %1").arg(change % 5);
            song.albumArt = covers[size_t(change) % covers.size()];
            publisher.publishSong(song, 180.0, 0.0, true);
            QElapsedTimer since;
            since.start();
            const size_t first = pairs.size();
            for (qint64 next = 0; next < readsAfterEachChangeMs; next += readEveryMs) {
                while (since.elapsed() < next)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                QElapsedTimer pair;
                pair.start();
                const QString directory = settings.value(settingsKeys::installDirectory);
                const bool assume = settings.value(settingsKeys::searchAssume);
                pairs.push_back(double(pair.nsecsElapsed()) / 1e6);
                found += !directory.isEmpty() && assume;
            }
            slowestOfEachChange.push_back(*std::max_element(pairs.begin() + qsizetype(first), pairs.end()));
        }
        publisher.waitForWrites();
    } // the store waits for its last write as it goes
    Figures figures;
    figures.writesPerChange = double(replacements.take()) / changes;
    std::sort(pairs.begin(), pairs.end());
    figures.reads = int(pairs.size());
    figures.medianMs = pairs[pairs.size() / 2];
    figures.worstMs = pairs.back();
    std::sort(slowestOfEachChange.begin(), slowestOfEachChange.end());
    figures.medianSlowestOfAChangeMs = slowestOfEachChange[slowestOfEachChange.size() / 2];
    figures.slowerThanAFrame = int(std::count_if(pairs.begin(), pairs.end(), [](double ms) { return ms > frameMs; }));
    if (found != figures.reads)
        std::printf("  (%d reads found no value)\n", figures.reads - found);
    return figures;
}

void print(const char *what, const Figures &figures)
{
    std::printf("%s: reading two settings on the main thread: median %.3f ms, worst %.1f ms, %d of %d slower than "
                "a frame (16 ms); the slowest after a song change: median %.3f ms; settings file writes per song "
                "change %.1f\n",
                what, figures.medianMs, figures.worstMs, figures.slowerThanAFrame, figures.reads,
                figures.medianSlowestOfAChangeMs, figures.writesPerChange);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int changes = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 30;
    const QString parent = arguments.size() > 2 ? arguments[2] : QDir::currentPath();
    QTemporaryDir folder(parent + "/settings-reads-XXXXXX");
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(parent));
        return 1;
    }
    std::vector<QByteArray> covers;
    for (int seed = 0; seed < 4; ++seed)
        covers.push_back(noiseCover(seed));
    std::printf("%d song changes, covers of %lld KB as stored, reads for %d ms after each, every %d ms, in %s\n",
                changes, qlonglong(covers[0].size() / 1024), readsAfterEachChangeMs, readEveryMs,
                qPrintable(folder.path()));

    print("disk idle", run(folder.filePath("idle"), changes, covers));
    {
        QDir().mkpath(folder.filePath("busy"));
        const BusyWriter writer(folder.filePath("busy/disk-load"));
        print("disk busy", run(folder.filePath("busy"), changes, covers));
        std::printf("  the busy writer: %s, %.0f MiB written\n",
                    writer.direct() ? "O_DIRECT blocks and fsync" : "plain blocks and fsync (no O_DIRECT here)",
                    writer.mebibytes());
    }
    return 0;
}
