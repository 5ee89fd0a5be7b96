#pragma once

#include "platform/core/SettingValues.h"

#include <QString>

// The proxy of the web-service client: one type from the settings (the
// PROXY.* keys and the proxy panel) to the client that connects through it.
// Only the web-service client uses a proxy; the file downloader always
// connects directly.
struct ProxySettings
{
    static constexpr int DefaultPort = 8080;

    bool use = false;          // PROXY.USE: connect through the proxy
    QString server;            // PROXY.SERVER: the proxy's host
    int port = DefaultPort;    // PROXY.PORT
    QString user;              // PROXY.USER
    QString password;          // PROXY.PASS
    bool showPassword = false; // PROXY.SHOW: the panel shows the password in clear

    // Whether calls go through the proxy.
    bool isSet() const { return use && !server.trimmed().isEmpty(); }

    // A port as typed or stored: a text that is not a whole number is 8080.
    static int portFrom(const QString& text) { return WholeNumberOr(text, DefaultPort); }
};
