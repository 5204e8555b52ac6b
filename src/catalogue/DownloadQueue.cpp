#include "catalogue/DownloadQueue.h"

#include "catalogue/DownloadObject.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "net/FileDownload.h"

#include <QFileInfo>

const QString DownloadQueue::partialFilesLimitKey = QStringLiteral("partialDownloadsLimit");

DownloadQueue::DownloadQueue(const foundation::Settings &settings, QObject *parent)
    : QObject(parent)
    , settings_(settings)
{
}

DownloadQueue::~DownloadQueue() = default;

DownloadObject &DownloadQueue::addDownload(const QString &url, const std::optional<TrackMetadata> &dictionary,
                                           const QString &name, int height, int width)
{
    downloadObjects_.push_back(
        DownloadObject::initWithUrl(settings_, reservations_, url, dictionary, name, height, width, this));
    DownloadObject &download = *downloadObjects_.back();
    emit downloadAdded(&download);
    return download;
}

bool DownloadQueue::removeDownload(int row)
{
    if (row < 0 || size_t(row) >= downloadObjects_.size())
        return false;
    DownloadObject &download = *downloadObjects_[size_t(row)];
    if (download.isFinished())
        return false;
    if (!download.isFailed() && !download.cancel())
        return false;
    download.discardPartial();
    // The cancel's report may have changed the list's observers, never the list itself.
    const int current = rowOf(download);
    const std::unique_ptr<DownloadObject> gone = std::move(downloadObjects_[size_t(current)]);
    downloadObjects_.erase(downloadObjects_.begin() + current);
    emit downloadRemoved(gone.get(), current);
    return true;
}

void DownloadQueue::cancelAll()
{
    // By index: each cancel reports at once, and a report may add downloads.
    for (size_t i = 0; i < downloadObjects_.size(); ++i)
        downloadObjects_[i]->cancel();
}

int DownloadQueue::rowOf(const DownloadObject &download) const
{
    for (size_t i = 0; i < downloadObjects_.size(); ++i) {
        if (downloadObjects_[i].get() == &download)
            return int(i);
    }
    return -1;
}

int DownloadQueue::activeCount() const
{
    int active = 0;
    for (const auto &download : downloadObjects_) {
        if (!download->isFinished() && !download->isFailed())
            ++active;
    }
    return active;
}

void DownloadQueue::downloadFinished(DownloadObject &download, const QString &path)
{
    // The finished file goes straight into the library, so the lists show it at once; the rescan
    // after it picks up whatever else reached the music folder without being recorded.
    if (download.isFinished() && !path.isEmpty() && QFileInfo::exists(path)) {
        emit fileFinished(path);
        emit rescanWanted();
    }
    emit downloadEnded(&download, path);
}

int DownloadQueue::prunePartialFiles(const foundation::Settings &settings)
{
    // A limit of nothing would delete every kept part at each launch: zero, like a value that is
    // negative or no number at all, is taken for a setting gone wrong, and the default holds.
    const std::optional<qint64> stored = settings.numberForKey(partialFilesLimitKey);
    const qint64 limit = stored && *stored > 0 ? *stored : defaultPartialFilesLimit;
    const int removed = net::FileDownload::prunePartialFiles(partialFilesMaximumAgeSeconds, limit);
    if (removed > 0)
        foundation::Log::write(QStringLiteral("Removed %1 files of abandoned downloads").arg(removed));
    return removed;
}
