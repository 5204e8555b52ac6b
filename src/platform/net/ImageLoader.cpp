/*
 * Loads images for views through three layers: a QCache in memory, one file per URL on disk, then
 * the network. Loads of one URL share a single Job keyed by the encoded URL, which moves from
 * readDisk (background read) to diskRead (main thread), then possibly to fetch (background decode
 * and write) and fetched, and ends in deliver or failJob. Every load also takes a ticket for its
 * target, and isCurrent lets only the target's latest load receive anything. All Job and ticket
 * state is touched on the main thread only; background steps hand their results back through
 * Dispatch::toMain.
 */
#include "net/ImageLoader.h"

#include "net/HttpClient.h"

#include "foundation/AtomicFile.h"
#include "foundation/Dispatch.h"
#include "foundation/Paths.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

namespace net {

namespace {

// Both the memory cache and the job table use this key, so every load of one URL meets the same
// entries, whatever its policy.
QString keyOf(const QUrl &url)
{
    return QString::fromLatin1(url.toEncoded());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // A write that fails (a full disk) leaves no file, cut or whole: the image is simply fetched
    // again next time.
    foundation::AtomicFile::replace(path, bytes);
}

} // namespace

QString ImageLoader::defaultDiskDirectory()
{
    return foundation::Paths::cachesDirectory() + QStringLiteral("/images");
}

// The memory cache counts cost in KiB, as remember() does: the 64 MiB default becomes a limit of
// 65536, and a budget under 1 KiB still gets a limit of 1.
ImageLoader::ImageLoader(HttpClient &client, QString diskDirectory, qint64 memoryLimitBytes, QObject *parent)
    : QObject(parent)
    , client_(client)
    , diskDirectory_(std::move(diskDirectory))
    , memory_(qMax<qint64>(1, memoryLimitBytes / 1024))
{
}

ImageLoader::~ImageLoader() = default;

QString ImageLoader::diskCachePath(const QUrl &url) const
{
    // Hex SHA-1 of the encoded URL: always 40 characters, so nothing from the URL itself reaches
    // the file name.
    return diskDirectory_ + '/'
           + QString::fromLatin1(QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1).toHex());
}

QImage ImageLoader::cachedImage(const QUrl &url) const
{
    const QImage *image = memory_.object(keyOf(url));
    // The cache owns the pointer and may evict it on a later insert, so a copy is returned.
    return image ? *image : QImage();
}

void ImageLoader::clearMemory()
{
    memory_.clear();
}

// A null target gets ticket 0, which isCurrent treats as always current. The destroyed connection
// is made only on a target's first ticket, and it drops the target's entry. Example: a label takes
// ticket 5 and then ticket 8, so a waiter holding 5 is no longer current.
quint64 ImageLoader::takeTicket(QObject *target)
{
    if (!target)
        return 0;
    if (!tickets_.contains(target))
        connect(target, &QObject::destroyed, this, [this, target] { tickets_.remove(target); });
    const quint64 ticket = nextTicket_++;
    tickets_.insert(target, ticket);
    return ticket;
}

bool ImageLoader::isCurrent(const Waiter &waiter) const
{
    if (waiter.ticket == 0)
        return true;
    // A deleted target nulls the QPointer. A target whose entry was removed gives value() 0, which
    // never equals a real ticket.
    return waiter.target && tickets_.value(waiter.target) == waiter.ticket;
}

void ImageLoader::load(const QUrl &url, QObject *target, ImageCallback onImage, Failure onFailure,
                       CachePolicy policy)
{
    // The ticket is taken before any check, so even a refused load supersedes the target's earlier
    // loads.
    Waiter waiter{target, takeTicket(target), std::move(onImage), std::move(onFailure), false};
    if (const std::optional<Error> refused = HttpClient::checkAddress(url)) {
        // This is queued rather than called, so onFailure never runs before load() returns.
        failLater(waiter, *refused);
        return;
    }
    const QString key = keyOf(url);
    const bool refresh = policy == CachePolicy::RefreshCached;
    if (const QImage *image = memory_.object(key)) {
        // The image is copied before the callback runs, because the callback may start loads whose
        // inserts evict the cached pointer. With RefreshCached the waiter is marked shown, so only
        // a Fresh delivery reaches it again.
        const QImage found = *image;
        waiter.onImage(found);
        if (!refresh)
            return;
        waiter.shown = true;
    }
    const auto running = jobs_.find(key);
    // The load joins the running transfer. One waiter asking for a refresh makes the whole job
    // refresh.
    if (running != jobs_.end()) {
        running->waiters.append(std::move(waiter));
        running->refresh = running->refresh || refresh;
        return;
    }
    Job job;
    job.waiters.append(std::move(waiter));
    job.refresh = refresh;
    jobs_.insert(key, std::move(job));
    readDisk(key, url);
}

void ImageLoader::setImage(QLabel *label, const QUrl &url, const QImage &placeholder, CachePolicy policy)
{
    // If the image is in memory, load() replaces this placeholder before returning. Because
    // onFailure is empty, a failure leaves the placeholder in place.
    label->setPixmap(QPixmap::fromImage(placeholder));
    load(
        url, label, [label](const QImage &image) { label->setPixmap(QPixmap::fromImage(image)); }, {}, policy);
}

