/*
 * Chooses the laboratory server for a call. ReadServerList turns the server-list INI into
 * candidate addresses. PickServer walks them through a callback, ProbeServer is the "/ack" check
 * that callback runs, and ResolveServer ties these together with the download of the list. Probes
 * share the web2 request builder, so each one clears it before adding its fields. Every download
 * and probe outcome, including refusal and TLS reasons, is gathered into one ServerChoice.
 */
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
    const int declared =
        WholeNumberOr(ini.value(QStringLiteral("INIT"), QStringLiteral("MAXADDR")), 3);
    ServerList list;
    // A downloaded list decides how many sections are read: a huge count
    // would keep the program reading (and probing) for ever.
    const int count = qMin(declared, MaxServerSections);
    // Example: MAXADDR=80 reads sections 1 to 50 and sets cappedFrom to 80, which ResolveServer
    // logs. A count of zero or below reads no section.
    if (declared > MaxServerSections)
        list.cappedFrom = declared;
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        const QString base = ini.value(section, key);
        // Overwritten for every section read, even one without a key, so it ends as the last
        // section's value. Each candidate takes the WEB.SERVICE of its own section at the moment
        // it is appended.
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

HttpResult ProbeServer(const WebService& ws, int position, const QString& address)
{
    // Drops fields left in the shared builder by an earlier request.
    ws.web2.clearRequest();
    ws.web2.addField(QStringLiteral("ID"),
                     ws.clock.now().toString(QStringLiteral("yyMMdd-HHmmss")));
    ws.web2.addField(QStringLiteral("DB"), QStringLiteral("VELTRAN"));
    // The log names the server of the previous call: the choice is not over.
    const QString lastServer = ws.addresses.ServerUrl;
    const HttpResult reply =
        ws.send(QStringLiteral("POST"), address + QStringLiteral("/ack"), lastServer);
    if (reply.ok) {
        ws.logExchange(QStringLiteral("Connection Avail"), address, lastServer);
        return reply;
    }
    const QString when = ws.clock.now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
    try {
        // Each failure at a position overwrites that position's DNS key.
        IniAccess(ws.exeDir + QStringLiteral("ERROR_DNS.INI"), QStringLiteral("ERROR_DNS"),
                  QStringLiteral("DNS%1").arg(position), int(IniOperation::WriteValue),
                  address + QStringLiteral(" TIME:") + when);
    } catch (const KestrovaError&) {
        // The record is for the site's support only; it never stops the choice.
    }
    ws.logExchange(QStringLiteral("Connection NOT Avail"),
                   reply.tlsError.isEmpty() ? address
                                            : address + QStringLiteral(" - TLS: ") + reply.tlsError,
                   lastServer);
    return reply;
}

HttpResult DownloadServerList(const WebService& ws, const QString& address)
{
    // An existing list spelt in other letter case is the same file.
    const QString file = resolveCaseInsensitive(ws.exeDir + ServerListFileName());
    return ws.fetch(address, file);
}

ServerChoice ResolveServer(const WebService& ws)
{
    ServerChoice choice;
    // Records the outcome and any refusal reason, and returns whether the list arrived.
    const auto download = [&ws, &choice] {
        const HttpResult reply = DownloadServerList(ws, ws.addresses.DnsUrl);
        choice.downloadOk = reply.ok;
        if (reply.refused && !reply.error.isEmpty())
            choice.refused << reply.error;
        return reply.ok;
    };
    // Collects the refusal and TLS reasons per candidate, so a NoServer result can report why no
    // server was reached.
    const auto probe = [&ws, &choice](int position, const QString& candidate) {
        const HttpResult reply = ProbeServer(ws, position, candidate);
        if (reply.refused && !reply.error.isEmpty())
            choice.refused << reply.error;
        if (!reply.tlsError.isEmpty())
            choice.tlsErrors << candidate + QStringLiteral(": ") + reply.tlsError;
        return reply.ok;
    };
    // Checked first, so without a login no file is fetched and no server is probed.
    if (!ws.hasLogin()) {
        choice.noLogin = true;
        return choice;
    }
    const QString file = ws.exeDir + ServerListFileName();
    const auto readList = [&ws, &choice, &file] {
        choice.list = ReadServerList(file);
        if (choice.list->cappedFrom > 0)
            ws.logExchange(QStringLiteral("SERVER LIST"),
                           QStringLiteral("MAXADDR=%1 is more than %2: only sections 1 to %2 "
                                          "are read")
                               .arg(choice.list->cappedFrom)
                               .arg(MaxServerSections),
                           ws.addresses.ServerUrl);
    };
    // With no list file and a failed download, list stays empty and serverUrl stays empty.
    if (!QFile::exists(resolveCaseInsensitive(file)) && !download())
        return choice;
    readList();
    choice.serverUrl = PickServer(choice.list->candidates, probe);
    // The list is downloaded a second time only when no candidate answered, so one choice can
    // download at most twice.
    if (choice.serverUrl.isEmpty() && download()) {
        readList();
        choice.serverUrl = PickServer(choice.list->candidates, probe);
    }
    return choice;
}
