#pragma once

#include "HttpServer.h"

#include <QJsonArray>
#include <QList>
#include <QString>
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
// test controls under "/_labsim/". Service calls need the configured user
// and password, asked for with a Basic challenge.
class LabService
{
public:
    struct Options
    {
        QString user;
        QString password;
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
    HttpReply select(const HttpRequest& request, const std::optional<Fault>& fault);
    HttpReply script(const HttpRequest& request);
    HttpReply order(const HttpRequest& request, const std::optional<Fault>& fault);
    std::optional<Fault> takeFault(const HttpRequest& request);
    void record(const HttpRequest& request, bool authorized);
    bool authorized(const HttpRequest& request) const;
    QString checkDatabaseField(const HttpRequest& request) const;

    Options options_;
    Database* database_;
    QList<Fault> faults_;
    QJsonArray log_;
};
