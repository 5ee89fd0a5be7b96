#pragma once

#include "platform/data/MemTable.h"
#include "server/ServerChoice.h"

#include <QByteArray>
#include <QString>
#include <optional>

// How a call of the web service ended.
enum class RemoteFailure
{
    None,        // the server answered (status below 400) and the reply was usable
    NoServer,    // no laboratory server answered a probe
    Request,     // the call failed: network, time-out, TLS, status 400 or above
    EmptyReply,  // "/SELECT" answered with an empty body
    NotGzip,     // the reply could not be decompressed
    BadDocument, // the decompressed reply is not a readable dataset document
    Refused,     // nothing was sent: an address that is not https, or a redirect
                 // to another server (error says which)
    NoLogin,     // nothing was sent: the deployment settings hold no web-service login
};

// The outcome of one call of the web service, returned by every remote
// operation. The context's ServerUrl, which windows show, is set from it
// when the call is over.
struct RemoteResult
{
    RemoteFailure failure = RemoteFailure::NoServer;
    ServerChoice server; // the server chosen for the call and how
    int status = 0;      // the final HTTP status; 0 when none arrived
    QByteArray body;     // the reply as it arrived
    QString error;       // why the call failed, for logs and messages
    // "/SELECT": the result set once the reply replaced it (rows and
    // columns of the reply, or nothing at all for an empty or unreadable
    // reply); nothing when the call failed before that.
    std::optional<MemTable> table;

    bool ok() const { return failure == RemoteFailure::None; }
    const QString& serverUrl() const { return server.serverUrl; }
};
