#include "server/WebCalls.h"

#include "app/ServiceAddresses.h"
#include "app/SetupNotices.h"
#include "platform/core/Error.h"
#include "platform/net/Compression.h"
#include "server/WebService.h"

RemoteResult CallWebService(const WebService& ws, const WebCall& call)
{
    return SendToServer(ws, ResolveServer(ws), call);
}

RemoteResult SendToServer(const WebService& ws, const ServerChoice& server, const WebCall& call)
{
    RemoteResult r;
    r.server = server;
    if (server.noLogin) {
        r.failure = RemoteFailure::NoLogin;
        r.error = MissingServiceLoginNotice().content;
        return r;
    }
    if (server.serverUrl.isEmpty()) {
        // no server answered; an address refused on the way is the reason
        // the site can act on
        if (!server.refused.isEmpty()) {
            r.failure = RemoteFailure::Refused;
            r.error = server.refused.first();
        }
        return r; // NoServer
    }
    ws.web2.clearRequest();
    for (const FormField& f : call.fields)
        ws.web2.addField(f.name, f.value);
    ws.logExchange(call.logTitle, call.logText, server.serverUrl);
    const HttpResult reply = ws.send(call.method, server.serverUrl + call.path, server.serverUrl);
    r.status = reply.status;
    r.body = reply.body;
    r.error = reply.error;
    r.failure = reply.ok        ? RemoteFailure::None
                : reply.refused ? RemoteFailure::Refused
                                : RemoteFailure::Request;
    return r;
}

QList<FormField> LabSqlFields(const WebService& ws, const QString& sql)
{
    return {{QStringLiteral("SQL"), sql},
            {QStringLiteral("DB"), ws.addresses.LabDatabase},
            {QStringLiteral("ZIP"), QStringLiteral("ZIP")}};
}

RemoteResult SelectCall(const WebService& ws, const QString& sql)
{
    RemoteResult r =
        CallWebService(ws, {QStringLiteral("GET"), QStringLiteral("/SELECT"),
                            LabSqlFields(ws, sql.trimmed()), QStringLiteral("QUERY"), sql});
    if (!r.ok())
        return r; // the result table stays as it was
    if (r.body.isEmpty()) {
        r.failure = RemoteFailure::EmptyReply;
        r.error = QStringLiteral("The laboratory sent an empty reply.");
        r.table = MemTable();
        ws.logExchange(QStringLiteral("QUERY FAIL"), QString(), r.serverUrl());
        return r;
    }
    // a reply that is not gzip, is cut short or would unpack to more than
    // the limit fails like a broken connection
    Unpacked document = gzipDecompress(r.body);
    if (!document.bytes) {
        r.failure = RemoteFailure::NotGzip;
        r.error =
            QStringLiteral("The laboratory's reply cannot be unpacked: %1").arg(document.error);
        return r;
    }
    MemTable table;
    try {
        // the unpacked text is read in place and freed with the tree
        table.loadDocument(std::move(*document.bytes));
    } catch (const KestrovaError& e) {
        r.failure = RemoteFailure::BadDocument;
        r.error = e.text();
        table = MemTable();
    }
    table.close();
    r.table = std::move(table);
    return r;
}

RemoteResult ScriptCall(const WebService& ws, const QString& script)
{
    return CallWebService(ws, {QStringLiteral("POST"), QStringLiteral("/SCRIPT"),
                               LabSqlFields(ws, script), QStringLiteral("SCRIPT"), script});
}
