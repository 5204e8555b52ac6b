/*
 * Implements a minimal HTTP/1.1 server for tests on a QTcpServer. accept() registers each new
 * socket in pending_, readFrom() buffers its bytes until the head and any Content-Length body have
 * arrived, and then records the request and calls answer(). answer() takes the response from
 * responseFor(), which picks the route or fallback and applies a Range header, writes a head that
 * always says "Connection: close", and hands the body to sendBody(), which writes it at once or in
 * timed pieces before closing. pending_ holds only sockets whose request is not complete, and
 * requests_ keeps every parsed request until clearRequests().
 */
#include "support/FakeHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>

namespace testsupport {

namespace {

// Statuses outside the list still get a well-formed status line, with the generic phrase "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Parses the head of a request; false when it is not a request line with headers.
bool parseHead(const QByteArray &head, FakeRequest *request)
{
    const QList<QByteArray> lines = head.split('\n');
    // lines.value(0) gives an empty line when there is no text at all, and trimmed() removes the
    // '\r' left over from splitting at '\n'.
    request->requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = request->requestLine.split(' ');
    // Exactly method, target and version, so a target containing a raw space is rejected and
    // readFrom aborts the connection.
    if (parts.size() != 3)
        return false;
    request->method = parts[0];
    request->target = parts[1];
    const qsizetype question = request->target.indexOf('?');
    // Only the first '?' splits the target, so "/a?b?c" gives path "/a" and query "b?c"; without a
    // '?' the query stays empty.
    request->path = QString::fromLatin1(question < 0 ? request->target : request->target.left(question));
    request->query = question < 0 ? QByteArray() : request->target.mid(question + 1);
    // A header line without a colon, or one that starts with a colon, is skipped; a repeated
    // header name keeps its last value.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request->headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    return true;
}

// Applies a "Range: bytes=first-[last]" header to a 200 answer.
void applyRange(const FakeRequest &request, FakeResponse *response)
{
    const QByteArray range = request.headers.value("range");
    // A missing header, an answer that turned ranges off, or a status other than 200 leaves the
    // response untouched; a header in any other form is ignored below in the same way.
    if (range.isEmpty() || !response->acceptRanges || response->status != 200)
        return;
    static const QRegularExpression form(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(range));
    if (!match.hasMatch())
        return;
    const qint64 size = response->body.size();
    const qint64 first = match.captured(1).toLongLong();
    // An open end or an end past the body is clamped to the last byte: with a 10-byte body,
    // "bytes=2-100" gives last 9.
    const qint64 last = match.captured(2).isEmpty() ? size - 1 : qMin(match.captured(2).toLongLong(), size - 1);
    if (first >= size || last < first) {
        response->status = 416;
        response->extraHeaders.append({"Content-Range", "bytes */" + QByteArray::number(size)});
        response->body.clear();
        return;
    }
    // With a 10-byte body, "bytes=4-" answers 206, "Content-Range: bytes 4-9/10" and the 6 bytes
    // from offset 4.
    response->status = 206;
    response->extraHeaders.append({"Content-Range", "bytes " + QByteArray::number(first) + "-"
                                                        + QByteArray::number(last) + "/" + QByteArray::number(size)});
    response->body = response->body.mid(first, last - first + 1);
}

} // namespace

FakeResponse FakeResponse::text(QByteArray body, QByteArray contentType, int status)
{
    FakeResponse response;
    response.body = std::move(body);
    response.contentType = std::move(contentType);
    response.status = status;
    return response;
}

// The QTcpServer is a child of this object, so Qt deletes it together with the server.
FakeHttpServer::FakeHttpServer(quint16 port) : server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
    if (!server_->listen(QHostAddress::LocalHost, port))
        qFatal("FakeHttpServer cannot listen: %s", qPrintable(server_->errorString()));
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const
{
    return server_->serverPort();
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery), QUrl::StrictMode);
}

QString FakeHttpServer::baseAddress() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

namespace {
// A loopback port that is bound for the life of the process but never listens: connections to it are
// refused, and no other program (tests run side by side) can take it over in the meantime.
quint16 reservedRefusingPort()
{
    // The static is initialised once per process, so every refusedUrl call shares one port; if the
    // socket cannot be created, bound or queried, the port is 1.
    static const quint16 port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        // Port 0 lets the kernel pick a free port at bind time, and getsockname reads back which
        // one it chose.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return quint16(1);
        return ntohs(address.sin_port);
    }();
    return port;
}
} // namespace

QUrl FakeHttpServer::refusedUrl(const QString &pathAndQuery)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(reservedRefusingPort()).arg(pathAndQuery));
}

