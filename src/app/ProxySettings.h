#pragma once

#include <QString>

// The proxy the web-service client connects through. Only that client uses
// it; the file downloader always connects directly.
struct ProxySettings
{
    bool enabled = false;
    QString server;
    int port = 0;
    QString user;
    QString password;
};
