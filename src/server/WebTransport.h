#pragma once

#include "platform/net/HttpClient.h"

#include <QString>
#include <QStringList>

class TDM;

// The layer under every exchange with the laboratory's web service: server
// choice from the server-list file and a probe of each candidate, the
// connectivity check, the communication log and the probe-failure record.
// All run on the calling thread and return when the exchange is over.

// GET of the ack address without fields; true when it answered.
bool CheckConnection(TDM& dm);
// The first candidate of the server list that answers a probe, or empty.
QString ResolveServer(TDM& dm);
// One "/ack" call to a candidate; a failure is recorded in ERROR_DNS.INI
// under "DNS" + position. Both outcomes are logged.
bool ProbeServer(TDM& dm, int position, const QString& address);
// Fills ServerList and UrlList from the server-list file (key "BACK").
void LoadServerList(TDM& dm, const QString& key);
// Probes the candidates of UrlList in order; the first that answers.
QString PickServer(TDM& dm);
// Fetches the server-list file, directly (never through the proxy).
bool DownloadServerList(TDM& dm, const QString& address);
// Appends one five-line entry to DebugFile.txt when logging is on.
void LogExchange(TDM& dm, const QString& title, const QString& text);

// The request envelope: sends the fields of dm.web2 to the address with the
// method, through the proxy when one is set, and closes the connection.
HttpResult SendWebRequest(TDM& dm, const QString& method, const QString& address);

// The name of the server-list file in the program folder.
inline QString ServerListFileName()
{
    return QStringLiteral("servers_dns_emp.ini");
}

// UrlList's comma-separated form: an item holding blanks, commas or double
// quotes is enclosed in double quotes, inner quotes doubled.
QString JoinCommaText(const QStringList& items);
QStringList SplitCommaText(const QString& text);
