/*
 * Accepts connections on a plain or TLS server and buffers each socket's bytes in a Pending entry
 * until a whole request, head plus Content-Length body, has arrived. It then hands the request to
 * the handler and writes the reply the handler returns. accept wires each socket's readyRead to
 * readFrom and its disconnect to removal of the entry; readFrom parses and answer sends. A reply
 * may be delayed, dropped, gzip-encoded, chunked or trickled. Only a keep-alive reply that is
 * neither chunked nor trickled leaves the connection open; the entry is then reset, and bytes
 * already buffered are parsed as the next request.
 */
#include "HttpServer.h"

#include "platform/net/Compression.h"

#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace {
// A head with no blank line within 64 KiB gets the connection aborted. A declared body over 64 MiB
// is refused with 400.
const qsizetype kMaxHeader = 64 * 1024;
const qsizetype kMaxBody = 64 * 1024 * 1024;

// Statuses not listed, such as 403, go out with the generic phrase "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}
} // namespace

// An absent header and one with an empty value both come back empty, and callers treat them alike.
QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

HttpServer::HttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{}

HttpServer::~HttpServer() = default;

// Each call replaces any earlier server object. A TLS server gets a 10-second handshake limit.
bool HttpServer::listen(const QHostAddress& address, quint16 port,
                        const std::optional<QSslConfiguration>& tls)
{
    if (tls) {
        auto ssl = std::make_unique<QSslServer>();
        ssl->setSslConfiguration(*tls);
        ssl->setHandshakeTimeout(10000);
        server_ = std::move(ssl);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::accept);
    return server_->listen(address, port);
}

quint16 HttpServer::port() const
{
    return server_ ? server_->serverPort() : 0;
}

QString HttpServer::errorString() const
{
    return server_ ? server_->errorString() : QString();
}

void HttpServer::setTlsConfiguration(const QSslConfiguration& tls)
{
    // Only a TLS server is affected; on a plain server the call does nothing.
    if (auto* ssl = qobject_cast<QSslServer*>(server_.get()))
        ssl->setSslConfiguration(tls);
}

