#include "media/PlaybackEngine.h"

#include "media/AudioPipeline.h"
#include "media/TagFile.h"

#include <QFileInfo>

#include <algorithm>

namespace media {

namespace {

// The length the file's own headers give, so that the owner knows it before the decoder has
// looked; 0 when they give none.
qint64 headerMilliseconds(const QString &path)
{
    return TagFile(path, TagFile::Length::Fast).lengthMilliseconds().value_or(0);
}

} // namespace

PlaybackEngine::PlaybackEngine(QObject *parent)
    : QObject(parent)
    , positionTimer_(this)
{
    positionTimer_.setInterval(100);
    connect(&positionTimer_, &QTimer::timeout, this, &PlaybackEngine::reportPosition);
}

PlaybackEngine::~PlaybackEngine() = default;

void PlaybackEngine::announce(int token)
{
    newestToken_.store(token);
}

bool PlaybackEngine::isNewest(int token) const
{
    return token == token_ && token == newestToken_.load();
}

// Built on the engine's own thread at first use, so that the pipelines' messages come back there.
void PlaybackEngine::ensurePipelines()
{
    if (pipeline_)
        return;
    pipeline_ = makePipeline();
    spare_ = makePipeline();
}

std::unique_ptr<AudioPipeline> PlaybackEngine::makePipeline()
{
    auto pipeline = std::make_unique<AudioPipeline>();
    pipeline->setVolume(volume_);
    listenTo(pipeline.get());
    return pipeline;
}

// Only the current pipeline is heard. Until the owner's file is given to it, it still holds the
// file of the owner who opened it: what that file reports meanwhile (posted while the file was
// that owner's, and on its way since) is not the new owner's, and an error is that owner's alone.
void PlaybackEngine::listenTo(AudioPipeline *pipeline)
{
    connect(pipeline, &AudioPipeline::prerolled, this, [this, pipeline] {
        if (hearsOwnersFile(pipeline))
            prerolled();
    });
    connect(pipeline, &AudioPipeline::error, this, [this, pipeline](const QString &text) {
        if (pipeline != pipeline_.get())
            return;
        const QString reason =
            text.isEmpty() ? QStringLiteral("cannot play %1").arg(pipeline->url().toLocalFile()) : text;
        if (opened_)
            reportError(reason);
        else
            emit failed(fileOwner_, reason);
    });
    connect(pipeline, &AudioPipeline::durationChanged, this, [this, pipeline](qint64 ms) {
        if (!hearsOwnersFile(pipeline) || ms <= 0)
            return;
        // The headers' length is told first; the decoder's follows it.
        if (headerPending_)
            decodedMs_ = ms;
        else
            emit durationChanged(token_, ms);
    });
    connect(pipeline, &AudioPipeline::endOfStream, this, [this, pipeline] {
        if (!hearsOwnersFile(pipeline))
            return;
        positionTimer_.stop();
        if (!wantsToPlay_)
            return;
        wantsToPlay_ = false;
        emit ended(token_);
    });
}

bool PlaybackEngine::hearsOwnersFile(const AudioPipeline *pipeline) const
{
    return opened_ && pipeline == pipeline_.get();
}

void PlaybackEngine::takeOver(int token)
{
    token_ = token;
    serial_ = 0;
    pendingMs_ = -1;
    lastPositionMs_ = -1;
    wantsToPlay_ = false;
    failed_ = false;
    opened_ = false;
    headerPending_ = false;
    positionTimer_.stop();
    // A pipeline that reported an error is used again: it goes through NULL before its next file
    // (see AudioPipeline), which a new pipeline would only repeat at the cost of building one.
    if (pipeline_)
        pipeline_->pause();
}

void PlaybackEngine::open(int token, const QUrl &url)
{
    // An owner already replaced by a newer one on its way opens nothing: rapid skips cost one
    // opening, the last.
    if (!isNewest(token))
        return;
    const QFileInfo file(url.toLocalFile());
    if (!url.isLocalFile() || !file.isFile() || !file.isReadable()) {
        reportError(QStringLiteral("cannot open %1").arg(url.toLocalFile()));
        return;
    }
    ensurePipelines();
    opened_ = true;
    fileOwner_ = token;
    if (!pipeline_->isValid()) {
        reportError(QStringLiteral("cannot play %1: no audio decoder").arg(url.toLocalFile()));
        return;
    }
    if (pipeline_->url() == url && pipeline_->isPrerolled()) {
        // The same file again (a song restarted): the pipeline keeps it, from the start.
        pipeline_->seek(std::max<qint64>(pendingMs_, 0));
        pendingMs_ = -1;
    } else if (pipeline_->url().isEmpty()) {
        pipeline_->load(url);
    } else {
        // The spare pipeline, idle and connected to the output, takes the new file, and the
        // previous one lets its file go only after the start queued behind this command: tearing
        // a pipeline down takes milliseconds that the hand-off need not wait for.
        std::swap(pipeline_, spare_);
        pipeline_->load(url);
        QMetaObject::invokeMethod(this, [this] { spare_->stop(); }, Qt::QueuedConnection);
    }
    // The length from the file's headers is read after the start queued behind this command, too.
    headerPending_ = true;
    decodedMs_ = -1;
    QMetaObject::invokeMethod(
        this,
        [this, token, path = file.filePath()] {
            if (token != token_ || !headerPending_)
                return;
            headerPending_ = false;
            const qint64 ms = headerMilliseconds(path);
            if (ms > 0)
                emit durationChanged(token_, ms);
            if (decodedMs_ > 0 && decodedMs_ != ms)
                emit durationChanged(token_, decodedMs_);
        },
        Qt::QueuedConnection);
}

void PlaybackEngine::play(int token)
{
    if (!isNewest(token) || failed_ || !pipeline_)
        return;
    wantsToPlay_ = true;
    pipeline_->play();
    positionTimer_.start();
}

void PlaybackEngine::pause(int token)
{
    if (token != token_)
        return;
    wantsToPlay_ = false;
    positionTimer_.stop();
    if (pipeline_)
        pipeline_->pause();
}

void PlaybackEngine::seek(int token, qint64 milliseconds, int serial)
{
    if (token != token_)
        return;
    serial_ = serial;
    // Before this owner's file is open, the pipeline still holds the previous owner's.
    if (opened_ && pipeline_->seek(milliseconds)) {
        pendingMs_ = -1;
        lastPositionMs_ = -1;
    } else {
        pendingMs_ = milliseconds;
    }
}

void PlaybackEngine::setVolume(int token, double volume)
{
    if (token != token_)
        return;
    volume_ = std::clamp(volume, 0.0, 1.0);
    for (AudioPipeline *pipeline : {pipeline_.get(), spare_.get()}) {
        if (pipeline)
            pipeline->setVolume(volume_);
    }
}

void PlaybackEngine::release(int token)
{
    if (token != token_)
        return;
    wantsToPlay_ = false;
    positionTimer_.stop();
    if (pipeline_)
        pipeline_->stop();
}

// The file (or a seek in it) is ready: a seek asked for before is applied now, and the position
// is told at once, so that an owner sees where a seek landed even while paused.
void PlaybackEngine::prerolled()
{
    if (pendingMs_ >= 0 && pipeline_->seek(pendingMs_)) {
        pendingMs_ = -1;
        return;
    }
    reportPosition();
}

void PlaybackEngine::reportPosition()
{
    // Nothing while a seek is on its way: the pipeline would tell where it was before it.
    if (pendingMs_ >= 0 || !pipeline_ || !pipeline_->isPrerolled())
        return;
    const qint64 ms = pipeline_->position();
    if (ms < 0 || ms == lastPositionMs_)
        return;
    lastPositionMs_ = ms;
    emit positionChanged(token_, ms, serial_);
}

void PlaybackEngine::reportError(const QString &reason)
{
    if (failed_)
        return;
    failed_ = true;
    wantsToPlay_ = false;
    positionTimer_.stop();
    emit failed(token_, reason);
}

} // namespace media
