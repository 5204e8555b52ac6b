#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// One request as the fake server received it.
struct FakeRequest {
    QByteArray requestLine; // "GET /app/x.php?q=a%20b HTTP/1.1", byte for byte
    QByteArray method;
    QByteArray target;      // path and query, still percent-encoded
    QString path;           // the target's path, still percent-encoded
    QByteArray query;       // the target's query without "?", still percent-encoded
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// What the fake server answers to one request.
struct FakeResponse {
    int status = 200;
    QByteArray contentType = "text/html";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    // Honour "Range: bytes=N-" and "bytes=N-M" on a 200 answer with 206 and Content-Range.
    bool acceptRanges = true;
    // Trickle the body: this many bytes, then a pause, then the next piece (0 = all at once).
    int chunkSize = 0;
    int chunkPauseMs = 0;
    // Close the connection after this many body bytes although Content-Length promised more
    // (-1 = send the whole body).
    qint64 closeAfterBytes = -1;
    // Never answer: the connection stays open and silent.
    bool hang = false;

    static FakeResponse text(QByteArray body, QByteArray contentType = "text/html", int status = 200);
};

// A real HTTP/1.1 server on 127.0.0.1 with a port of its own, running in the event loop of the
// thread that creates it (tests wait on it with testsupport::waitUntil). Routes go by the path of
// the request (without the query); an unrouted path answers 404. Every request is recorded.
// One request per connection: each answer closes its connection.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest &request)>;

    // Listens on the port given, or on a free one for 0.
    explicit FakeHttpServer(quint16 port = 0);
    ~FakeHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by pathAndQuery, which must start with "/".
    QUrl url(const QString &pathAndQuery) const;
    QString baseAddress() const; // "http://127.0.0.1:<port>/"
    // An address on 127.0.0.1 where nothing listens: connecting to it is refused.
    static QUrl refusedUrl(const QString &pathAndQuery = QStringLiteral("/"));

    void route(const QString &path, FakeResponse response);
    void route(const QString &path, Handler handler);
    // Answers every path that has no route of its own (instead of 404).
    void setFallback(Handler handler) { fallback_ = std::move(handler); }

    QList<FakeRequest> requests() const { return requests_; }
    QList<QByteArray> requestLines() const;
    // How many requests asked for this path (query ignored).
    int requestCount(const QString &path) const;
    void clearRequests() { requests_.clear(); }

signals:
    void requestReceived(const QByteArray &requestLine);

private:

    void accept();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeRequest &request);
    FakeResponse responseFor(const FakeRequest &request) const;
    void sendBody(QTcpSocket *socket, QByteArray body, const FakeResponse &response);

    QTcpServer *server_;
    QHash<QString, Handler> routes_;
    Handler fallback_;
    QHash<QTcpSocket *, QByteArray> pending_;
    QList<FakeRequest> requests_;
};

} // namespace testsupport
