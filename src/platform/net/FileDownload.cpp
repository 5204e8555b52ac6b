#include "net/FileDownload.h"

#include "net/HttpClient.h"

#include "foundation/AtomicFile.h"
#include "foundation/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QDateTime>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace net {

namespace {

constexpr int transferTimeoutMs = 60000;
constexpr qint64 readBufferBytes = 256 * 1024;

// Temporary files of the running downloads, whatever thread each runs on; two downloads never
// share one.
class PathsInUse {
public:
    bool contains(const QString &path) const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return paths_.contains(path);
    }
    // The first of the stem's candidates that no download uses, taken for the caller.
    QString take(const QString &stem)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        QString path = stem + QStringLiteral(".part");
        for (int n = 1; paths_.contains(path); ++n)
            path = stem + QStringLiteral("-%1.part").arg(n);
        paths_.insert(path);
        return path;
    }
    void release(const QString &path)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        paths_.remove(path);
    }

private:
    mutable std::mutex mutex_;
    QSet<QString> paths_;
};

PathsInUse &temporaryPathsInUse()
{
    static PathsInUse paths;
    return paths;
}

QString temporaryStem(const QUrl &url, const QString &destination)
{
    const QByteArray key = url.toEncoded() + '\n' + QFileInfo(destination).absoluteFilePath().toUtf8();
    return FileDownload::temporaryDirectory() + '/'
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

// The network manager of the calling thread: the main thread's, or one of the thread's own that
// goes when the thread ends.
QNetworkAccessManager *networkManager()
{
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        return detail::mainManager();
    thread_local std::unique_ptr<QNetworkAccessManager> manager;
    if (!manager)
        manager = std::make_unique<QNetworkAccessManager>();
    return manager.get();
}

// Beside each kept partial file: the validator and length of the file it is a part of.
QString validatorPath(const QString &temporaryPath)
{
    return temporaryPath + QStringLiteral(".validator");
}

bool isInUse(const QString &path)
{
    const QString suffix = QStringLiteral(".validator");
    const QString partial = path.endsWith(suffix) ? path.chopped(suffix.size()) : path;
    return temporaryPathsInUse().contains(partial);
}

// A strong ETag, else the Last-Modified date; nothing when the answer gives neither (a weak ETag
// cannot be used in If-Range).
QByteArray validatorOf(const QNetworkReply &reply)
{
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply.rawHeader("Last-Modified").trimmed();
}

Error fileError(const QString &what, const QString &path, const QString &reason)
{
    return Error(Error::Kind::File, QCoreApplication::translate("net", "%1 \"%2\": %3").arg(what, path, reason));
}

// Every byte, or false with the file's error naming why: a write that stops short (the disk filled
// up under it) is followed up, so that the system says why rather than leaving no reason at all.
bool writeAll(QFile &file, const QByteArray &bytes)
{
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 put = file.write(bytes.constData() + written, bytes.size() - written);
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

// Copies across file systems: into a hidden file beside the destination, renamed when complete.
std::optional<Error> copyIntoPlace(const QString &source, const QString &destination)
{
    QFile in(source);
    foundation::AtomicFile out(destination);
    if (!in.open(QIODevice::ReadOnly))
        return fileError(QCoreApplication::translate("net", "Could not read"), source, in.errorString());
    if (!out.open())
        return fileError(QCoreApplication::translate("net", "Could not write"), destination, out.errorString());
    bool written = true;
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return fileError(QCoreApplication::translate("net", "Could not read"), source, in.errorString());
        written = out.write(block);
    }
    if (!written || !out.commit())
        return fileError(QCoreApplication::translate("net", "Could not write"), destination, out.errorString());
    in.remove();
    return std::nullopt;
}

std::optional<Error> moveIntoPlace(const QString &source, const QString &destination)
{
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        return fileError(QCoreApplication::translate("net", "A file is already there:"), destination,
                         QCoreApplication::translate("net", "it is kept"));
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdString()),
                            std::filesystem::path(destination.toStdString()), error);
    if (!error)
        return std::nullopt;
    if (error == std::errc::cross_device_link)
        return copyIntoPlace(source, destination);
    return fileError(QCoreApplication::translate("net", "Could not move the download to"), destination,
                     QString::fromStdString(error.message()));
}

// The bytes of the file that a part holds, and the whole file's length (-1 unknown).
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1;
};

