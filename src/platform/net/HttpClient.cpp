/*
 * Decides whether an address may be called, then hands the request to runCurlTransfer.
 * HttpClient::send and Downloader::download first check the address (https with a host, then the
 * allowed hosts) and return a refused result without sending anything. Only after those checks
 * does a RunningCall mark the call in the shared counter that callInProgress reads. The wait hook
 * is one function shared by every client, and runWaitHook guards it against re-entry.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/CurlTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QUrl>

namespace {
std::function<void()>& waitHook()
{
    static std::function<void()> hook;
    return hook;
}

HttpResult refusedAddress(const QString& address)
{
    HttpResult result;
    result.refused = true;
    result.error =
        QStringLiteral("\"%1\" is not an https address: credentials and data are sent only over "
                       "https, so nothing was sent")
            .arg(address);
    return result;
}

HttpResult refusedHost(const QString& address)
{
    HttpResult result;
    result.refused = true;
    result.error =
        QStringLiteral("\"%1\" is not on a host that this site's DEPLOYMENT.INI allows: "
                       "credentials and data go only to the laboratory servers the site names, "
                       "so nothing was sent")
            .arg(address);
    return result;
}

// Why the address is not called; nothing when it is.
std::optional<HttpResult> refusal(const HttpSettings& settings, const QString& address)
{
    // The scheme is checked before the host, so an http address on an allowed host is reported as
    // not https.
    if (!IsHttpsAddress(address))
        return refusedAddress(address);
    if (!IsAllowedHost(settings, address))
        return refusedHost(address);
    return std::nullopt;
}

int callsRunning = 0;

// Counts a call while it runs.
struct RunningCall
{
    // Built only after the refusal checks, so a refused call is never counted. The destructor runs
    // on every return path, including a throw from the transfer.
    RunningCall() { ++callsRunning; }
    ~RunningCall() { --callsRunning; }
    RunningCall(const RunningCall&) = delete;
    RunningCall& operator=(const RunningCall&) = delete;
};
} // namespace

bool IsHttpsAddress(const QString& address)
{
    // StrictMode makes a malformed address invalid instead of repairing it, so it is refused.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    return url.isValid() &&
           url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

bool IsAllowedHost(const HttpSettings& settings, const QString& address)
{
    // With no list, every host passes; an empty list refuses every host, since the loop finds no
    // match.
    if (!settings.allowedHosts)
        return true;
    const QString host = QUrl(address.trimmed()).host();
    if (host.isEmpty())
        return false;
    for (const QString& allowed : *settings.allowedHosts)
        if (host.compare(allowed.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void HttpClient::setWaitHook(std::function<void()> hook)
{
    waitHook() = std::move(hook);
}

void HttpClient::runWaitHook()
{
    // A hook that ends up here again (a repaint that starts a call) must not
    // recurse.
    static bool inside = false;
    if (inside || !waitHook())
        return;
    // The rollback clears the flag again when the hook returns or throws.
    const QScopedValueRollback running(inside, true);
    waitHook()();
}

bool HttpClient::callInProgress()
{
    return callsRunning > 0;
}

HttpResult HttpClient::send(const QString& method, const QString& url)
{
    const bool carriesNothing =
        settings_.userName.isEmpty() && settings_.password.isEmpty() && fields_.isEmpty();
    // Plain http is taken only when the flag is on and nothing private travels, such as a help
    // page fetched with no user, password or fields. Adding one field sends the call through
    // refusal, and an http address is then refused.
    const bool plainAllowed = settings_.plainHttpAllowed && carriesNothing &&
                              QUrl(url.trimmed(), QUrl::StrictMode)
                                      .scheme()
                                      .compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
                              !QUrl(url.trimmed()).host().isEmpty();
    if (!plainAllowed) {
        if (std::optional<HttpResult> refused = refusal(settings_, url))
            return *refused;
    } else if (!IsAllowedHost(settings_, url)) {
        // The plain path still checks the allowed hosts.
        return refusedHost(url);
    }
    const RunningCall running;
    CurlRequest request;
    request.method = method;
    request.url = url;
    request.body = formBody(fields_);
    // The request points at this client's settings and proxy rather than holding copies of them.
    request.settings = &settings_;
    request.proxy = &proxy_;
    return runCurlTransfer(request);
}

HttpResult Downloader::download(const QString& url, const QString& localFile)
{
    if (std::optional<HttpResult> refused = refusal(settings_, url))
        return *refused;
    const RunningCall running;
    CurlRequest request;
    request.method = QStringLiteral("GET");
    request.url = url;
    request.settings = &settings_;
    // Unlike in send, request.proxy is left unset here.
    HttpResult result = runCurlTransfer(request);
    if (!result.ok)
        return result;
    // QSaveFile writes to a temporary file and replaces localFile only on commit, so a failed
    // write leaves the old file in place. The result keeps its status and body, but ok turns
    // false.
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.body) != result.body.size() ||
        !file.commit()) {
        result.ok = false;
        result.error = QStringLiteral("cannot write %1: %2").arg(localFile, file.errorString());
    }
    return result;
}
