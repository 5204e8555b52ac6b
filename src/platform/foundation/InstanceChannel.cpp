#include "foundation/InstanceChannel.h"

#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace foundation {

namespace {
// A launch hands over a list of paths; anything larger is not from us.
constexpr qint64 kMaxMessageBytes = 1 << 20;
}

InstanceChannel::InstanceChannel(QString name, QObject *parent)
    : QObject(parent)
    , name_(std::move(name))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::defaultName()
{
    const QByteArray home = QFileInfo(Paths::dataDirectory()).absoluteFilePath().toUtf8();
    return QStringLiteral("melodrift-")
        + QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16));
}

bool InstanceChannel::forwardToRunningInstance(const QStringList &files, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QJsonArray paths;
    for (const QString &file : files)
        paths.append(QFileInfo(file).absoluteFilePath());
    socket.write(QJsonDocument(paths).toJson(QJsonDocument::Compact) + '\n');
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool InstanceChannel::listen()
{
    if (server_)
        return true;
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name_)) {
        // A channel left behind by a crashed instance: nobody answers on it, so it can go.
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
    server_ = server.release();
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