// A "Content-Range: bytes first-last/total" header; false when it is not one.
bool parseContentRange(const QByteArray &header, ContentRange *range)
{
    static const QRegularExpression form(QStringLiteral("^bytes (\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(header.trimmed()));
    if (!match.hasMatch())
        return false;
    range->first = match.captured(1).toLongLong();
    range->last = match.captured(2).toLongLong();
    range->total = match.captured(3) == QLatin1String("*") ? -1 : match.captured(3).toLongLong();
    return true;
}

} // namespace

FileDownload::FileDownload(QUrl url, QString destinationPath, QObject *parent)
    : QObject(parent), url_(std::move(url)), destinationPath_(std::move(destinationPath)),
      temporaryPath_(temporaryStem(url_, destinationPath_) + QStringLiteral(".part"))
{
    readTimer_.setSingleShot(true);
    readTimer_.setInterval(0);
    connect(&readTimer_, &QTimer::timeout, this, &FileDownload::readAvailable);
}

FileDownload::~FileDownload()
{
    if (running_) {
        stopTransfer();
        releaseTemporary(false);
    }
}

QString FileDownload::temporaryDirectory()
{
    return foundation::Paths::cachesDirectory() + QStringLiteral("/downloads");
}

void FileDownload::start()
{
    if (running_)
        return;
    if (const std::optional<Error> refused = HttpClient::checkAddress(url_)) {
        failSoon(*refused);
        return;
    }
    if (!QDir().mkpath(temporaryDirectory())) {
        failSoon(fileError(QCoreApplication::translate("net", "Could not create the folder"), temporaryDirectory(),
                           QCoreApplication::translate("net", "not writable")));
        return;
    }
    temporaryPath_ = temporaryPathsInUse().take(temporaryStem(url_, destinationPath_));
    running_ = true;
    retriedWithoutRange_ = false;
    sendRequest();
}

// Callers always hear of a failure asynchronously, even of one known before anything was sent.
void FileDownload::failSoon(const Error &error)
{
    QTimer::singleShot(0, this, [this, error] { emit failed(error); });
}

void FileDownload::sendRequest()
{
    ++requestsSent_;
    headersTaken_ = false;
    total_ = -1;
    file_ = std::make_unique<QFile>(temporaryPath_);
    validator_ = allowResume_ ? readValidator(temporaryPath_) : Validator();
    // Only a part whose file can be recognised again is worth resuming.
    const bool resume = allowResume_ && file_->size() > 0 && validator_.isValid() && file_->size() < validator_.length;
    if (!resume)
        QFile::remove(validatorPath(temporaryPath_));
    // Unbuffered, so that a full disk shows at the write that hits it.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (resume ? QIODevice::Append : QIODevice::Truncate);
    if (!file_->open(mode)) {
        const Error error = fileError(QCoreApplication::translate("net", "Could not write"), temporaryPath_,
                                      file_->errorString());
        file_.reset();
        running_ = false;
        releaseTemporary(false);
        failSoon(error);
        return;
    }
    offset_ = resume ? file_->size() : 0;
    received_ = offset_;

    QNetworkRequest request = detail::makeRequest(url_, transferTimeoutMs);
    if (offset_ > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset_) + "-");
        // A server whose file changed since sends the whole new file instead of a part of it.
        request.setRawHeader("If-Range", validator_.ifRange);
    }
    reply_ = networkManager()->get(request);
    // The network thread waits while this much is unread, so memory stays flat whatever the file's
    // size and each write on the main thread is short.
    reply_->setReadBufferSize(readBufferBytes);
    connect(reply_, &QNetworkReply::readyRead, this, &FileDownload::readAvailable);
    connect(reply_, &QNetworkReply::finished, this, &FileDownload::transferEnded);
}

// Decides, once the status is known, what to do with the body: write it (the file, from where the
// temporary file ends), skip it (an error status, reported when the transfer ends) or stop.
FileDownload::Body FileDownload::takeHeaders()
{
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return Body::Skip;
    if (headersTaken_)
        return Body::Write;
    headersTaken_ = true;
    const QVariant lengthHeader = reply_->header(QNetworkRequest::ContentLengthHeader);
    const qint64 length = lengthHeader.isValid() ? lengthHeader.toLongLong() : -1;
    const bool partial = status == 206;
    ContentRange range;
    const bool rangeParsed = partial && parseContentRange(reply_->rawHeader("Content-Range"), &range);
    if (partial && offset_ > 0) {
        if (!rangeParsed || !isRestOfKeptFile(range.first, range.last, range.total))
            return Body::StartOver;
        total_ = range.total;
    } else if (partial && !(rangeParsed && range.first == 0)) {
        return Body::Stop;
    } else {
        // The whole file comes (asked for whole, or the server ignored the range or found that the
        // file changed): start the temporary file again.
        file_->resize(0);
        offset_ = 0;
        received_ = 0;
        total_ = partial && range.total >= 0 ? range.total : length;
        keepValidator(total_);
    }
    contentType_ = HttpClient::mediaType(reply_->rawHeader("Content-Type"));
    if (exceedsMaximum(total_))
        return Body::TooLarge;
    if (total_ >= 0)
        emit sizeKnown(total_);
    return Body::Write;
}

