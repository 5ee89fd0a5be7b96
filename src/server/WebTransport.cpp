/*
 * Chooses a laboratory server and carries each request to it. ResolveServer makes sure the
 * server-list file exists, downloading it when missing; LoadServerList reads its sections into
 * ServerList and the comma text UrlList; PickServer probes each entry in turn through ProbeServer.
 * Every request goes through SendWebRequest on the shared client dm.web2, whose fields the caller
 * clears and adds first. LogExchange appends to dm.DebugLog.
 */
#include "server/WebTransport.h"

#include "app/IniFile.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace {
HttpProxy webProxy(const TDM& dm)
{
    HttpProxy proxy;
    if (dm.WebProxy.enabled) {
        proxy.host = dm.WebProxy.server;
        // A port of 0 or below falls back to 8080; with the proxy disabled the HttpProxy stays
        // default-constructed.
        proxy.port = dm.WebProxy.port > 0 ? dm.WebProxy.port : 8080;
        proxy.user = dm.WebProxy.user;
        proxy.password = dm.WebProxy.password;
    }
    return proxy;
}

bool serverListExists(const TDM& dm)
{
    return QFile::exists(IniFile::resolveCaseInsensitive(dm.ExeDir + ServerListFileName()));
}

void writeDebugFile(const TDM& dm)
{
    // The whole of DebugLog is written each time and commit replaces the old file, so the file
    // holds every entry logged so far.
    QSaveFile f(dm.DebugFileName);
    if (!f.open(QIODevice::WriteOnly))
        return; // the log never stops an exchange
    QByteArray text;
    for (const QString& line : dm.DebugLog)
        text += line.toUtf8() + "\r\n";
    f.write(text);
    f.commit();
}
} // namespace

HttpResult SendWebRequest(TDM& dm, const QString& method, const QString& address)
{
    // The proxy is set on every send, so changed proxy settings apply from the next request.
    dm.web2.setProxy(webProxy(dm));
    return dm.web2.send(method, address);
}

bool CheckConnection(TDM& dm)
{
    dm.web2.clearRequest();
    dm.ResponseStream.clear();
    const HttpResult r = SendWebRequest(dm, QStringLiteral("GET"), dm.AckUrl);
    if (r.ok)
        dm.WorkLines = QString::fromUtf8(r.body).split(QLatin1Char('\n'));
    dm.ResponseStream.clear();
    return r.ok;
}

bool ProbeServer(TDM& dm, int position, const QString& address)
{
    dm.web2.clearRequest();
    dm.ResponseStream.clear();
    const QDateTime now = dm.clock().now();
    dm.web2.addField(QStringLiteral("ID"), now.toString(QStringLiteral("yyMMdd-HHmmss")));
    dm.web2.addField(QStringLiteral("DB"), QStringLiteral("VELTRAN"));
    const HttpResult r =
        SendWebRequest(dm, QStringLiteral("POST"), address + QStringLiteral("/ack"));
    if (r.ok) {
        LogExchange(dm, QStringLiteral("Connection Avail"), address);
        return true;
    }
    // The time is read after the failed send; for position 2 the key is DNS2 and the value is the
    // address, " TIME:" and that time.
    const QString when = dm.clock().now().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
    try {
        dm.IniWrite(QStringLiteral("ERROR_DNS"), QStringLiteral("ERROR_DNS"),
                    QStringLiteral("DNS%1").arg(position),
                    address + QStringLiteral(" TIME:") + when);
    } catch (const KestrovaError&) {
        // The record is for the site's support only; it never stops the choice.
    }
    LogExchange(dm, QStringLiteral("Connection NOT Avail"), address);
    return false;
}

void LoadServerList(TDM& dm, const QString& key)
{
    const QString file = QStringLiteral("SERVERS_DNS_EMP");
    bool ok = false;
    int count =
        dm.IniRead(file, QStringLiteral("INIT"), QStringLiteral("MAXADDR")).trimmed().toInt(&ok);
    // A MAXADDR that is missing or not a whole number counts as 3 sections; 0 or less reads none
    // and leaves the list empty.
    if (!ok)
        count = 3;
    dm.ServerList.clear();
    for (int i = 1; i <= count; ++i) {
        const QString section = QString::number(i);
        const QString base = dm.IniRead(file, section, key);
        // Read for every section, so afterwards ServicePath holds the last section's value even
        // when that section had no address.
        dm.ServicePath = dm.IniRead(file, section, QStringLiteral("WEB.SERVICE"));
        if (!base.isEmpty())
            dm.ServerList.append(base + dm.ServicePath);
    }
    dm.UrlList = JoinCommaText(dm.ServerList);
}

QString PickServer(TDM& dm)
{
    // Blank entries still count, so in the text ",b" the entry b is probed as position 2 and a
    // failure is recorded under DNS2.
    dm.ServerList = SplitCommaText(dm.UrlList);
    int position = 0;
    for (const QString& entry : dm.ServerList) {
        ++position;
        if (entry.trimmed().isEmpty())
            continue;
        if (ProbeServer(dm, position, entry))
            return entry;
    }
    return {};
}

bool DownloadServerList(TDM& dm, const QString& address)
{
    dm.DownloadOk = true;
    // An existing list spelt in other letter case is the same file.
    const QString file = IniFile::resolveCaseInsensitive(dm.ExeDir + ServerListFileName());
    const HttpResult r = dm.download.download(address, file);
    if (!r.ok)
        dm.DownloadOk = false;
    return dm.DownloadOk;
}

QString ResolveServer(TDM& dm)
{
    if (!serverListExists(dm) && !DownloadServerList(dm, dm.DnsUrl))
        return {};
    LoadServerList(dm, QStringLiteral("BACK"));
    QString result = PickServer(dm);
    // When no listed server answers, the list is downloaded once more over the file and the choice
    // runs again.
    if (result.isEmpty() && DownloadServerList(dm, dm.DnsUrl)) {
        LoadServerList(dm, QStringLiteral("BACK"));
        result = PickServer(dm);
    }
    return result;
}

void LogExchange(TDM& dm, const QString& title, const QString& text)
{
    if (!dm.DebugLogEnabled)
        return;
    const QString when =
        QLocale().toString(dm.clock().now(), QStringLiteral("MMM/dd/yyyy hh:mm:ss ap"));
    dm.DebugLog << when + QStringLiteral(" - ") + title;
    dm.DebugLog << QStringLiteral("  sql : ") + text;
    dm.DebugLog << QStringLiteral("  url : ") + dm.ServerUrl;
    dm.DebugLog << QStringLiteral("  Acc : ") + dm.AccountNo;
    dm.DebugLog << QString(53, QLatin1Char('-'));
    writeDebugFile(dm);
}

QString JoinCommaText(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) ||
            item.contains(QLatin1Char('"'))) {
            QString quoted = item;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            out << item;
        }
    }
    return out.join(QLatin1Char(','));
}

QStringList SplitCommaText(const QString& text)
{
    QStringList out;
    // Other text gives one item more than it has commas outside quotes, so "a,,b" gives a, an
    // empty item and b.
    if (text.isEmpty())
        return out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}
