#pragma once

#include "catalogue/DownloadFinisher.h"
#include "catalogue/TrackMetadata.h"
#include "foundation/Lifetime.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class DownloadNameReservations;
class DownloadObjectDelegate;
class QThread;

namespace net {
class Error;
class FileDownload;
} // namespace net

namespace foundation {
class Settings;
}

// One file download into the music folder. It reserves a free name, fetches the URL into a file
// outside the music folder, checks and (with a catalogue track) tags it off the main thread, gives
// it its name in the music folder and reports the end, successful or not, to its delegate once.
// It owns no widget: row views follow it through its signals and read its state. Main thread only;
// the transfer itself runs on a thread of its own, so the body never passes through the main thread.
class DownloadObject : public QObject {
    Q_OBJECT
public:
    // The settings key of the largest file accepted, in bytes (500 MB unless set).
    static const QString maximumSizeKey;
    static constexpr qint64 defaultMaximumSize = 500LL * 1024 * 1024;

    // Starts the download at once, into the music folder and within the size limit the settings
    // hold, under a name it takes among the reservations until it ends. The settings and the
    // reservations outlive the download. The height and width are kept for whoever shows it.
    static std::unique_ptr<DownloadObject> initWithUrl(const foundation::Settings &settings,
                                                       DownloadNameReservations &reservations, const QString &url,
                                                       const QString &name, int height, int width,
                                                       DownloadObjectDelegate *delegate);
    // The same; a finished file is tagged from the track before it reaches the library.
    static std::unique_ptr<DownloadObject> initWithUrl(const foundation::Settings &settings,
                                                       DownloadNameReservations &reservations, const QString &url,
                                                       const std::optional<TrackMetadata> &dictionary,
                                                       const QString &name, int height, int width,
                                                       DownloadObjectDelegate *delegate);
    ~DownloadObject() override;

    QString fileName() const { return fileName_; }
    // What its row shows as its name: the file's name in the music folder without ".mp3".
    QString title() const { return title_; }
    // Where the file goes (or went) in the music folder; empty when the name was refused.
    QString destinationPath() const { return destination_; }
    const std::optional<TrackMetadata> &metadataDictionary() const { return metadataDictionary_; }

    // The transfer so far: bytes received and the expected total (-1 while unknown); whether any
    // progress was reported yet.
    qint64 receivedBytes() const { return received_; }
    qint64 fileLength() const { return fileLength_; }
    bool hasProgress() const { return hasProgress_; }

    bool isFinished() const { return downloadFinished_; }
    bool isFailed() const { return downloadFailed_; }
    // Whether the transfer is over and the file is being checked, tagged and named.
    bool isFinishing() const { return finishing_; }
    // Whether the file was tagged from its catalogue track.
    bool isTagged() const { return tagged_; }
    // Why it failed, fit to show; empty while it has not.
    QString failureReason() const { return failureReason_; }

    // Stops a download that has not ended: it reports a failure before this returns, and nothing
    // of it reaches the music folder. Answers false, and changes nothing, when it has ended or when
    // its file is already being moved into the music folder (it then ends as finished shortly).
    bool cancel();
    // Removes what an interrupted transfer kept for a resume.
    void discardPartial();

    int height() const { return height_; }
    int width() const { return width_; }
    void setHeight(int height) { height_ = height; }
    void setWidth(int width) { width_ = width; }

signals:
    // The title changed: the file took another free name when it landed.
    void titleChanged(const QString &title);
    // The expected total of the file, as the transfer reported it.
    void sizeKnown(qint64 totalBytes);
    void progressed(qint64 receivedBytes, qint64 totalBytes);

private:
    DownloadObject(DownloadNameReservations &reservations, QString name, std::optional<TrackMetadata> dictionary,
                   int height, int width, DownloadObjectDelegate *delegate);
    void start(const foundation::Settings &settings, const QString &url);
    void finishInBackground(const QString &stagedPath);
    void transferFailed(const QString &reason);
    // Lets go of the transfer and its thread once it has ended (or to stop it).
    void endTransfer();
    void requestFinished(const QString &path);
    void requestFailed(const QString &reason);
    void report(const QString &path);
    void releaseName();

    DownloadNameReservations &reservations_;
    QString fileName_;
    QString title_;
    QString safeName_;
    QString destination_;
    std::optional<TrackMetadata> metadataDictionary_;
    std::unique_ptr<QThread> transferThread_;
    net::FileDownload *request_ = nullptr; // lives on transferThread_
    bool transferRunning_ = false;
    QString stagedPath_;   // where the transfer puts the whole body, outside the music folder
    QString partialPath_;  // where the transfer kept its bytes
    QString contentType_;  // as the server declared it
    // Checked when the download ends: a delegate that went away meanwhile hears nothing.
    foundation::WeakPointer<DownloadObjectDelegate> delegate_;
    int firstCandidate_ = 0;
    qint64 received_ = 0;
    qint64 fileLength_ = -1;
    bool hasProgress_ = false;
    bool downloadFinished_ = false;
    bool downloadFailed_ = false;
    bool finishing_ = false;
    bool tagged_ = false;
    QString reservedPath_;
    QString failureReason_;
    std::shared_ptr<DownloadFinisher::Gate> gate_ = std::make_shared<DownloadFinisher::Gate>();
    int height_;
    int width_;
};
