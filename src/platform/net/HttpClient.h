#pragma once

#include "platform/net/Compression.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/ProxySettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Fixed settings of a web client, filled from the deployment settings.
struct HttpSettings
{
    QString userAgent = QStringLiteral("Mozilla/4.0 (compatible; Clever Internet Suite 6.2)");
    // Sent only when the server answers 401 with a challenge, in the scheme
    // the challenge names.
    QString userName;
    QString password;
    // For connecting, and for silence: a transfer that moves nothing for
    // this long (whole seconds) ends; a slow but steady one goes on.
    int timeoutMs = 30000;
    int maxRedirects = 15;
    // The most a reply body may hold once its chunks are joined and its
    // content encoding (gzip, deflate) is unpacked; a larger reply fails.
    qsizetype maxReplyBytes = MaxReplyBytes;
    // Extra authority (PEM file) trusted besides the system's, for a
    // laboratory that signs its own server certificates.
    QString caFile;
    // Plain http addresses too, for a client that carries nothing to guard:
    // honoured only while the settings hold no user name or password and the
    // request no fields (the help documents). Every other call stays https.
    bool plainHttpAllowed = false;
    // When set, the only hosts called (compared without regard to case);
    // an address on any other host is refused before anything is sent. The
    // web service's clients carry the hosts the site's deployment settings
    // allow, whatever a server list or a redirect names.
    std::optional<QStringList> allowedHosts;
};

// The outcome of one call.
struct HttpResult
{
    bool ok = false; // reached the server and the final status was below 400
    int status = 0;  // final HTTP status, 0 when none arrived
    QByteArray body; // decoded body (chunks joined, gzip/deflate unpacked)
    QString error;   // why it failed, for logs and messages
    // Nothing was sent, or the call was not repeated where a redirect led:
    // the address is not an https address, its host is not an allowed one,
    // or a redirect left the server's origin. The error says which.
    bool refused = false;
    QString contentType; // the reply's Content-Type header; empty when none came
    // Why the TLS layer would not talk to the server (its certificate has
    // expired, is for another host, or comes from an unknown authority), in
    // the library's words; empty when the handshake was not the problem.
    QString tlsError;
};

// Whether an address is one the clients send to: an https address with a host.
bool IsHttpsAddress(const QString& address);
// Whether the settings let the address's host be called: always when they
// name no allowed hosts.
bool IsAllowedHost(const HttpSettings& settings, const QString& address);

// The HTTPS client of the web service. One request object: fields are
// added in order and travel as an HTML form in the body on GET and POST
// alike. Each call opens its own connection and closes it when done.
// Server certificates are verified (TLS 1.2 or newer); no client
// certificate is ever offered. Only https addresses on allowed hosts are
// called, and a redirect is followed only within the server's origin,
// keeping the method and the body; anything else is refused without
// sending.
class HttpClient
{
public:
    HttpClient() = default;

    void setSettings(const HttpSettings& settings) { settings_ = settings; }
    const HttpSettings& settings() const { return settings_; }
    HttpSettings& settings() { return settings_; }

    // Calls go through the proxy when it is set (ProxySettings::isSet).
    void setProxy(const ProxySettings& proxy) { proxy_ = proxy; }
    const ProxySettings& proxy() const { return proxy_; }

    // Removes every field; headers return to their defaults.
    void clearRequest() { fields_.clear(); }
    void addField(const QString& name, const QString& value) { fields_.append({name, value}); }
    const QList<FormField>& fields() const { return fields_; }

    HttpResult get(const QString& url) { return send(QStringLiteral("GET"), url); }
    HttpResult post(const QString& url) { return send(QStringLiteral("POST"), url); }
    HttpResult send(const QString& method, const QString& url);

    // Called repeatedly (about every 50 ms) while any call waits for the
    // network, so that windows can repaint; it must not start another call.
    static void setWaitHook(std::function<void()> hook);
    static void runWaitHook();
    // True while a call or a download of any client runs on this thread:
    // work started from a timer that fires inside the wait hook must wait
    // until the call is over.
    static bool callInProgress();

private:
    HttpSettings settings_;
    ProxySettings proxy_;
    QList<FormField> fields_;
};

// Fetches one file to disk, directly (never through the proxy), from an
// https address on an allowed host only. The file is replaced only when the whole body arrived
// with a status below 400.
class Downloader
{
public:
    void setSettings(const HttpSettings& settings) { settings_ = settings; }
    HttpSettings& settings() { return settings_; }
    HttpResult download(const QString& url, const QString& localFile);

private:
    HttpSettings settings_;
};
