#pragma once

#include "catalogue/TrackMetadata.h"
#include "foundation/Lifetime.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class DownloadObjectDelegate;
class DownloadProgressView;

namespace net {
class Error;
class FileDownload;
} // namespace net

// One file download into the music folder, with its row view. It reserves a free name, fetches
// the URL into a file outside the music folder, checks and (with a catalogue track) tags it off
// the main thread, gives it its name in the music folder and reports the end, successful or not,
// to its delegate once. Main thread only.
class DownloadObject : public QObject {
    Q_OBJECT
public:
    // The settings key of the largest file accepted, in bytes (500 MB unless set).
    static const QString maximumSizeKey;
    static constexpr qint64 defaultMaximumSize = 500LL * 1024 * 1024;

    // Creates the row view (0, 10, width, height) and starts the download at once.
    static std::unique_ptr<DownloadObject> initWithUrl(const QString &url, const QString &name, int height, int width,
                                                       DownloadObjectDelegate *delegate);
    // The same; a finished file is tagged from the track before it reaches the library.
    static std::unique_ptr<DownloadObject> initWithUrl(const QString &url, const std::optional<TrackMetadata> &dictionary,
                                                       const QString &name, int height, int width,
                                                       DownloadObjectDelegate *delegate);
    ~DownloadObject() override;

    QString fileName() const { return fileName_; }
    // Where the file goes (or went) in the music folder; empty when the name was refused.
    QString destinationPath() const { return destination_; }
    const std::optional<TrackMetadata> &metadataDictionary() const { return metadataDictionary_; }
    DownloadProgressView *myProgress() const { return myProgress_.get(); }

    bool isFinished() const { return downloadFinished_; }
    bool isFailed() const { return downloadFailed_; }
    // Whether the file was tagged from its catalogue track.
    bool isTagged() const { return tagged_; }
    // Why it failed, fit to show; empty while it has not.
    QString failureReason() const { return failureReason_; }

    void setFinishedStatus();
    void setFailedStatus();

    // Stops a running download; it then reports a failure (before this returns, unless the file is
    // being checked and named, in which case the report follows shortly).
    void cancel();

    void setHeight(int height) { height_ = height; }
    void setWidth(int width) { width_ = width; }

private:
    DownloadObject(QString name, std::optional<TrackMetadata> dictionary, int height, int width,
                   DownloadObjectDelegate *delegate);
    void start(const QString &url);
    void finishInBackground(const QString &stagedPath);
    void requestFinished(const QString &path);
    void requestFailed(const QString &reason);
    void report(const QString &path);
    void releaseName();

    QString fileName_;
    QString safeName_;
    QString destination_;
    std::optional<TrackMetadata> metadataDictionary_;
    std::unique_ptr<DownloadProgressView> myProgress_;
    std::unique_ptr<net::FileDownload> request_;
    // Checked when the download ends: a delegate that went away meanwhile hears nothing.
    foundation::WeakPointer<DownloadObjectDelegate> delegate_;
    int firstCandidate_ = 0;
    bool downloadFinished_ = false;
    bool downloadFailed_ = false;
    bool finishing_ = false;
    bool tagged_ = false;
    QString reservedPath_;
    QString failureReason_;
    std::shared_ptr<std::atomic_bool> cancelled_ = std::make_shared<std::atomic_bool>(false);
    int height_;
    int width_;
};
