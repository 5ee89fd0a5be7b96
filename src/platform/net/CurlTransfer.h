#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

// One libcurl transfer on its own easy handle, run to its end while the
// wait hook is called. Shared by the web client and the downloader.
struct CurlRequest
{
    QString method; // "GET" or "POST"
    QString url;
    QByteArray body; // form body; empty: none
    const HttpSettings* settings = nullptr;
    const ProxySettings* proxy = nullptr; // null or unset: direct
    // A local (Unix domain) socket that stands for the address's server;
    // empty: connect as usual. The reply reader's fuzz target serves its
    // replies this way.
    QString localSocket;
};

// Redirects within the address's origin are followed with the same method
// and body, at most settings->maxRedirects of them; a redirect to another
// origin is refused (HttpResult::refused).
HttpResult runCurlTransfer(const CurlRequest& request);

// Whether two addresses share their origin: the same scheme, host and port
// (443 for https and 80 for http when none is written).
bool SameOrigin(const QString& a, const QString& b);

// The silence after which a transfer gives up: the time-out in whole
// seconds, at least one.
int silenceSeconds(int timeoutMs);