void ImageLoader::setButtonImage(QAbstractButton *button, const QUrl &url, const QImage &placeholder,
                                 CachePolicy policy)
{
    button->setIcon(QIcon(QPixmap::fromImage(placeholder)));
    load(
        url, button, [button](const QImage &image) { button->setIcon(QIcon(QPixmap::fromImage(image))); }, {},
        policy);
}

void ImageLoader::readDisk(const QString &key, const QUrl &url)
{
    // The loader may be deleted while the read runs in the background, so the main-thread step
    // checks the QPointer. A missing or unreadable file gives empty bytes and a null image, which
    // leads to a fetch.
    const QPointer<ImageLoader> self(this);
    const QString path = diskCachePath(url);
    foundation::Dispatch::toBackground([self, key, url, path] {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QImage image = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
        foundation::Dispatch::toMain([self, key, url, bytes, image] {
            if (self)
                self->diskRead(key, url, bytes, image);
        });
    });
}

void ImageLoader::diskRead(const QString &key, const QUrl &url, const QByteArray &bytes, const QImage &image)
{
    const auto job = jobs_.find(key);
    // With no job under the key, nothing is waiting.
    if (job == jobs_.end())
        return;
    if (!image.isNull()) {
        remember(key, image);
        // The disk bytes are kept so that the refresh's answer can be compared with them in
        // fetch().
        job->cachedBytes = bytes;
        job->cachedImage = image;
        if (!job->refresh) {
            deliver(key, image, Delivery::CachedFinal);
            return;
        }
        deliver(key, image, Delivery::CachedSoFar);
    }
    fetch(key, url);
}

void ImageLoader::fetch(const QString &key, const QUrl &url)
{
    const QPointer<ImageLoader> self(this);
    const QString path = diskCachePath(url);
    client_.get(
        url, this,
        [self, key, path](const Response &response) {
            if (!self)
                return;
            const auto job = self->jobs_.find(key);
            // A refreshed answer byte-identical to the disk copy ends the job as CachedFinal.
            // Waiters that already hold the copy get nothing twice, and nothing is decoded or
            // written.
            if (job != self->jobs_.end() && !job->cachedImage.isNull() && job->cachedBytes == response.body) {
                self->deliver(key, job->cachedImage, Delivery::CachedFinal); // unchanged
                return;
            }
            const QByteArray bytes = response.body;
            foundation::Dispatch::toBackground([self, key, path, bytes] {
                const QImage image = QImage::fromData(bytes);
                // Only bytes that decode are written, so the disk cache holds no file that is not
                // an image.
                if (!image.isNull())
                    writeFile(path, bytes);
                foundation::Dispatch::toMain([self, key, image] {
                    if (self)
                        self->fetched(key, image);
                });
            });
        },
        [self, key](const Error &error) {
            if (self)
                self->failJob(key, error);
        });
}

void ImageLoader::fetched(const QString &key, const QImage &image)
{
    if (image.isNull()) {
        // failJob still hands a disk copy, if one exists, to waiters that have nothing yet.
        failJob(key, Error(Error::Kind::BadBody, QCoreApplication::translate("net", "The answer is not an image.")));
        return;
    }
    remember(key, image);
    deliver(key, image, Delivery::Fresh);
}

void ImageLoader::deliver(const QString &key, const QImage &image, Delivery delivery)
{
    QList<Waiter> waiters;
    // CachedSoFar leaves the job running and marks its waiters shown. The other kinds remove the
    // job before any callback runs.
    if (delivery == Delivery::CachedSoFar) {
        const auto job = jobs_.find(key);
        if (job == jobs_.end())
            return;
        waiters = job->waiters;
        for (Waiter &waiter : job->waiters)
            waiter.shown = true;
    } else {
        waiters = jobs_.take(key).waiters; // taken first: a callback may start a load of this URL again
    }
    for (const Waiter &waiter : waiters) {
        // Example: a memory hit under RefreshCached has shown set, so it skips CachedSoFar and
        // CachedFinal but still receives Fresh.
        const bool wanted = !waiter.shown || delivery == Delivery::Fresh;
        if (wanted && isCurrent(waiter))
            waiter.onImage(image);
    }
}

void ImageLoader::failJob(const QString &key, const Error &error)
{
    // take() on a missing key yields an empty Job, so nothing runs.
    const Job job = jobs_.take(key);
    for (const Waiter &waiter : job.waiters) {
        // A waiter that already shows an image keeps it. Otherwise the disk copy from a failed
        // refresh is preferred to reporting the error.
        if (waiter.shown || !isCurrent(waiter))
            continue;
        if (!job.cachedImage.isNull())
            waiter.onImage(job.cachedImage);
        else if (waiter.onFailure)
            waiter.onFailure(error);
    }
}

void ImageLoader::failLater(const Waiter &waiter, const Error &error)
{
    const QPointer<ImageLoader> self(this);
    foundation::Dispatch::toMain([self, waiter, error] {
        // isCurrent is checked when the call runs, so a later load for the same target cancels
        // this failure.
        if (self && self->isCurrent(waiter) && waiter.onFailure)
            waiter.onFailure(error);
    });
}

void ImageLoader::remember(const QString &key, const QImage &image)
{
    // Example: a 100 x 100 ARGB32 image is 40000 bytes, which gives cost 39. An image costing more
    // than the whole limit is deleted by QCache instead of kept.
    const qint64 cost = qMax<qint64>(1, image.sizeInBytes() / 1024);
    memory_.insert(key, new QImage(image), cost);
}

} // namespace net
