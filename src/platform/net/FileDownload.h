#pragma once

#include "net/Error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkReply;

namespace net {

// Downloads one URL to a file. The bytes go to a temporary file under the caches folder, never into
// the destination folder; the file appears under its destination name only once the transfer has
// succeeded, so a partial file never carries a real name. An existing file at the destination is
// never replaced: the download fails instead.
//
// Lives on one thread, the main thread or a thread of its own with an event loop: it is started,
// cancelled and destroyed there, and its signals are sent there. Every started
// download ends with exactly one of finished() or failed(); a cancel is a failure
// (Error::Kind::Cancelled) emitted before cancel() returns. Destroying a running download stops it
// without a signal. A receiver may destroy the download from finished() or failed(), which are
// the last things it does.
class FileDownload : public QObject {
    Q_OBJECT
public:
    FileDownload(QUrl url, QString destinationPath, QObject *parent = nullptr);
    ~FileDownload() override;

    // With resume allowed, an interrupted transfer keeps what it received together with the
    // file's validator (its ETag, else its Last-Modified date) and length from the first answer,
    // and a later download of the same URL to the same destination asks only for the rest
    // (Range with If-Range). It starts over when the server sends the whole file, or a part that is
    // not the rest of the same file (another range, length or validator, or none named), or gave no
    // validator in the first place: two different files are never spliced together.
    void setAllowResume(bool allow) { allowResume_ = allow; }
    // A transfer whose announced or received size passes the limit fails (Error::Kind::BadBody)
    // and keeps nothing; 0 or less means no limit.
    void setMaximumSize(qint64 bytes) { maximumSize_ = bytes; }

    void start();
    void cancel();
    // Removes what an interrupted transfer kept for a resume; nothing while running.
    void discardPartial();
    // The same for the temporary path of a download that has ended (and may be gone); nothing
    // while another download uses the path. Any thread.
    static void discardPartialAt(const QString &temporaryPath);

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
    // Removes the files that no running download uses from the temporary folder: those last
    // written longer ago than maximumAgeSeconds, then the oldest others until they take no more
    // than maximumTotalBytes. Answers how many files went.
    static int prunePartialFiles(qint64 maximumAgeSeconds, qint64 maximumTotalBytes);

signals:
    // The expected total of the whole file, once known.
    void sizeKnown(qint64 totalBytes);
    // The bytes of the file received so far (a resumed transfer counts what was kept) and the
    // expected total (-1 unknown).
    void progressed(qint64 receivedBytes, qint64 totalBytes);
    void finished(const QString &destinationPath);
    void failed(const net::Error &error);

private:
    enum class Body { Write, Skip, Stop, StartOver, TooLarge };
    struct Validator {
        QByteArray ifRange; // the ETag or Last-Modified value, as the server sent it
        qint64 length = -1; // the whole file's length in the answer that gave it
        bool isValid() const { return !ifRange.isEmpty() && length > 0; }
    };

    void sendRequest();
    void failSoon(const Error &error);
    // Whether a part answering a resume (bytes first to last of a file total long) is the rest of
    // the file whose start was kept.
    bool isRestOfKeptFile(qint64 first, qint64 last, qint64 total) const;
    void keepValidator(qint64 length);
    void startOver();
    static Validator readValidator(const QString &temporaryPath);
    void readAvailable();
    void readOnce();
    // Whether the transfer still runs on the request that was the current one when a handler took
    // it up: reading may end the download or replace the request with a fresh one.
    bool isServing(quint64 request) const;
    void scheduleRead();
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
    Validator validator_; // of the kept part, when resuming

    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QFile> file_;
    bool running_ = false;
    bool headersTaken_ = false;
    bool retriedWithoutRange_ = false;
    quint64 requestsSent_ = 0; // tells each request of this download from the one before it
    bool readScheduled_ = false;
    QTimer readTimer_{this}; // a child, so that it moves with this download to its thread
    qint64 offset_ = 0;   // bytes already in the temporary file when the request was sent
    qint64 received_ = 0; // bytes in the temporary file now
    qint64 total_ = -1;
};

} // namespace net
