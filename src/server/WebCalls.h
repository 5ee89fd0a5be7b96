#pragma once

#include "platform/net/FormEncoding.h"
#include "server/RemoteResult.h"

#include <QList>
#include <QString>

struct WebService;

// The calls of the laboratory's web service, built on the request
// envelope: a fresh server choice, one entry in the communication log, the
// fields in the request body, the reply. They show nothing and set no
// context field; server/RemoteCalls.h does that for the windows.

// One call: method, path below the server address, form fields in order, and
// the log entry written before it is sent.
struct WebCall
{
    QString method; // "GET" or "POST"
    QString path;   // "/SELECT", "/SCRIPT", "/ORDER"
    QList<FormField> fields;
    QString logTitle; // "QUERY", "SCRIPT", "ORDER"
    QString logText;
};

// Chooses a server, then sends the call to it.
RemoteResult CallWebService(const WebService& ws, const WebCall& call);
// Sends the call to the server already chosen (a choice without a server
// fails with NoServer at once); for calls that prepare something once the
// server is known.
RemoteResult SendToServer(const WebService& ws, const ServerChoice& server, const WebCall& call);

// The fields every query and script carries: SQL, DB (the laboratory's
// database) and ZIP = "ZIP".
QList<FormField> LabSqlFields(const WebService& ws, const QString& sql);

// "/SELECT" (GET): runs the query on the laboratory's database. The query is
// sent trimmed and logged as given ("QUERY"); the gzip reply is unpacked
// and read as a dataset document into result.table. An empty reply is
// logged ("QUERY FAIL") and leaves an empty table.
RemoteResult SelectCall(const WebService& ws, const QString& sql);
// "/SCRIPT" (POST): runs the statements there, sent and logged ("SCRIPT")
// as given; the reply is not read.
RemoteResult ScriptCall(const WebService& ws, const QString& script);
