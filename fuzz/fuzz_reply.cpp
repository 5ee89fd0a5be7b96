// Replies of the laboratory's web service, whatever the bytes. Each input is
// served as the whole answer of an HTTP/1.1 server (status line, headers,
// a body plain or in chunks, with or without a gzip or deflate content
// encoding) to the web client; the body it keeps is then unpacked as a
// "/SELECT" reply (gzip) and as a packed text (Base64 of gzip), and so is
// the input itself. Any failure is fine when it comes with its reason; a
// crash, a hang, a leak or a body past the limit is not.
//
// The server is a local socket in this process. The client connects to it
// and, while it waits for the network, calls the wait hook; the hook takes
// the connection and writes the answer, then closes its sending side.
#include "platform/net/Compression.h"
#include "platform/net/CurlTransfer.h"

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Small enough that a few kilobytes of gzip reach it.
constexpr qsizetype kLimit = qsizetype(1) << 20;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_reply: %s\n", what);
    std::abort();
}

// Unpacks bytes both ways a reply is unpacked, and checks what came out.
void unpack(const QByteArray& bytes)
{
    const Unpacked plain = gzipDecompress(bytes, kLimit);
    if (plain.bytes) {
        if (plain.bytes->size() > kLimit)
            fail("gzip unpacked past the limit");
        if (gzipDecompress(gzipCompress(*plain.bytes, 1), kLimit).bytes != plain.bytes)
            fail("gzip round trip");
    } else if (plain.error.isEmpty()) {
        fail("gzip failed without a reason");
    }
    const std::optional<QString> text = DecodePayload(QString::fromLatin1(bytes), kLimit);
    if (text && DecodePayload(EncodePayload(*text), kLimit) != text)
        fail("packed text round trip");
}

// The server: a listening local socket, the answer to give and the
// connection it was given on.
struct Server
{
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/server");
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QByteArray answer;
    int connection = -1;

    Server()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        if (listener < 0 || size_t(name.size()) >= sizeof address.sun_path)
            fail("no local socket");
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 8) != 0)
            fail("the local socket does not listen");
    }

    // Takes a waiting connection, if any, and writes the answer to it; what
    // does not fit the socket's buffer is left out.
    void serve()
    {
        if (connection >= 0)
            return;
        connection = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0)
            return;
        qsizetype sent = 0;
        while (sent < answer.size()) {
            const ssize_t n = send(connection, answer.constData() + sent,
                                   size_t(answer.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        shutdown(connection, SHUT_WR);
    }

    // Closes the connection of the last answer and any that were not taken.
    void hangUp()
    {
        if (connection >= 0)
            close(connection);
        connection = -1;
        for (int left; (left = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            close(left);
    }
};

Server& server()
{
    static Server s;
    return s;
}

HttpSettings settings()
{
    HttpSettings s;
    s.timeoutMs = 5000;
    s.maxRedirects = 0; // a redirect would lead to another server
    s.maxReplyBytes = kLimit;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    unpack(input);

    static const HttpSettings clientSettings = settings();
    static const bool hooked = [] {
        HttpClient::setWaitHook([] { server().serve(); });
        return true;
    }();
    (void)hooked;
    Server& s = server();
    s.answer = input;
    CurlRequest request;
    request.method = QStringLiteral("GET");
    request.url = QStringLiteral("http://127.0.0.1/veltran/qrx80z.dll/SELECT");
    request.settings = &clientSettings;
    request.localSocket = s.path;
    const HttpResult reply = runCurlTransfer(request);
    s.hangUp();

    if (reply.body.size() > kLimit)
        fail("body past the limit");
    if (!reply.ok && reply.error.isEmpty())
        fail("a failure without a reason");
    if (reply.ok)
        unpack(reply.body);
    return 0;
}
