#pragma once

#include "net/Error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QFile;
class QNetworkReply;

namespace net {

// Downloads one URL to a file. The bytes go to a temporary file under the caches folder, never into
// the destination folder; the file appears under its destination name only once the transfer has
// succeeded, so a partial file never carries a real name. An existing file at the destination is
// never replaced: the download fails instead.
//
// Created, started and cancelled on the main thread; the callbacks arrive there. Every started
// download ends with exactly one of success or failure; a cancel is a failure (Error::Kind::Cancelled)
// reported before cancel() returns. Destroying a running download stops it without a report.
class FileDownload : public QObject {
    Q_OBJECT
public:
    using SizeCallback = std::function<void(qint64 totalBytes)>;
    using ProgressCallback = std::function<void(qint64 receivedBytes, qint64 totalBytes)>; // total -1: unknown
    using Success = std::function<void(const QString &destinationPath)>;
    using Failure = std::function<void(const Error &error)>;

    FileDownload(QUrl url, QString destinationPath, QObject *parent = nullptr);
    ~FileDownload() override;

    // With resume allowed, an interrupted transfer keeps what it received, and a later download of
    // the same URL to the same destination asks only for the rest (a Range request).
    void setAllowResume(bool allow) { allowResume_ = allow; }
    // A transfer whose announced or received size passes the limit fails (Error::Kind::BadBody)
    // and keeps nothing; 0 or less means no limit.
    void setMaximumSize(qint64 bytes) { maximumSize_ = bytes; }
    void setSizeCallback(SizeCallback callback) { onSize_ = std::move(callback); }
    void setProgressCallback(ProgressCallback callback) { onProgress_ = std::move(callback); }
    void setCompletion(Success onSuccess, Failure onFailure);

    void start();
    void cancel();

    bool isRunning() const { return running_; }
    QUrl url() const { return url_; }
    QString destinationPath() const { return destinationPath_; }
    // Where the bytes are kept while they arrive; start() picks another one when a running download
    // already uses it.
    QString temporaryPath() const { return temporaryPath_; }
    // The media type the server declared for the body ("audio/mpeg"), empty when it gave none.
    QString contentType() const { return contentType_; }

    // The folder of the temporary files: <caches>/downloads.
    static QString temporaryDirectory();

private:
    enum class Body { Write, Skip, Stop, TooLarge };

    void sendRequest();
    void readAvailable();
    Body takeHeaders();
    void transferEnded();
    void fail(const Error &error, bool keepPartial);
    bool exceedsMaximum(qint64 bytes) const { return maximumSize_ > 0 && bytes > maximumSize_; }
    void failTooLarge();
    void succeed();
    void releaseTemporary(bool keepPartial);
    void stopTransfer();

    QUrl url_;
    QString destinationPath_;
    QString temporaryPath_;
    bool allowResume_ = false;
    qint64 maximumSize_ = 0;
    QString contentType_;
    SizeCallback onSize_;
    ProgressCallback onProgress_;
    Success onSuccess_;
    Failure onFailure_;

    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QFile> file_;
    bool running_ = false;
    bool headersTaken_ = false;
    bool retriedWithoutRange_ = false;
    qint64 offset_ = 0;   // bytes already in the temporary file when the request was sent
    qint64 received_ = 0; // bytes in the temporary file now
    qint64 total_ = -1;
};

} // namespace net
