#pragma once

#include "catalogue/DownloadNameReservations.h"
#include "catalogue/DownloadObjectDelegate.h"
#include "catalogue/TrackMetadata.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DownloadObject;

namespace foundation {
class Settings;
}

// The downloads of the process, in the order added, apart from any screen: it owns every
// DownloadObject, hears each one's end, hands each finished file to the library (fileFinished), asks
// for one rescan of the music folder after it (rescanWanted) and says what happens with signals, so
// that any number of download lists can show it. Handed to whoever needs it by the application
// delegate. Main thread only; every signal arrives there, synchronously.
class DownloadQueue : public QObject, public DownloadObjectDelegate {
    Q_OBJECT
public:
    // The settings key of the room the partial files of abandoned transfers may take, in bytes
    // (1 GB unless set to a positive number, as a number or as text); at launch they are pruned to
    // it, and any older than a week go.
    static const QString partialFilesLimitKey;
    static constexpr qint64 defaultPartialFilesLimit = 1024LL * 1024 * 1024;
    static constexpr qint64 partialFilesMaximumAgeSeconds = 7 * 24 * 3600;

    // The downloads go into the music folder the settings name, within their size limit; the
    // settings outlive the queue.
    explicit DownloadQueue(const foundation::Settings &settings, QObject *parent = nullptr);
    ~DownloadQueue() override;

    // Starts a download and appends it; the height and width are those of the row that shows it.
    DownloadObject &addDownload(const QString &url, const std::optional<TrackMetadata> &dictionary,
                                const QString &name, int height, int width);
    // Removes the download at the row unless it has finished: a running transfer is cancelled
    // (its failure is reported first) and whatever it kept for a resume is removed. A download
    // whose file is already being moved into the music folder stays, and ends as finished. Answers
    // whether the row went.
    bool removeDownload(int row);
    // Stops every download that has not ended (each reports its failure); the rows stay.
    void cancelAll();

    const std::vector<std::unique_ptr<DownloadObject>> &downloadObjects() const { return downloadObjects_; }
    int rowOf(const DownloadObject &download) const;
    // The downloads neither finished nor failed.
    int activeCount() const;

    // Removes the partial files no download uses: older than a week, then the oldest beyond the
    // limit under partialFilesLimitKey.
    static int prunePartialFiles(const foundation::Settings &settings);

    void downloadFinished(DownloadObject &download, const QString &path) override;

signals:
    void downloadAdded(DownloadObject *download);
    // A download finished with its file in the music folder: the receiver records it in the library
    // and returns at once. Sent before that download's downloadEnded.
    void fileFinished(const QString &path);
    // Sent right after each fileFinished: the receiver starts one rescan of the music folder and
    // returns at once. The rescan and the import of that file may overlap; the library records the
    // file once.
    void rescanWanted();
    // Sent once the download has left the list, while it still exists; it is gone afterwards.
    void downloadRemoved(DownloadObject *download, int row);
    // Every end, successful or not, after a finished file was handed to the library.
    void downloadEnded(DownloadObject *download, const QString &path);

private:
    const foundation::Settings &settings_;
    // The names its downloads have taken, so two of them never take the same; outlives them.
    DownloadNameReservations reservations_;
    std::vector<std::unique_ptr<DownloadObject>> downloadObjects_;
};
