#pragma once

#include "HttpServer.h"
#include "ServiceLogins.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class Database;

// A switch that changes how the simulator answers requests whose path
// contains `path`, for the tests: it applies `times` times (-1: until the
// switches are reset).
struct Fault
{
    QString path;
    QString sql;                           // when set: only requests whose field SQL contains it
    int status = 0;                        // answer with this status instead
    int delayMs = 0;                       // wait before answering (past the client's time-out)
    bool drop = false;                     // close the connection without an answer
    bool empty = false;                    // 200 with an empty body
    bool notGzip = false;                  // a /SELECT body that is not gzip
    bool badDocument = false;              // a /SELECT body that unpacks to an unreadable document
    int bombMegabytes = 0;                 // a /SELECT body that unpacks to this many MB of zeros
    bool chunked = false;                  // send the body in chunks
    bool gzipEncoded = false;              // Content-Encoding: gzip over the body
    QString location;                      // answer 302 to this address
    int trickleMs = 0;                     // send the answer in pieces, this long apart
    std::optional<QString> confirmationId; // "/ORDER": store this id ("null": a row without
                                           // one, "none": no row at all)
    QString confirmationText;              // "/SELECT": CONFIRMATION_ID answered as this text
    int times = -1;
};

// The laboratory's web service: the ack address and "/ack", "/SELECT",
// "/SCRIPT", "/ORDER" under any service path, the server-list file, and the
// test controls under "/_labsim/". Service calls need one of the logins,
// asked for with a Basic challenge, and run as the login's account: its
// SQL on a database connection of the account's own database user (which
// sees only the account's rows and may change only the insurance fields of
// its patients), "/SELECT" only queries, "/SCRIPT" only the corrections
// upload (UPDATE PATFILE statements), "/ORDER" only for the account
// itself. A staff login is the laboratory itself: no such limits.
class LabService
{
public:
    struct Options
    {
        ServiceLogins logins;
        QString databaseAlias = QStringLiteral("VELTRAN");
        QString serverList; // text of servers_dns_emp.ini
    };

    LabService(Options options, Database* database);

    HttpReply handle(const HttpRequest& request);
    void setServerList(const QString& text) { options_.serverList = text; }
    // Names the help documents at the simulator's running address in the
    // configuration text HELP.URL of section WEB.
    void publishHelp(const QString& baseUrl);

private:
    HttpReply control(const HttpRequest& request);
    HttpReply ack(const HttpRequest& request);
    HttpReply select(const HttpRequest& request, const std::optional<Fault>& fault,
                     const ServiceLogins::Login& login);
    HttpReply script(const HttpRequest& request, const ServiceLogins::Login& login);
    HttpReply order(const HttpRequest& request, const std::optional<Fault>& fault,
                    const ServiceLogins::Login& login);
    std::optional<Fault> takeFault(const HttpRequest& request);
    void record(const HttpRequest& request, bool authorized);
    QString checkDatabaseField(const HttpRequest& request) const;
    // The connection the login's SQL runs on: the laboratory's own for
    // staff, else one as the account's database user.
    Database& databaseFor(const ServiceLogins::Login& login);

    Options options_;
    Database* database_;
    std::map<qint64, std::unique_ptr<Database>> accountDatabases_;
    QList<Fault> faults_;
    QJsonArray log_;
};
