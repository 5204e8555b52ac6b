// Times the tag editor's write path against a plain TagLib write loop, and one save of a large file
// through the editor.
//
//   tag_write [N] [--large-mb M]
//
// Builds N fixture MP3 files with 300x300 JPEG covers (one folder per contender), then prints the
// files per second of
//   - a plain loop: a TagLib file reference, new title, every picture replaced by a new PNG cover,
//     save in place; and the same loop flushing each file to disk (fsync) after its save;
//   - the editor's write path (TagFileWriter): the same edit through a copy that is flushed, read
//     back and renamed over the original;
// and the ratios. Then it launches the application on a private home, records one M MB MP3 (10 by
// default) in the music folder, and through the shared tag editor saves a new title and cover,
// printing the time from Save to the library's main context holding the song under its new title,
// and the longest gap of a 1 ms timer on the main thread meanwhile (the longest main-thread stall).
// Nothing is asserted.
#include "library/TagEditsViewController.h"
#include "library/TagFileWriter.h"
#include "library/model/Song.h"
#include "net/NetworkLifetime.h"
#include "shell/AppDelegate.h"
#include "store/ChangeSet.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/Predicate.h"
#include "support/Mp3Fixture.h"
#include "ui/Application.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using testsupport::Mp3Fixture;
using testsupport::Mp3Spec;

namespace {

QStringList buildFolder(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << i;
    const QImage cover = Mp3Fixture::artworkImage(300, 11);
    QtConcurrent::blockingMap(numbers, [&](int i) {
        Mp3Fixture::write(QStringLiteral("%1/%2.mp3").arg(folder).arg(i, 5, 10, QLatin1Char('0')),
                          {.seconds = 2, .title = QStringLiteral("Song %1").arg(i), .artist = QStringLiteral("Artist"),
                           .album = QStringLiteral("Album %1").arg(i / 10), .year = 2001, .track = unsigned(i % 10 + 1),
                           .genre = QStringLiteral("Jazz"), .coverImage = cover});
    });
    QStringList paths;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    return paths;
}

double filesPerSecond(int files, const QElapsedTimer &timer)
{
    return files / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

// With `durable`, each file is also flushed to disk after its save, as the editor's copy is.
double plainTagLibLoop(const QStringList &paths, const QByteArray &cover, bool durable)
{
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        file.tag()->setTitle("New title");
        TagLib::ID3v2::Tag *id3 = file.ID3v2Tag(true);
        id3->removeFrames("APIC");
        auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setPicture(TagLib::ByteVector(cover.constData(), static_cast<unsigned>(cover.size())));
        picture->setMimeType("image/png");
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        id3->addFrame(picture);
        file.save();
        if (durable) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            ::fsync(fd);
            ::close(fd);
        }
    }
    return filesPerSecond(static_cast<int>(paths.size()), timer);
}

double writerLoop(const QStringList &paths, const QByteArray &cover)
{
    TagEdits edits;
    edits.set(TagField::Title, QStringLiteral("New title"));
    edits.cover = cover;
    int failures = 0;
    TagFileWriter writer;
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        if (!writer.write(path, edits).ok())
            ++failures;
    }
    const double rate = filesPerSecond(static_cast<int>(paths.size()), timer);
    if (failures)
        std::printf("  (%d writes failed)\n", failures);
    return rate;
}

Song *songAt(store::ManagedObjectContext &context, const QString &path)
{
    context.mergePendingChanges();
    const auto found = context.executeFetchRequest(
        store::FetchRequest(QStringLiteral("Song"), store::Predicate::equal(QStringLiteral("songPath"), path)));
    return found && found->size() == 1 ? dynamic_cast<Song *>(found->front()) : nullptr;
}

template <typename Condition>
bool spinUntil(Condition condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void largeSave(int megabytes)
{
    ui::Application application(ui::UserInterfaceIdiom::Phone);
    AppDelegate delegate;
    application.setDelegate(&delegate);
    if (!application.launch()) {
        std::printf("the application did not launch\n");
        return;
    }
    const QString path = delegate.applicationDocumentsDirectory() + QStringLiteral("/Music/large.mp3");
    // 128 kbit/s: 16,000 bytes a second.
    Mp3Fixture::write(path, {.seconds = megabytes * 1e6 / 16000.0, .title = QStringLiteral("Large"),
                             .artist = QStringLiteral("Big"), .album = QStringLiteral("Heavy"),
                             .genre = QStringLiteral("Drone"), .coverImage = Mp3Fixture::artworkImage(300, 12)});
    store::ManagedObjectContext &context = *delegate.managedObjectContext();
    delegate.libraryScanner();
    if (!spinUntil([&] { return songAt(context, path) != nullptr; }, 60000)) {
        std::printf("the large file was not recorded\n");
        return;
    }

    TagEditsViewController *editor = delegate.tagEdit();
    editor->initWithSong(songAt(context, path));
    spinUntil([&] { return editor->hasReadFile(); }, 10000);
    editor->setCurrentValue(TagField::Title, QStringLiteral("Large, retitled"));
    editor->setCurrentValue(TagField::Genre, QStringLiteral("Ambient"));

    bool shown = false;
    const int listener = context.addChangeListener([&](const store::ChangeSet &) {
        if (Song *song = songAt(context, path))
            shown = shown || song->name() == QStringLiteral("Large, retitled");
    });
    qint64 longestGapNs = 0;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, gap.nsecsElapsed());
        gap.restart();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    gap.start();
    ticker.start();
    editor->saveTags();
    const bool done = spinUntil([&] { return shown; }, 60000);
    const double ms = static_cast<double>(elapsed.nsecsElapsed()) / 1e6;
    ticker.stop();
    context.removeChangeListener(listener);
    std::printf("one save of a %d MB file, from Save to the new title in the library: %.1f ms%s\n", megabytes, ms,
                done ? "" : " (timed out)");
    std::printf("longest main-thread stall meanwhile: %.1f ms\n", static_cast<double>(longestGapNs) / 1e6);
    application.terminate();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("MELODRIFT_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const net::NetworkLifetime network; // its threads end before the application object

    int count = 1000;
    int megabytes = 10;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--large-mb") && i + 1 < args.size())
            megabytes = args[++i].toInt();
        else
            count = args[i].toInt();
    }

    const QByteArray cover = Mp3Fixture::coverBytes({.coverImage = Mp3Fixture::artworkImage(300, 21), .coverFormat = "PNG"});
    QTemporaryDir work;
    std::printf("building 3 x %d files...\n", count);
    const QStringList plain = buildFolder(work.filePath(QStringLiteral("plain")), count);
    const QStringList durable = buildFolder(work.filePath(QStringLiteral("durable")), count);
    const QStringList safe = buildFolder(work.filePath(QStringLiteral("safe")), count);

    const double plainRate = plainTagLibLoop(plain, cover, false);
    const double durableRate = plainTagLibLoop(durable, cover, true);
    const double safeRate = writerLoop(safe, cover);
    std::printf("plain TagLib loop (title + cover, in place):     %8.1f files/s\n", plainRate);
    std::printf("the same, each file flushed to disk:             %8.1f files/s\n", durableRate);
    std::printf("editor write path (copy, flush, read back, rename): %5.1f files/s\n", safeRate);
    std::printf("ratio plain / editor:                            %8.2f\n", plainRate / safeRate);
    std::printf("ratio flushed plain / editor:                    %8.2f\n", durableRate / safeRate);

    largeSave(megabytes);
    return 0;
}
