#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// One request as the simulator received it.
struct HttpRequest
{
    QString method;
    QString path;                                 // without the query string
    QString query;                                // after "?", undecoded
    QList<QPair<QByteArray, QByteArray>> headers; // in order, names as sent
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // first one, ignoring case
};

// What to send back, and how.
struct HttpReply
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;          // wait this long before answering
    bool drop = false;        // close the connection without any answer
    bool chunked = false;     // send the body in chunks
    bool gzipEncoded = false; // Content-Encoding: gzip over the body
    int trickleMs = 0;        // send the answer in eight pieces, this long apart
    // Keep the connection for the next request (an authentication round
    // goes on on the same connection); otherwise it is closed.
    bool keepAlive = false;
};

// A small HTTP/1.1 server over TLS (or plain TCP without a configuration)
// on Qt's event loop. It reads a body after any method, the GET included,
// since the laboratory's web service takes form fields in GET bodies. Each
// connection serves one request and is closed after the answer.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    explicit HttpServer(Handler handler, QObject* parent = nullptr);
    ~HttpServer() override;

    // A null configuration serves plain HTTP.
    bool listen(const QHostAddress& address, quint16 port,
                const std::optional<QSslConfiguration>& tls);
    quint16 port() const;
    QString errorString() const;
    // Certificate and key for connections accepted from now on.
    void setTlsConfiguration(const QSslConfiguration& tls);

private:
    void accept();
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const HttpRequest& request);

    Handler handler_;
    std::unique_ptr<QTcpServer> server_;
    struct Pending
    {
        QByteArray buffer;
        std::optional<HttpRequest> request; // headers read, waiting for the body
        qsizetype bodyLength = 0;
        bool answered = false;
    };
    QMap<QTcpSocket*, Pending> pending_;
};