void FakeHttpServer::route(const QString &path, FakeResponse response)
{
    // The response is captured by value, so every request to the path gets its own copy, and
    // applyRange can change that copy without touching the stored one.
    routes_.insert(path, [response](const FakeRequest &) { return response; });
}

void FakeHttpServer::route(const QString &path, Handler handler)
{
    routes_.insert(path, std::move(handler));
}

QList<QByteArray> FakeHttpServer::requestLines() const
{
    QList<QByteArray> lines;
    for (const FakeRequest &request : requests_)
        lines.append(request.requestLine);
    return lines;
}

int FakeHttpServer::requestCount(const QString &path) const
{
    int count = 0;
    for (const FakeRequest &request : requests_)
        count += request.path == path ? 1 : 0;
    return count;
}

void FakeHttpServer::accept()
{
    // Drains every connection queued since the signal, because a single newConnection may stand
    // for several.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        pending_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The disconnected handler drops any half-read buffer and defers deletion, since the
        // socket is still inside its own signal here.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            pending_.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::readFrom(QTcpSocket *socket)
{
    // readFrom removes the socket from pending_ once its request is complete, so bytes that arrive
    // later find no buffer and are dropped here.
    if (!pending_.contains(socket))
        return; // already answered; a client may still send bytes
    QByteArray &buffer = pending_[socket];
    buffer += socket->readAll();
    // Waits until the blank line that ends the head has arrived; until then each readyRead only
    // grows the buffer.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    FakeRequest request;
    if (!parseHead(buffer.left(headEnd), &request)) {
        socket->abort();
        return;
    }
    // A missing or non-numeric Content-Length gives 0, so requests without a body complete as soon
    // as the head ends.
    const qint64 bodyLength = request.headers.value("content-length").toLongLong();
    // The 4 skips the "\r\n\r\n" itself; a head followed by 3 body bytes out of a Content-Length
    // of 10 keeps waiting.
    if (buffer.size() - (headEnd + 4) < bodyLength)
        return;
    request.body = buffer.mid(headEnd + 4, bodyLength);
    // Removing the socket before answering marks the request as complete, so one connection never
    // yields a second request.
    pending_.remove(socket);
    requests_.append(request);
    emit requestReceived(request.requestLine);
    answer(socket, request);
}

FakeResponse FakeHttpServer::responseFor(const FakeRequest &request) const
{
    const auto route = routes_.constFind(request.path);
    if (route == routes_.constEnd() && !fallback_)
        return FakeResponse::text("no route for " + request.path.toUtf8(), "text/plain", 404);
    // An explicit route takes precedence; the fallback sees only paths that have no route of their
    // own.
    FakeResponse response = route == routes_.constEnd() ? fallback_(request) : (*route)(request);
    // Ranges apply after the handler, so routed and fallback answers both honour a Range header
    // unless they set acceptRanges to false.
    applyRange(request, &response);
    return response;
}

void FakeHttpServer::answer(QTcpSocket *socket, const FakeRequest &request)
{
    const FakeResponse response = responseFor(request);
    // A hanging answer writes nothing and never closes; the request is still recorded and the
    // socket lives until the client disconnects.
    if (response.hang)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    // Content-Length always counts the whole body, including when closeAfterBytes truncates what
    // is actually sent below.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (response.acceptRanges)
        head += "Accept-Ranges: bytes\r\n";
    for (const auto &[name, value] : response.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    QByteArray body = response.body;
    // With a 100-byte body and closeAfterBytes 40, the head promises 100 bytes but only 40 are
    // written before the close.
    if (response.closeAfterBytes >= 0)
        body.truncate(response.closeAfterBytes);
    sendBody(socket, body, response);
}

void FakeHttpServer::sendBody(QTcpSocket *socket, QByteArray body, const FakeResponse &response)
{
    // Sent in one piece when chunking is off or the rest fits in one chunk; only this branch
    // closes the connection.
    if (response.chunkSize <= 0 || body.size() <= response.chunkSize) {
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(body.left(response.chunkSize));
    socket->flush();
    // The socket may be deleted by its disconnected handler during the pause; QPointer turns that
    // into null instead of a dangling pointer.
    QPointer<QTcpSocket> guard(socket);
    // Each step sends one chunk and schedules itself with the rest: 10 bytes in chunks of 4 go out
    // as 4, 4, then the last 2 together with the close.
    QTimer::singleShot(response.chunkPauseMs, this, [this, guard, rest = body.mid(response.chunkSize), response] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            sendBody(guard, rest, response);
    });
}

} // namespace testsupport
