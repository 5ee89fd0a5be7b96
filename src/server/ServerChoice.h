#pragma once

#include "platform/net/HttpClient.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct WebService;

// The choice of a laboratory server before every call: the server-list file
// servers_dns_emp.ini of the program folder (fetched from the address
// WEB.DNS when it is missing or none of its servers answers) and a probe of
// each candidate in turn.

inline QString ServerListFileName()
{
    return QStringLiteral("servers_dns_emp.ini");
}

// The most server sections a list is read for, whatever its MAXADDR says.
constexpr int MaxServerSections = 50;

// The candidates of a server-list file.
struct ServerList
{
    QStringList candidates; // BACK + WEB.SERVICE of each section with a BACK, in order
    QString servicePath;    // WEB.SERVICE of the last section read
    int cappedFrom = 0;     // a MAXADDR above MaxServerSections; 0 when not capped
};

// Reads sections 1 to MAXADDR of section INIT (3 when missing or not a whole
// number, MaxServerSections at most); a section whose key (BACK) is empty
// adds no candidate. A missing or unreadable file gives no candidates. The
// file name matches without regard to case.
ServerList ReadServerList(const QString& path, const QString& key = QStringLiteral("BACK"));

// Walks the candidates in order with a position that counts every entry
// from 1; blank entries are skipped. Returns the first candidate for which
// answers(position, candidate) is true, at once; empty when none does.
QString PickServer(const QStringList& candidates,
                   const std::function<bool(int position, const QString& candidate)>& answers);

// One "/ack" call to a candidate (fields ID, the time as yymmdd-hhmmss, and
// DB=VELTRAN). Both outcomes are logged; a failure is also recorded in
// ERROR_DNS.INI under "DNS" + position with the address and the time. A
// candidate that is not an https address is not called (refused, and the
// error says why). When the TLS layer refused the candidate (its
// certificate), its reason (tlsError) follows the address in the log entry.
// The result's ok is the flag: the candidate answered.
HttpResult ProbeServer(const WebService& ws, int position, const QString& address);

// Fetches the server-list file into the program folder, directly (never
// through the proxy); ok when it arrived. An address that is not https is
// not called (refused, and the error says why).
HttpResult DownloadServerList(const WebService& ws, const QString& address);

// What a server choice found. The context shows its ServerUrl once the call
// is over.
struct ServerChoice
{
    QString serverUrl;              // the first candidate that answered; empty: none
    std::optional<ServerList> list; // the list read last
    std::optional<bool> downloadOk; // the outcome of the last download
    // Why addresses were not called (not https, a redirect elsewhere), in
    // the order met; empty when every address was called.
    QStringList refused;
    // Why the TLS layer refused candidates ("ADDRESS: reason"), in the
    // order met; empty when no handshake failed.
    QStringList tlsErrors;
    // No web-service login: nothing was downloaded or probed.
    bool noLogin = false;
};

// The server list of the program folder (downloaded first when missing),
// probed in order; when none answers, the list is downloaded once more and
// probed again. No list and a failed download: no server, nothing probed.
// A list whose MAXADDR was capped is logged ("SERVER LIST"). Without a
// web-service login nothing is fetched or probed.
ServerChoice ResolveServer(const WebService& ws);
