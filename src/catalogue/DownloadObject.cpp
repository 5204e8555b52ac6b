#include "catalogue/DownloadObject.h"

#include "catalogue/DownloadFileName.h"
#include "catalogue/DownloadFinisher.h"
#include "catalogue/DownloadObjectDelegate.h"
#include "catalogue/DownloadProgressView.h"

#include "common/SettingsKeys.h"

#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "net/FileDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

const QString DownloadObject::maximumSizeKey = QStringLiteral("maximumDownloadSize");

namespace {

QString musicFolder()
{
    return foundation::Settings::standard().value(settingsKeys::installDirectory);
}

qint64 maximumSize()
{
    foundation::Settings &settings = foundation::Settings::standard();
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

DownloadObject::DownloadObject(QString name, std::optional<TrackMetadata> dictionary, int height, int width,
                               DownloadObjectDelegate *delegate)
    : fileName_(std::move(name))
    , metadataDictionary_(std::move(dictionary))
    , delegate_(delegate)
    , height_(height)
    , width_(width)
{
}

DownloadObject::~DownloadObject()
{
    cancelled_->store(true);
    request_.reset();
    releaseName();
}

std::unique_ptr<DownloadObject> DownloadObject::initWithUrl(const QString &url, const QString &name, int height,
                                                            int width, DownloadObjectDelegate *delegate)
{
    return initWithUrl(url, std::nullopt, name, height, width, delegate);
}

std::unique_ptr<DownloadObject> DownloadObject::initWithUrl(const QString &url,
                                                            const std::optional<TrackMetadata> &dictionary,
                                                            const QString &name, int height, int width,
                                                            DownloadObjectDelegate *delegate)
{
    std::unique_ptr<DownloadObject> download(new DownloadObject(name, dictionary, height, width, delegate));
    download->start(url);
    return download;
}

void DownloadObject::start(const QString &url)
{
    myProgress_ = std::make_unique<DownloadProgressView>(QRect(0, 10, width_, height_));
    const QString folder = musicFolder();
    const std::optional<QString> safe = DownloadFileName::safeName(fileName_);
    if (!safe || folder.isEmpty() || !QFileInfo(folder).isDir()) {
        myProgress_->setName(safe.value_or(fileName_));
        myProgress_->setPl(tr("Download Starting"));
        const QString reason = !safe ? tr("\"%1\" cannot be a file name.").arg(fileName_)
                                     : tr("The music folder \"%1\" is missing.").arg(folder);
        // The list hears of the end only after it has taken the download in.
        QTimer::singleShot(0, this, [this, reason] { requestFailed(reason); });
        return;
    }
    safeName_ = *safe;
    firstCandidate_ = DownloadFileName::reserveFree(folder, safeName_);
    destination_ = DownloadFileName::candidate(folder, safeName_, firstCandidate_);
    reservedPath_ = destination_;
    if (!DownloadFileName::isDirectlyInside(folder, destination_)) {
        QTimer::singleShot(0, this, [this] { requestFailed(tr("The file would not be in the music folder.")); });
        return;
    }
    foundation::Log::write(destination_);
    myProgress_->setName(DownloadFileName::title(safeName_, firstCandidate_));
    myProgress_->setPl(tr("Download Starting"));

    const QUrl address(url);
    const QString staged = stagingPath(address, destination_);
    QFile::remove(staged);
    request_ = std::make_unique<net::FileDownload>(address, staged);
    request_->setAllowResume(true);
    request_->setMaximumSize(maximumSize());
    DownloadProgressView *row = myProgress_.get();
    request_->setSizeCallback([row](qint64 total) { row->incrementDownloadSizeBy(total); });
    // The row is redrawn at most every 50 ms: a fast transfer reports far more often than anyone can read.
    auto shown = std::make_shared<QElapsedTimer>();
    request_->setProgressCallback([row, shown](qint64 received, qint64 total) {
        if (shown->isValid() && shown->elapsed() < 50 && received != total)
            return;
        shown->start();
        row->setReceived(received, total);
    });
    request_->setCompletion([this](const QString &path) { finishInBackground(path); },
                            [this](const net::Error &error) { requestFailed(error.description()); });
    request_->start();
}

void DownloadObject::finishInBackground(const QString &stagedPath)
{
    finishing_ = true;
    DownloadFinisher::Job job{stagedPath,      request_->contentType(), QFileInfo(destination_).absolutePath(),
                              safeName_,       firstCandidate_,         metadataDictionary_,
                              cancelled_};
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
    if (path != destination_) {
        destination_ = path;
        myProgress_->setName(QFileInfo(path).completeBaseName());
    }
    releaseName();
    report(path);
}

void DownloadObject::requestFailed(const QString &reason)
{
    if (downloadFinished_ || downloadFailed_)
        return;
    downloadFailed_ = true;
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
        DownloadFileName::release(reservedPath_);
    reservedPath_.clear();
}

void DownloadObject::cancel()
{
    if (downloadFinished_ || downloadFailed_)
        return;
    cancelled_->store(true);
    if (request_ && request_->isRunning()) {
        request_->cancel();
        return;
    }
    if (!finishing_)
        requestFailed(tr("The download was cancelled."));
}

void DownloadObject::setFinishedStatus()
{
    myProgress_->updateTableText();
}

void DownloadObject::setFailedStatus()
{
    myProgress_->updateFailedTableText();
}
