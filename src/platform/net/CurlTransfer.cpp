#include "platform/net/CurlTransfer.h"

#include <QFile>
#include <QUrl>
#include <curl/curl.h>
#include <memory>

namespace {
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void ensureCurl()
{
    static CurlGlobal global;
}

// The reply body as it arrives, decoded, up to its limit.
struct BodySink
{
    QByteArray* body;
    qsizetype limit;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<BodySink*>(target);
    const size_t n = size * count;
    if (n > size_t(sink->limit - sink->body->size())) {
        sink->tooLarge = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void addHeader(Slist& list, const char* header)
{
    list.reset(curl_slist_append(list.release(), header));
}

// What one request of a transfer ended with.
struct Hop
{
    CURLcode code = CURLE_OK;
    long status = 0;
    QString redirect; // the Location of a 3xx answer, made absolute; empty: none
    bool tooLarge = false;
    QString curlError;
    QString contentType; // the answer's Content-Type header; empty when none came
    bool tls = false;    // the TLS handshake or the server's certificate failed
};

bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return true;
    default:
        return false;
    }
}

// One request on its own easy handle, run to its end while the wait hook is
// called. Redirects are not followed here: the caller decides.
Hop runHop(const CurlRequest& request, const QString& address, QByteArray& body)
{
    Hop hop;
    const HttpSettings& s = *request.settings;
    CURL* easy = curl_easy_init();
    if (!easy) {
        hop.code = CURLE_FAILED_INIT;
        hop.curlError = QStringLiteral("the network library could not start a request");
        return hop;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = address.toUtf8();
    const QByteArray agent = s.userAgent.toUtf8();
    const QByteArray user = s.userName.toUtf8();
    const QByteArray password = s.password.toUtf8();
    const QByteArray caFile = s.caFile.toUtf8();
    const bool viaProxy = request.proxy && request.proxy->isSet();

    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The time-out covers connecting (the TLS handshake included) and
    // silence: a transfer ends when less than one byte a second moved for
    // that long. A large reply or upload on a slow but steady link has as
    // long as it needs.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(s.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(silenceSeconds(s.timeoutMs)));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Every call has a connection of its own, closed when the call ends.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    // The listed encodings are asked for and decoded before the body is kept;
    // chunked bodies are always joined.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    BodySink sink{&body, s.maxReplyBytes};
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    const QByteArray localSocket = QFile::encodeName(request.localSocket);
    if (!localSocket.isEmpty())
        curl_easy_setopt(easy, CURLOPT_UNIX_SOCKET_PATH, localSocket.constData());

    // TLS: verify the server and its name, TLS 1.2 or newer.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!caFile.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.constData());

    // Credentials go only in answer to a challenge: with more than one
    // scheme allowed, the first request is sent without them.
    if (!user.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    }

    Slist headers;
    addHeader(headers, "Accept: */*");
    Slist proxyHeaders;
    const QByteArray proxyHost = viaProxy ? request.proxy->server.trimmed().toUtf8() : QByteArray();
    const QByteArray proxyUser = viaProxy ? request.proxy->user.toUtf8() : QByteArray();
    const QByteArray proxyPassword = viaProxy ? request.proxy->password.toUtf8() : QByteArray();
    if (viaProxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(request.proxy->port));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
        }
        addHeader(proxyHeaders, "Proxy-Connection: Keep-Alive");
        curl_easy_setopt(easy, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
        curl_easy_setopt(easy, CURLOPT_PROXYHEADER, proxyHeaders.get());
    } else {
        // No proxy from the environment either: only the settings decide.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    addHeader(headers, "Connection: Keep-Alive");
    if (!request.body.isEmpty()) {
        addHeader(headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        // A GET keeps its method and carries the fields in the body.
        if (request.method != QStringLiteral("POST"))
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "GET");
        // No "Expect: 100-continue" round trip before the body.
        addHeader(headers, "Expect:");
    } else if (request.method == QStringLiteral("POST")) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    // The transfer runs in a multi handle so that the wait hook can be
    // called while the network is silent: before each wait for the
    // network, which ends after at most 50 ms.
    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy);
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running) {
            HttpClient::runWaitHook();
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE)
            hop.code = msg->data.result;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    char* location = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        hop.redirect = QString::fromUtf8(location);
    hop.tooLarge = sink.tooLarge;
    const char* contentType = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        hop.contentType = QString::fromLatin1(contentType).trimmed();
    // the silence limit's own text is "Operation too slow...": in plain words
    if (hop.code == CURLE_OPERATION_TIMEDOUT &&
        QByteArray(errorBuffer).startsWith("Operation too slow"))
        hop.curlError =
            QStringLiteral("timed out: nothing arrived for %1 s").arg(silenceSeconds(s.timeoutMs));
    else if (hop.code != CURLE_OK)
        hop.curlError =
            QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(hop.code));
    hop.tls = isTlsFailure(hop.code);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return hop;
}
} // namespace

int silenceSeconds(int timeoutMs)
{
    return qMax(1, (timeoutMs + 999) / 1000);
}

bool SameOrigin(const QString& a, const QString& b)
{
    const QUrl x(a);
    const QUrl y(b);
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
    };
    return x.isValid() && y.isValid() && !x.host().isEmpty() &&
           x.scheme().compare(y.scheme(), Qt::CaseInsensitive) == 0 &&
           x.host().compare(y.host(), Qt::CaseInsensitive) == 0 && port(x) == port(y);
}

HttpResult runCurlTransfer(const CurlRequest& request)
{
    ensureCurl();
    HttpResult result;
    const HttpSettings& s = *request.settings;
    // Redirects are followed by hand: within the server's own origin (the
    // same scheme, host and port) the request is repeated with its method
    // and body; a redirect anywhere else is refused, so neither the
    // credentials nor the data follow it.
    QString address = request.url;
    for (int redirects = 0;; ++redirects) {
        result.body.clear();
        const Hop hop = runHop(request, address, result.body);
        result.status = int(hop.status);
        result.contentType = hop.contentType;
        if (hop.tooLarge) {
            result.body.clear();
            result.error =
                QStringLiteral("the reply is larger than %1").arg(sizeText(s.maxReplyBytes));
            return result;
        }
        if (hop.code != CURLE_OK) {
            result.error = hop.curlError;
            if (hop.tls)
                result.tlsError = hop.curlError;
            return result;
        }
        if (hop.status >= 300 && hop.status < 400 && !hop.redirect.isEmpty()) {
            result.body.clear();
            if (!SameOrigin(address, hop.redirect) || !IsAllowedHost(s, hop.redirect)) {
                result.refused = true;
                result.error = QStringLiteral("the server at %1 redirected the call to %2, which "
                                              "is another server: the call was not repeated there")
                                   .arg(address, hop.redirect);
                return result;
            }
            if (redirects >= s.maxRedirects) {
                result.error = QStringLiteral("more than %1 redirects, the last to %2")
                                   .arg(s.maxRedirects)
                                   .arg(hop.redirect);
                return result;
            }
            address = hop.redirect;
            continue;
        }
        if (hop.status >= 400)
            result.error = QStringLiteral("HTTP status %1").arg(hop.status);
        else if (hop.status == 0)
            result.error = QStringLiteral("no reply");
        else
            result.ok = true;
        return result;
    }
}
