#include "server/RemoteCalls.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/net/Compression.h"
#include "server/WebTransport.h"

namespace {
void serverUnreachable(TDM& dm)
{
    dm.ShowNotice(QStringLiteral("Server unreachable"),
                  QStringLiteral("Check Internet Connection"));
}

void connectionFail(TDM& dm)
{
    dm.ShowNotice(QStringLiteral("Connection Fail"), QStringLiteral("Try later"));
}

void addCallFields(TDM& dm, const QString& sql)
{
    dm.web2.clearRequest();
    dm.web2.addField(QStringLiteral("SQL"), sql);
    dm.web2.addField(QStringLiteral("DB"), LabDatabaseSpec(dm));
    dm.web2.addField(QStringLiteral("ZIP"), QStringLiteral("ZIP"));
}
} // namespace

QString LabDatabaseSpec(const TDM& dm)
{
    return dm.deployment().labDatabase;
}

void RemoteSelect(TDM& dm, const QString& sql)
{
    dm.LastRequestOk = false;
    dm.ServerUrl = ResolveServer(dm);
    if (dm.ServerUrl.isEmpty()) {
        serverUnreachable(dm);
        return;
    }
    addCallFields(dm, sql.trimmed());
    LogExchange(dm, QStringLiteral("QUERY"), sql);
    dm.ResponseStream.clear();
    dm.PackedResponse.clear();

    const HttpResult reply =
        SendWebRequest(dm, QStringLiteral("GET"), dm.ServerUrl + QStringLiteral("/SELECT"));
    if (!reply.ok) {
        connectionFail(dm); // vt keeps what it held
        return;
    }
    dm.PackedResponse = reply.body;
    dm.LastRequestOk = !dm.PackedResponse.isEmpty();
    if (dm.LastRequestOk) {
        // a reply that is not gzip, is cut short or would unpack to more
        // than the limit fails like a broken connection
        const Unpacked plain = gzipDecompress(dm.PackedResponse);
        if (!plain.bytes) {
            dm.LastRequestOk = false;
            connectionFail(dm); // vt keeps what it held
            return;
        }
        dm.ResponseStream = *plain.bytes;
    }

    dm.vt.close();
    dm.vt.clear();
    if (!dm.LastRequestOk) {
        LogExchange(dm, QStringLiteral("QUERY FAIL"), QString());
        return;
    }
    try {
        dm.vt.loadDocument(dm.ResponseStream);
        dm.vt.close();
    } catch (const KestrovaError&) {
        dm.vt.clear();
        dm.LastRequestOk = false;
        connectionFail(dm);
    }
}

void RemoteScript(TDM& dm, const QString& script)
{
    dm.LastRequestOk = false;
    dm.ServerUrl = ResolveServer(dm);
    if (dm.ServerUrl.isEmpty()) {
        serverUnreachable(dm);
        return;
    }
    LogExchange(dm, QStringLiteral("SCRIPT"), script);
    addCallFields(dm, script);
    dm.ResponseStream.clear();
    const HttpResult reply =
        SendWebRequest(dm, QStringLiteral("POST"), dm.ServerUrl + QStringLiteral("/SCRIPT"));
    if (reply.ok) {
        dm.ResponseStream = reply.body;
        dm.LastRequestOk = true;
    } else {
        connectionFail(dm);
    }
}
