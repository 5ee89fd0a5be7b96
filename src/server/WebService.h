#pragma once

#include "platform/net/HttpClient.h"

#include <QString>

class Clock;
class TDM;
struct CommunicationLog;
struct ServiceAddresses;

// What an exchange with the laboratory's web service works with: the web
// client and the downloader, the service addresses, the communication log,
// the clock, the program folder (server-list file, ERROR_DNS.INI) and the
// account number the log names. WebServiceOf takes them from the context;
// a test may assemble one from parts of its own.
//
// Every exchange runs on the calling thread and returns when it is over.
// Nothing here shows a message or sets a context field: the calls return
// what happened (server/RemoteResult.h), and the operations of
// server/RemoteCalls.h show it and set the context's fields.
struct WebService
{
    HttpClient& web2;
    Downloader& download;
    const ServiceAddresses& addresses;
    CommunicationLog& log;
    const Clock& clock;
    QString exeDir;
    QString accountNo;

    // One entry of the communication log about the server named.
    void logExchange(const QString& title, const QString& text, const QString& serverUrl) const;

    // The web client's request (its fields as added) to the address. A
    // request the client refused to send (an address that is not https, a
    // redirect to another server) is logged as "REFUSED" with the reason.
    HttpResult send(const QString& method, const QString& address, const QString& serverUrl) const;
    // The downloader's fetch of a file, refusals logged the same way.
    HttpResult fetch(const QString& address, const QString& localFile) const;

    // Whether the web-service login (user and password of the deployment
    // settings) is there; without it no call is made.
    bool hasLogin() const;
};

WebService WebServiceOf(TDM& dm);

// The connectivity check: GET of the ack address without fields; true when
// it answered. Nothing is shown; only a refusal is logged. Without a
// web-service login nothing is sent and the check fails.
bool CheckConnection(const WebService& ws);
