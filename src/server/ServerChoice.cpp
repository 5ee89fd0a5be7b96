#include "server/ServerChoice.h"

#include "app/IniFile.h"
#include "app/ServiceAddresses.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/SettingValues.h"
#include "server/WebService.h"

#include <QFile>

ServerList ReadServerList(const QString& path, const QString& key)
{
    const IniFile ini(path);
    const int count =
        WholeNumberOr(ini.value(QStringLiteral("INIT"), QStringLiteral("MAXADDR")), 3);
    ServerList list;
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        const QString base = ini.value(section, key);
        list.servicePath = ini.value(section, QStringLiteral("WEB.SERVICE"));
        if (!base.isEmpty())
            list.candidates.append(base + list.servicePath);
    }
    return list;
}

QString PickServer(const QStringList& candidates,
                   const std::function<bool(int position, const QString& candidate)>& answers)
{
    int position = 0;
    for (const QString& candidate : candidates) {
        ++position;
        if (candidate.trimmed().isEmpty())
            continue;
        if (answers(position, candidate))
            return candidate;
    }
    return {};
}

bool ProbeServer(const WebService& ws, int position, const QString& address)
{
    ws.web2.clearRequest();
    ws.web2.addField(QStringLiteral("ID"),
                     ws.clock.now().toString(QStringLiteral("yyMMdd-HHmmss")));
    ws.web2.addField(QStringLiteral("DB"), QStringLiteral("VELTRAN"));
    // The log names the server of the previous call: the choice is not over.
    const QString lastServer = ws.addresses.ServerUrl;
    if (ws.web2.post(address + QStringLiteral("/ack")).ok) {
        ws.logExchange(QStringLiteral("Connection Avail"), address, lastServer);
        return true;
    }
    const QString when = ws.clock.now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
    try {
        IniAccess(ws.exeDir + QStringLiteral("ERROR_DNS.INI"), QStringLiteral("ERROR_DNS"),
                  QStringLiteral("DNS%1").arg(position), int(IniOperation::WriteValue),
                  address + QStringLiteral(" TIME:") + when);
    } catch (const KestrovaError&) {
        // The record is for the site's support only; it never stops the choice.
    }
    ws.logExchange(QStringLiteral("Connection NOT Avail"), address, lastServer);
    return false;
}

bool DownloadServerList(const WebService& ws, const QString& address)
{
    // An existing list spelt in other letter case is the same file.
    const QString file = resolveCaseInsensitive(ws.exeDir + ServerListFileName());
    return ws.download.download(address, file).ok;
}

ServerChoice ResolveServer(const WebService& ws)
{
    ServerChoice choice;
    const QString file = ws.exeDir + ServerListFileName();
    if (!QFile::exists(resolveCaseInsensitive(file))) {
        choice.downloadOk = DownloadServerList(ws, ws.addresses.DnsUrl);
        if (!*choice.downloadOk)
            return choice;
    }
    const auto probe = [&ws](int position, const QString& candidate) {
        return ProbeServer(ws, position, candidate);
    };
    choice.list = ReadServerList(file);
    choice.serverUrl = PickServer(choice.list->candidates, probe);
    if (choice.serverUrl.isEmpty()) {
        choice.downloadOk = DownloadServerList(ws, ws.addresses.DnsUrl);
        if (*choice.downloadOk) {
            choice.list = ReadServerList(file);
            choice.serverUrl = PickServer(choice.list->candidates, probe);
        }
    }
    return choice;
}
