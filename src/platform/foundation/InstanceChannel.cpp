#include "foundation/InstanceChannel.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <limits>

namespace foundation {

namespace {
// A launch hands over a list of paths; anything larger is not from us.
constexpr qint64 kMaxMessageBytes = 1 << 20;
// How long one hand-off attempt waits, and the pause before the next while the running instance
// is still starting up.
constexpr int kAttemptMs = 500;
constexpr int kRetryPauseMs = 25;
// How long a launch waits for the running instance's answer once its files are handed over: the
// instance answers from its event loop, which a busy machine may keep for a good while, and the
// launch has nothing else left to do.
constexpr int kAnswerWaitMs = 5000;

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}
} // namespace

InstanceChannel::InstanceChannel(QString name, QObject *parent)
    : QObject(parent)
    , name_(std::move(name))
{
}

// The server goes before the lock (members in reverse order), so the next holder finds neither.
InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultName()
{
    const QByteArray home = QFileInfo(Paths::dataDirectory()).absoluteFilePath().toUtf8();
    return QStringLiteral("melodrift-")
        + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16));
}

QString InstanceChannel::lockFilePath(const QString &name)
{
    // Where the local socket of a bare name lives.
    const QString socketPath = QFileInfo(name).isAbsolute() ? name : QDir(QDir::tempPath()).filePath(name);
    return socketPath + QStringLiteral(".lock");
}

InstanceChannel::Claim InstanceChannel::claim(const QStringList &files, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (takeLock()) {
            // Without a channel the instance still runs; listen() has said why.
            listen();
            return Claim::Running;
        }
        // Another process holds the lock: the running instance, or one about to listen.
        const auto attemptMs = static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, kAttemptMs));
        if (forwardToRunningInstance(files, attemptMs))
            return Claim::HandedOver;
        if (deadline.hasExpired()) {
            Log::write(QStringLiteral("Another instance holds %1 but did not take the files").arg(lockFilePath(name_)));
            return Claim::Unanswered;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

bool InstanceChannel::takeLock()
{
    if (!lock_) {
        lock_ = std::make_unique<QLockFile>(lockFilePath(name_));
        // Held for as long as the instance runs: only a dead holder makes it stale, never its age.
        lock_->setStaleLockTime(0);
    }
    if (lock_->isLocked() || lock_->tryLock(0))
        return true;
    if (lock_->error() == QLockFile::LockFailedError)
        return false;
    // The lock cannot be written at all (no temporary folder): nothing to settle against.
    Log::write(QStringLiteral("Cannot create the instance lock %1").arg(lockFilePath(name_)));
    return true;
}

bool InstanceChannel::forwardToRunningInstance(const QStringList &files, int timeoutMs)
{
    runningAnswer_.clear();
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonArray paths;
    for (const QString &file : files)
        paths.append(QFileInfo(file).absoluteFilePath());
    socket.write(QJsonDocument(paths).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The files are handed over; the answer only says more about the instance that took them.
    const QDeadlineTimer deadline(std::max(timeoutMs, kAnswerWaitMs));
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState
           && socket.bytesAvailable() <= kMaxMessageBytes && socket.waitForReadyRead(remainingMs(deadline))) {
    }
    if (socket.canReadLine())
        runningAnswer_ = QString::fromUtf8(socket.readLine(kMaxMessageBytes)).trimmed();
    socket.disconnectFromServer();
    return true;
}

bool InstanceChannel::listen()
{
    if (server_)
        return true;
    if (!takeLock())
        return false;
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        // Only the lock holder gets here, so a name still there was left by an instance that died.
        QLocalServer::removeServer(name_);
        if (!server->listen(name_)) {
            Log::write(QStringLiteral("Files opened by later launches cannot reach this instance: %1")
                           .arg(server->errorString()));
            return false;
        }
    }
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        }
    });
    server_ = std::move(server);
    return true;
}

void InstanceChannel::readMessage(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(socket->readLine());
    // The launch waits for the answer before it ends. Written out at once: whoever hears the files
    // may end this process before the event loop would write it.
    if (!answer_.isEmpty()) {
        socket->write(answer_.toUtf8().replace('\n', ' ') + '\n');
        socket->flush();
    }
    socket->disconnectFromServer();
    if (!document.isArray())
        return;
    QStringList files;
    for (const QJsonValue &value : document.array()) {
        if (value.isString() && QFileInfo(value.toString()).isAbsolute())
            files.append(value.toString());
    }
    emit filesReceived(files);
}

} // namespace foundation
