#pragma once

#include "net/Error.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAbstractButton;
class QLabel;

namespace net {

class HttpClient;

// Loads images by URL for image views and buttons: from a bounded memory cache, else from a disk
// cache (one file per URL, named by a hash of it), else from the network; decoding and disk work
// run off the main thread. Several loads of one URL share one transfer.
//
// Every load names a target, the view the image is for: a later load for the same target replaces
// the earlier one, whose image then never arrives, and nothing arrives after the target is gone.
// Used on the main thread; the callbacks run there.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    enum class CachePolicy {
        UseCache,      // a cached copy is final
        RefreshCached, // a cached copy is shown, then fetched again and shown anew if it changed
    };
    using ImageCallback = std::function<void(const QImage &image)>;
    using Failure = std::function<void(const Error &error)>;

    // The application's loader keeps its files in <caches>/images, with a memory budget of 64 MiB.
    static QString defaultDiskDirectory();
    static constexpr qint64 defaultMemoryLimitBytes = qint64(64) << 20;

    // Fetches through the given client, which outlives the loader.
    ImageLoader(HttpClient &client, QString diskDirectory, qint64 memoryLimitBytes, QObject *parent = nullptr);
    ~ImageLoader() override;

    // onImage runs before load() returns when the image is in memory; otherwise later, once or (with
    // RefreshCached, when a cached copy changed) twice. onFailure runs at most once, later, when no
    // image could be had.
    void load(const QUrl &url, QObject *target, ImageCallback onImage, Failure onFailure = {},
              CachePolicy policy = CachePolicy::UseCache);

    // The placeholder at once (unless the image is in memory), the image when it has loaded; a
    // failure leaves the placeholder.
    void setImage(QLabel *label, const QUrl &url, const QImage &placeholder,
                  CachePolicy policy = CachePolicy::UseCache);
    void setButtonImage(QAbstractButton *button, const QUrl &url, const QImage &placeholder,
                        CachePolicy policy = CachePolicy::UseCache);

    // The image when it is in the memory cache, else a null image.
    QImage cachedImage(const QUrl &url) const;
    QString diskCachePath(const QUrl &url) const;
    void clearMemory();

private:
    struct Waiter {
        QPointer<QObject> target;
        quint64 ticket = 0;
        ImageCallback onImage;
        Failure onFailure;
        bool shown = false;
    };
    struct Job {
        QList<Waiter> waiters;
        bool refresh = false;
        QByteArray cachedBytes; // the disk copy, to tell whether a refresh changed anything
        QImage cachedImage;
    };

    bool isCurrent(const Waiter &waiter) const;
    quint64 takeTicket(QObject *target);
    void readDisk(const QString &key, const QUrl &url);
    void diskRead(const QString &key, const QUrl &url, const QByteArray &bytes, const QImage &image);
    void fetch(const QString &key, const QUrl &url);
    void fetched(const QString &key, const QImage &image);
    enum class Delivery {
        CachedSoFar, // a cached copy while a refresh runs: to those who have nothing yet
        CachedFinal, // a cached copy that ends the job: to those who have nothing yet
        Fresh,       // a fetched copy that ends the job: to everyone
    };
    void deliver(const QString &key, const QImage &image, Delivery delivery);
    void failLater(const Waiter &waiter, const Error &error);
    void failJob(const QString &key, const Error &error);
    void remember(const QString &key, const QImage &image);

    HttpClient &client_;
    QString diskDirectory_;
    QCache<QString, QImage> memory_;
    QHash<QString, Job> jobs_;
    QHash<QObject *, quint64> tickets_;
    quint64 nextTicket_ = 1;
};

} // namespace net