// The network layer may hand over far more than asked for at once (megabytes when the transfer
// ends). One turn reads and writes one buffer's worth; the rest waits for the next turn of the
// main loop, so no turn keeps the main thread long whatever arrived.
void FileDownload::readAvailable()
{
    readScheduled_ = false;
    const QPointer<FileDownload> alive(this);
    const quint64 request = requestsSent_;
    readOnce(); // it may end the download or this object, or start over with a new request
    if (!alive || !isServing(request))
        return;
    if (reply_->bytesAvailable() > 0)
        scheduleRead();
    else if (reply_->isFinished())
        transferEnded();
}

void FileDownload::readOnce()
{
    if (!reply_ || !file_)
        return;
    const Body body = takeHeaders();
    if (body == Body::Stop) {
        stopTransfer();
        fail(Error(Error::Kind::Transport,
                   QCoreApplication::translate("net", "The server sent a part of the file that was not asked for.")),
             false);
        return;
    }
    if (body == Body::TooLarge) {
        failTooLarge();
        return;
    }
    if (body == Body::StartOver) {
        startOver();
        return;
    }
    const QByteArray bytes = reply_->read(readBufferBytes);
    if (body == Body::Skip || bytes.isEmpty())
        return;
    if (exceedsMaximum(received_ + bytes.size())) {
        failTooLarge();
        return;
    }
    if (!writeAll(*file_, bytes)) {
        const Error error = fileError(QCoreApplication::translate("net", "Could not write"), temporaryPath_,
                                      file_->errorString());
        stopTransfer();
        fail(error, false);
        return;
    }
    received_ += bytes.size();
    emit progressed(received_, total_);
}

bool FileDownload::isServing(quint64 request) const
{
    return running_ && reply_ && requestsSent_ == request;
}

void FileDownload::scheduleRead()
{
    if (readScheduled_)
        return;
    readScheduled_ = true;
    // A zero timer, not a posted call: it fires only after the events already waiting (input,
    // other timers), so a long body never starves them.
    readTimer_.start();
}

void FileDownload::transferEnded()
{
    if (!reply_ || !running_)
        return;
    // What is still buffered is read first, a buffer a turn; the last read ends the transfer.
    if (reply_->bytesAvailable() > 0) {
        scheduleRead();
        return;
    }
    const QPointer<FileDownload> alive(this);
    const quint64 request = requestsSent_;
    // Takes the headers of a body-less answer; it may end the download or this object, or start
    // over, and then the end of this answer is no longer the end of the transfer.
    readOnce();
    if (!alive || !isServing(request))
        return;
    QNetworkReply *reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 416 && offset_ > 0 && !retriedWithoutRange_) {
        // What we kept does not fit the file any more: fetch it whole.
        retriedWithoutRange_ = true;
        file_.reset();
        QFile::remove(temporaryPath_);
        QFile::remove(validatorPath(temporaryPath_));
        sendRequest();
        return;
    }
    if (const std::optional<Error> failure = detail::replyFailure(reply)) {
        const bool interrupted = failure->kind() == Error::Kind::Transport && received_ > 0;
        fail(*failure, allowResume_ && interrupted);
        return;
    }
    // The network layer now and then ends a body that a closed connection cut short without an
    // error: what arrived must be the whole announced file.
    if (total_ >= 0 && received_ != total_) {
        fail(Error(Error::Kind::Transport,
                   QCoreApplication::translate("net", "The connection closed before the whole file arrived.")),
             allowResume_ && received_ > 0);
        return;
    }
    succeed();
}

void FileDownload::succeed()
{
    const bool flushed = file_->flush();
    const QString flushError = file_->errorString();
    file_->close();
    if (!flushed) {
        fail(fileError(QCoreApplication::translate("net", "Could not write"), temporaryPath_, flushError), false);
        return;
    }
    if (const std::optional<Error> failure = moveIntoPlace(temporaryPath_, destinationPath_)) {
        fail(*failure, false);
        return;
    }
    running_ = false;
    releaseTemporary(false);
    emit finished(destinationPath_);
}

void FileDownload::failTooLarge()
{
    stopTransfer();
    fail(Error(Error::Kind::BadBody, QCoreApplication::translate("net", "The file is larger than the limit of %1 MB.")
                                         .arg(maximumSize_ / (1024 * 1024))),
         false);
}

