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

HttpResult runCurlTransfer(const CurlRequest& request);
