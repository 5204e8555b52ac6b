#include "catalogue/DownloadObject.h"

#include "catalogue/DownloadFileName.h"
#include "catalogue/DownloadFinisher.h"
#include "catalogue/DownloadNameReservations.h"
#include "catalogue/DownloadObjectDelegate.h"

#include "common/SettingsKeys.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "net/FileDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

const QString DownloadObject::maximumSizeKey = QStringLiteral("maximumDownloadSize");

namespace {

QString musicFolder(const foundation::Settings &settings)
{
    return settings.value(settingsKeys::installDirectory);
}

qint64 maximumSize(const foundation::Settings &settings)
{
    const qint64 stored = settings.integerForKey(DownloadObject::maximumSizeKey);
    return settings.contains(DownloadObject::maximumSizeKey) && stored > 0 ? stored : DownloadObject::defaultMaximumSize;
}

// Where the whole body waits for its checks, outside the music folder. The same URL for the same
// destination gets the same place, so an interrupted transfer can be resumed by a new download.
QString stagingPath(const QUrl &url, const QString &destination)
{
    const QByteArray key = url.toEncoded() + '\n' + destination.toUtf8();
    return net::FileDownload::temporaryDirectory() + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".mp3");
}

} // namespace

DownloadObject::DownloadObject(DownloadNameReservations &reservations, QString name,
                               std::optional<TrackMetadata> dictionary, int height, int width,
                               DownloadObjectDelegate *delegate)
    : reservations_(reservations)
    , fileName_(std::move(name))
    , metadataDictionary_(std::move(dictionary))
    , delegate_(delegate)
    , height_(height)
    , width_(width)
{
}

DownloadObject::~DownloadObject()
{
    // A file being checked or tagged for a download that is gone never lands; one already being
    // moved does (only a list that outlives its downloads could record it).
    gate_->cancel();
    endTransfer();
    releaseName();
}

std::unique_ptr<DownloadObject> DownloadObject::initWithUrl(const foundation::Settings &settings,
                                                            DownloadNameReservations &reservations, const QString &url,
                                                            const QString &name, int height, int width,
                                                            DownloadObjectDelegate *delegate)
{
    return initWithUrl(settings, reservations, url, std::nullopt, name, height, width, delegate);
}

std::unique_ptr<DownloadObject> DownloadObject::initWithUrl(const foundation::Settings &settings,
                                                            DownloadNameReservations &reservations, const QString &url,
                                                            const std::optional<TrackMetadata> &dictionary,
                                                            const QString &name, int height, int width,
                                                            DownloadObjectDelegate *delegate)
{
    std::unique_ptr<DownloadObject> download(
        new DownloadObject(reservations, name, dictionary, height, width, delegate));
    download->start(settings, url);
    return download;
}

void DownloadObject::start(const foundation::Settings &settings, const QString &url)
{
    const QString folder = musicFolder(settings);
    const std::optional<QString> safe = DownloadFileName::safeName(fileName_);
    if (!safe || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        title_ = safe.value_or(fileName_);
        const QString reason = !safe ? tr("\"%1\" cannot be a file name.").arg(fileName_)
                                     : tr("The music folder \"%1\" is missing.").arg(folder);
        // The list hears of the end only after it has taken the download in.
        QTimer::singleShot(0, this, [this, reason] { requestFailed(reason); });
        return;
    }
    safeName_ = *safe;
    firstCandidate_ = reservations_.reserveFree(folder, safeName_);
    destination_ = DownloadFileName::candidate(folder, safeName_, firstCandidate_);
    reservedPath_ = destination_;
    title_ = DownloadFileName::title(safeName_, firstCandidate_);
    if (!DownloadFileName::isDirectlyInside(folder, destination_)) {
        QTimer::singleShot(0, this, [this] { requestFailed(tr("The file would not be in the music folder.")); });
        return;
    }
    foundation::Log::write(destination_);

    const QUrl address(url);
    const QString staged = stagingPath(address, destination_);
    request_ = new net::FileDownload(address, staged);
    request_->setAllowResume(true);
    request_->setMaximumSize(maximumSize(settings));
    partialPath_ = request_->temporaryPath();
    // Queued connections: the signals come from the transfer's thread.
    stagedPath_ = staged;
    // What a transfer that was let go reported meanwhile is not heard.
    connect(request_, &net::FileDownload::sizeKnown, this, [this](qint64 total) {
        if (!transferRunning_)
            return;
        fileLength_ = total;
        emit sizeKnown(total);
    });
    connect(request_, &net::FileDownload::progressed, this, [this](qint64 received, qint64 total) {
        if (!transferRunning_)
            return;
        received_ = received;
        if (total >= 0)
            fileLength_ = total;
        hasProgress_ = true;
        emit progressed(received, total);
    });
    connect(request_, &net::FileDownload::finished, this, &DownloadObject::finishInBackground);
    connect(request_, &net::FileDownload::failed, this,
            [this](const net::Error &error) { transferFailed(error.description()); });
    transferThread_ = std::make_unique<QThread>();
    transferThread_->setObjectName(QStringLiteral("Download"));
    request_->moveToThread(transferThread_.get());
    transferThread_->start();
    transferRunning_ = true;
    // A whole body that an earlier transfer left at the same place would stop this one: the
    // transfer's thread removes it before it starts, so the main thread never waits on the disk.
    QMetaObject::invokeMethod(
        request_,
        [request = request_, staged] {
            QFile::remove(staged);
            request->start();
        },
        Qt::QueuedConnection);
}