void HttpServer::accept()
{
    // Drains every queued connection in one call. A socket may already hold data before its
    // readyRead connection exists, so it is read at once rather than waiting for a signal that may
    // not come again.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        pending_.insert(socket, Pending{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The entry leaves with the socket, and deleteLater keeps the object alive until
            // control returns to the event loop.
            pending_.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void HttpServer::readFrom(QTcpSocket* socket)
{
    auto it = pending_.find(socket);
    // Bytes that arrive after a request is complete but before its answer is sent stay in the
    // socket, not in the buffer; the keep-alive path in answer reads them later.
    if (it == pending_.end() || it->answered)
        return;
    Pending& p = *it;
    p.buffer += socket->readAll();
    if (!p.request) {
        // Until the head is complete only the blank line is looked for. Lines split on LF and
        // trimmed lose their CR. The request line's second word is the target, split at its first
        // '?': "GET /a/SELECT?x=1 HTTP/1.1" gives path "/a/SELECT" and query "x=1".
        const qsizetype end = p.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (p.buffer.size() > kMaxHeader)
                socket->abort();
            return;
        }
        const QList<QByteArray> lines = p.buffer.left(end).split('\n');
        p.buffer.remove(0, end + 4);
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        HttpRequest request;
        request.method = QString::fromLatin1(first.value(0));
        QString target = QString::fromLatin1(first.value(1));
        const qsizetype q = target.indexOf(QLatin1Char('?'));
        if (q >= 0) {
            request.query = target.mid(q + 1);
            target.truncate(q);
        }
        request.path = target;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or starting with one, are skipped.
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        bool ok = false;
        const QByteArray length = request.header("Content-Length");
        p.bodyLength = length.isEmpty() ? 0 : length.toLongLong(&ok);
        // Refused: a Content-Length that is not a number, is negative or is over the limit, and
        // any Transfer-Encoding, since chunked request bodies are never read. The 400 is written
        // directly and the entry marked answered, so later bytes are ignored.
        if ((!length.isEmpty() && !ok) || p.bodyLength < 0 || p.bodyLength > kMaxBody ||
            !request.header("Transfer-Encoding").isEmpty()) {
            HttpRequest bad = request;
            p.answered = true;
            socket->write(
                "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        p.request = request;
    }
    // A missing Content-Length means a zero-length body, so a bare head is answered at once.
    if (p.buffer.size() < p.bodyLength)
        return;
    p.request->body = p.buffer.left(p.bodyLength);
    // Bytes past the body stay in the buffer as the start of a following request.
    p.buffer.remove(0, p.bodyLength);
    p.answered = true;
    // The request is copied out of the entry first, because answer may reset the entry and
    // re-enter readFrom for the next request on the same connection.
    const HttpRequest request = *p.request;
    answer(socket, request);
}

void HttpServer::answer(QTcpSocket* socket, const HttpRequest& request)
{
    // The handler runs at once; only the sending waits for delayMs. The QPointer lets a delayed or
    // timed send notice that the socket was deleted meanwhile.
    HttpReply reply = handler_(request);
    QPointer<QTcpSocket> guard(socket);
    auto send = [this, guard, reply]() {
        if (!guard)
            return;
        if (reply.drop) {
            guard->abort();
            return;
        }
        QByteArray body = reply.body;
        // Compression comes first, so Content-Length and chunk sizes count the compressed bytes.
        if (reply.gzipEncoded)
            body = gzipCompress(body);
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                         reasonPhrase(reply.status) + "\r\n";
        for (const auto& [n, v] : reply.headers)
            out += n + ": " + v + "\r\n";
        if (reply.gzipEncoded)
            out += "Content-Encoding: gzip\r\n";
        // Chunked replies always close the connection. A 2500-byte body goes out as chunks of 3e8,
        // 3e8 and 1f4 bytes (sizes in hex), then the zero-length chunk.
        if (reply.chunked) {
            out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
            const qsizetype piece = 1000;
            for (qsizetype at = 0; at < body.size(); at += piece) {
                const QByteArray chunk = body.mid(at, piece);
                out += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            }
            out += "0\r\n\r\n";
        } else {
            out += "Content-Length: " + QByteArray::number(body.size()) +
                   (reply.keepAlive ? "\r\nConnection: keep-alive\r\n\r\n"
                                    : "\r\nConnection: close\r\n\r\n") +
                   body;
        }
        // The whole formatted response is cut into 8 parts of the size rounded up: for 1001 bytes
        // each part is 126 bytes and the last is 119. Parts leave at 0, t, 2t and so on up to 7t
        // ms, and the eighth closes the connection, so keepAlive has no effect here.
        if (reply.trickleMs > 0) {
            // a slow but steady link: the answer arrives piece by piece
            const int pieces = 8;
            const qsizetype size = (out.size() + pieces - 1) / pieces;
            for (int i = 0; i < pieces; ++i) {
                QTimer::singleShot(reply.trickleMs * i, guard.data(),
                                   [guard, part = out.mid(i * size, size), last = i == pieces - 1] {
                                       if (!guard)
                                           return;
                                       guard->write(part);
                                       if (last)
                                           guard->disconnectFromHost();
                                   });
            }
            return;
        }
        guard->write(out);
        // Resetting the entry lets readFrom take the next request. The buffer or socket may
        // already hold it, and no new readyRead would announce bytes that arrived while the entry
        // was marked answered.
        if (reply.keepAlive && !reply.chunked) {
            // Ready for the next request on this connection.
            auto it = pending_.find(guard.data());
            if (it != pending_.end()) {
                it->request.reset();
                it->bodyLength = 0;
                it->answered = false;
                if (!it->buffer.isEmpty() || guard->bytesAvailable() > 0)
                    readFrom(guard.data());
            }
            return;
        }
        guard->disconnectFromHost();
    };
    // With a delay, the timer's context is the socket, so the send never runs once the socket
    // object is gone.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}