void FileDownload::cancel()
{
    if (!running_)
        return;
    stopTransfer();
    fail(Error(Error::Kind::Cancelled, QCoreApplication::translate("net", "The download was cancelled.")), false);
}

void FileDownload::stopTransfer()
{
    if (QNetworkReply *reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void FileDownload::fail(const Error &error, bool keepPartial)
{
    running_ = false;
    // A part without its validator could never be resumed safely.
    releaseTemporary(keepPartial && QFileInfo::exists(validatorPath(temporaryPath_)));
    emit failed(error);
}

void FileDownload::releaseTemporary(bool keepPartial)
{
    file_.reset();
    if (!keepPartial) {
        QFile::remove(temporaryPath_);
        QFile::remove(validatorPath(temporaryPath_));
    }
    temporaryPathsInUse().release(temporaryPath_);
}

void FileDownload::discardPartial()
{
    if (!running_)
        discardPartialAt(temporaryPath_);
}

void FileDownload::discardPartialAt(const QString &temporaryPath)
{
    // Another download of the same file may be resuming from it.
    if (temporaryPathsInUse().contains(temporaryPath))
        return;
    QFile::remove(temporaryPath);
    QFile::remove(validatorPath(temporaryPath));
}

// A part answering a resume belongs to the kept one only when it runs from where the kept part
// ends to the end of a file of the length first seen, and the server names the validator that the
// first answer gave. Some servers answer every range with a part whatever If-Range says: a part
// that names no validator, or another one, may be of another file, and is never joined to the kept
// bytes.
bool FileDownload::isRestOfKeptFile(qint64 first, qint64 last, qint64 total) const
{
    if (first != offset_ || total != validator_.length || last != total - 1)
        return false;
    const QByteArray now = validatorOf(*reply_);
    return !now.isEmpty() && now == validator_.ifRange;
}

// Remembers, beside the temporary file, what identifies the file whose bytes it receives.
void FileDownload::keepValidator(qint64 length)
{
    const QString path = validatorPath(temporaryPath_);
    const QByteArray value = validatorOf(*reply_);
    if (!allowResume_ || value.isEmpty() || length <= 0) {
        QFile::remove(path);
        return;
    }
    QJsonObject fields;
    fields.insert(QStringLiteral("ifRange"), QString::fromLatin1(value));
    fields.insert(QStringLiteral("length"), length);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(fields).toJson(QJsonDocument::Compact)) < 0
        || !file.commit())
        QFile::remove(path);
}

// The server sent a part of another file than the one kept: the kept part goes and the whole
// file is asked for, once.
void FileDownload::startOver()
{
    stopTransfer();
    if (retriedWithoutRange_) {
        fail(Error(Error::Kind::Transport,
                   QCoreApplication::translate("net", "The file changed on the server while it was downloaded.")),
             false);
        return;
    }
    retriedWithoutRange_ = true;
    file_.reset();
    QFile::remove(temporaryPath_);
    QFile::remove(validatorPath(temporaryPath_));
    sendRequest();
}

FileDownload::Validator FileDownload::readValidator(const QString &temporaryPath)
{
    QFile file(validatorPath(temporaryPath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject fields = QJsonDocument::fromJson(file.read(4096)).object();
    Validator validator;
    validator.ifRange = fields.value(QStringLiteral("ifRange")).toString().toLatin1();
    validator.length = qint64(fields.value(QStringLiteral("length")).toDouble(-1));
    return validator;
}

int FileDownload::prunePartialFiles(qint64 maximumAgeSeconds, qint64 maximumTotalBytes)
{
    const QDir folder(temporaryDirectory());
    // Newest first: once the total is reached, every older file goes.
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Time);
    const QDateTime oldestKept = QDateTime::currentDateTimeUtc().addSecs(-maximumAgeSeconds);
    const QString suffix = QStringLiteral(".validator");
    int removed = 0;
    qint64 total = 0;
    bool full = false;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        if (isInUse(path) || !QFileInfo::exists(path))
            continue;
        full = full || total + file.size() > maximumTotalBytes;
        if (!full && file.lastModified().toUTC() >= oldestKept) {
            total += file.size();
            continue;
        }
        // A part and its validator go together.
        const QString partner = path.endsWith(suffix) ? path.chopped(suffix.size()) : validatorPath(path);
        removed += QFile::remove(path) ? 1 : 0;
        removed += QFile::remove(partner) ? 1 : 0;
    }
    return removed;
}

} // namespace net