// Called on the main thread once the transfer has ended; the transfer's thread is idle then.
void DownloadObject::endTransfer()
{
    transferRunning_ = false;
    if (!request_)
        return;
    net::FileDownload *request = request_;
    request_ = nullptr;
    // Read and destroyed on its own thread; destroying a running transfer stops it and removes its
    // temporary file.
    QMetaObject::invokeMethod(
        request,
        [this, request] {
            partialPath_ = request->temporaryPath();
            contentType_ = request->contentType();
            delete request;
        },
        Qt::BlockingQueuedConnection);
    transferThread_->quit();
    transferThread_->wait();
    transferThread_.reset();
}

void DownloadObject::transferFailed(const QString &reason)
{
    endTransfer();
    requestFailed(reason);
}

void DownloadObject::finishInBackground(const QString &stagedPath)
{
    if (downloadFinished_ || downloadFailed_)
        return;
    endTransfer();
    finishing_ = true;
    DownloadFinisher::Job job{stagedPath,      contentType_,            QFileInfo(destination_).absolutePath(),
                              safeName_,       firstCandidate_,         metadataDictionary_,
                              gate_};
    QPointer<DownloadObject> self(this);
    foundation::Dispatch::toBackground([job, self] {
        const DownloadFinisher::Outcome outcome = DownloadFinisher::run(job);
        foundation::Dispatch::toMain([self, outcome] {
            if (!self)
                return;
            self->finishing_ = false;
            self->tagged_ = outcome.tagged;
            if (outcome.path.isEmpty())
                self->requestFailed(outcome.error);
            else
                self->requestFinished(outcome.path);
        });
    });
}

void DownloadObject::requestFinished(const QString &path)
{
    if (downloadFinished_ || downloadFailed_)
        return;
    downloadFinished_ = true;
    finishing_ = false;
    releaseName();
    if (path != destination_) {
        destination_ = path;
        title_ = QFileInfo(path).completeBaseName();
        emit titleChanged(title_);
    }
    report(path);
}

void DownloadObject::requestFailed(const QString &reason)
{
    if (downloadFinished_ || downloadFailed_)
        return;
    downloadFailed_ = true;
    finishing_ = false;
    failureReason_ = reason;
    foundation::Log::write(QStringLiteral("Download of \"%1\" failed: %2").arg(fileName_, reason));
    releaseName();
    report(destination_);
}

void DownloadObject::report(const QString &path)
{
    if (DownloadObjectDelegate *delegate = delegate_.get())
        delegate->downloadFinished(*this, path);
}

void DownloadObject::releaseName()
{
    if (!reservedPath_.isEmpty())
        reservations_.release(reservedPath_);
    reservedPath_.clear();
}

bool DownloadObject::cancel()
{
    if (downloadFinished_ || downloadFailed_ || !gate_->cancel())
        return false;
    // Stopping the transfer removes what it received; its own report comes late and is not heard.
    if (request_) {
        endTransfer();
        // A transfer that ended just now left its whole body, which nobody will look at.
        QFile::remove(stagedPath_);
    }
    requestFailed(tr("The download was cancelled."));
    return true;
}

void DownloadObject::discardPartial()
{
    if (!transferRunning_ && !partialPath_.isEmpty())
        net::FileDownload::discardPartialAt(partialPath_);
}
