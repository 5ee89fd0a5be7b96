/*
 * Exercises RemoteSelect and RemoteScript against the simulator with the debug log read back. A
 * query is sent trimmed as a GET with SQL, DB and ZIP fields but logged as given. Its table
 * arrives closed and is opened, filtered and read with nulls kept, and an empty result keeps its
 * columns. A table of failures covers an unreachable server, HTTP 500, time-out, dropped
 * connection, empty body, a reply that is not zipped or is oversized, and an unreadable document.
 * For each, it checks the RemoteFailure, status, table presence, notice and QUERY FAIL log line.
 * Scripts are posted untrimmed, and a refused one gives no table.
 */
#include "server/RemoteCalls.h"

#include "TransportFixture.h"
#include "server/WebCalls.h"

#include <QJsonObject>

class RemoteCalls : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        writeServerList({sim.baseUrl()});
        // The "log" option is passed so that every test here can search debugLines() for the
        // call's lines.
        start({QStringLiteral("log")});
    }
};

TEST_F(RemoteCalls, QueryIsSentTrimmedAndLoggedAsGiven)
{
    // The surrounding spaces show both sides of the rule: the SQL field sent lacks them, while the
    // log line below keeps them.
    const RemoteResult result = RemoteSelect(
        *dm, QStringLiteral("  SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS ORDER BY DEPTID2  "));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.serverUrl(), sim.serviceUrl());
    ASSERT_TRUE(result.table.has_value());
    EXPECT_EQ(result.table->rowCount(), 13);
    EXPECT_TRUE(prompts.shown().isEmpty());
    // the context's field for the windows, set once the call was over
    EXPECT_EQ(dm->addresses.ServerUrl, sim.serviceUrl());

    const QJsonObject sent = selectRequests().last().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(requestField(sent, QStringLiteral("SQL")),
              QStringLiteral("SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS ORDER BY DEPTID2"));
    EXPECT_EQ(requestField(sent, QStringLiteral("DB")), QStringLiteral("127.0.0.1:VELTRAN"));
    EXPECT_EQ(requestField(sent, QStringLiteral("ZIP")), QStringLiteral("ZIP"));
    EXPECT_TRUE(debugLines().contains(QStringLiteral(
        "  sql :   SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS ORDER BY DEPTID2  ")));

    // The copied result starts closed, and open() places it on the first row in DEPTID2 order.
    // Field lookups ignore case, as 'deptid2' and 'Pvt_Code' show.
    MemTable vt = *result.table;
    EXPECT_FALSE(vt.isOpen());
    vt.open();
    EXPECT_EQ(vt.recordCount(), 13);
    EXPECT_EQ(vt.asText(QStringLiteral("deptid2")), QStringLiteral("ADMN"));
    // A null value arrives as an invalid QVariant rather than as empty text, although asText still
    // gives an empty string for it.
    EXPECT_FALSE(vt.fieldValue(QStringLiteral("Pvt_Code")).isValid()) << "a null arrives as null";
    EXPECT_EQ(vt.asText(QStringLiteral("PVT_CODE")), QString());
    // The filter takes a SQL-like pattern and narrows recordCount from 13 to 1, moving the current
    // row to the match.
    vt.setFilter(QStringLiteral("deptname like '%chem%'"));
    EXPECT_EQ(vt.recordCount(), 1);
    EXPECT_EQ(vt.asText(QStringLiteral("PVT_CODE")), QStringLiteral("CH"));
}

TEST_F(RemoteCalls, ZeroRowsKeepTheColumns)
{
    // No order matches, but fieldCount stays 1, so a caller can still address CONFIRMATION_ID on
    // an empty result.
    const RemoteResult result =
        RemoteSelect(*dm, QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where "
                                         "account=1234 and ORDER_ID='NONE'"));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.table->fieldCount(), 1);
    EXPECT_EQ(result.table->rowCount(), 0);
}

TEST_F(RemoteCalls, EachFailureLeavesItsState)
{
    // Unchanged means the result has no table at all. NoColumns means a table is present but has
    // no fields and no rows.
    enum class Vt
    {
        Unchanged,
        NoColumns
    };
    const struct
    {
        const char* name;
        QList<FormField> fault; // on /SELECT; empty with dead: no server
        // No fault is used here. The server list file is removed and DnsUrl points at a dead
        // server, so no server can be resolved.
        bool noServer;
        const char* notice; // nullptr: nothing shown
        Vt vt;
        // Only the empty-body case writes " - QUERY FAIL" to the log. It is also the only case
        // that shows no notice.
        bool logsQueryFail;
        RemoteFailure failure;
        int status; // -1: whatever arrived before the connection failed
    } cases[] = {
        {"no server",
         {},
         true,
         "Server unreachable",
         Vt::Unchanged,
         false,
         RemoteFailure::NoServer,
         0},
        {"status 500",
         {{QStringLiteral("status"), QStringLiteral("500")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false,
         RemoteFailure::Request,
         500},
        {"time-out",
         {{QStringLiteral("delay_ms"), QStringLiteral("4000")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false,
         RemoteFailure::Request,
         -1},
        {"dropped",
         {{QStringLiteral("drop"), QStringLiteral("1")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false,
         RemoteFailure::Request,
         -1},
        {"empty body",
         {{QStringLiteral("empty"), QStringLiteral("1")}},
         false,
         nullptr,
         Vt::NoColumns,
         true,
         RemoteFailure::EmptyReply,
         200},
        {"not gzip",
         {{QStringLiteral("not_gzip"), QStringLiteral("1")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false,
         RemoteFailure::NotGzip,
         200},
        {"decompression bomb",
         {{QStringLiteral("bomb_mb"), QStringLiteral("80")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false,
         RemoteFailure::NotGzip,
         200},
        {"unreadable document",
         {{QStringLiteral("bad_document"), QStringLiteral("1")}},
         false,
         "Connection Fail",
         Vt::NoColumns,
         false,
         RemoteFailure::BadDocument,
         200},
    };
    // A 1000 ms timeout turns the 4000 ms delay fault into a time-out rather than a slow success.
    dm->web2.settings().timeoutMs = 1000;
    for (const auto& c : cases) {
        // Reset and clear before each case, so that a fault, request or notice from the previous
        // case cannot be counted again.
        sim.reset();
        prompts.clear();
        if (c.noServer) {
            QFile::remove(folder.file(QStringLiteral("servers_dns_emp.ini")));
            dm->addresses.DnsUrl = deadServer() + QStringLiteral("/servers_dns_emp.ini");
        } else {
            writeServerList({sim.baseUrl()});
            QList<FormField> f = c.fault;
            // Every fault is limited to /SELECT by adding a path field to the case's own fields.
            f << FormField{QStringLiteral("path"), QStringLiteral("/SELECT")};
            sim.fault(f);
        }
        // The line count is taken before the call, so only this case's new log lines are searched
        // below.
        const int logLines = debugLines().size();
        const RemoteResult result = RemoteSelect(*dm, QStringLiteral("SELECT * FROM DEPTS"));

        EXPECT_EQ(result.failure, c.failure) << c.name;
        // A status of -1 skips this check, because a time-out or a dropped connection has no fixed
        // status.
        if (c.status >= 0) {
            EXPECT_EQ(result.status, c.status) << c.name;
        }
        EXPECT_EQ(result.table.has_value(), c.vt == Vt::NoColumns) << c.name;
        EXPECT_FALSE(result.ok()) << c.name;
        const auto shown = notices();
        if (c.notice) {
            ASSERT_EQ(shown.size(), 1) << c.name;
            EXPECT_EQ(shown[0].first, QString::fromUtf8(c.notice)) << c.name;
            // The notice's second part follows from its title: "Check Internet Connection" for an
            // unreachable server, "Try later" for every other notice here.
            EXPECT_EQ(shown[0].second, QString::fromUtf8(strcmp(c.notice, "Server unreachable") == 0
                                                             ? "Check Internet Connection"
                                                             : "Try later"));
        } else {
            EXPECT_TRUE(shown.isEmpty()) << c.name;
        }
        if (c.vt == Vt::NoColumns) {
            EXPECT_EQ(result.table->fieldCount(), 0) << c.name;
            EXPECT_EQ(result.table->rowCount(), 0) << c.name;
        }
        // With no server, the context's ServerUrl stays empty and the list download is recorded as
        // failed, i.e. downloadOk is set to false rather than left unset.
        if (c.noServer) {
            EXPECT_EQ(dm->addresses.ServerUrl, QString());
            ASSERT_TRUE(result.server.downloadOk.has_value());
            EXPECT_FALSE(*result.server.downloadOk);
        }
        EXPECT_EQ(debugLines()
                      .mid(logLines)
                      .join(QLatin1Char('\n'))
                      .contains(QStringLiteral(" - QUERY FAIL")),
                  c.logsQueryFail)
            << c.name;
    }
}

TEST_F(RemoteCalls, ScriptIsSentUntrimmedAndRuns)
{
    // The leading and trailing spaces and the doubled quote must reach the SQL field and the log
    // line unchanged.
    const QString script =
        QStringLiteral("  update PATFILE SET RECVDATE=NULL,DRAWNDATE=CURRENT_DATE,INSID='O''BRIEN',"
                       "MEMBERID='M1' WHERE LABID=400001;update PATFILE SET RECVDATE=NULL,"
                       "DRAWNDATE=CURRENT_DATE,INSID='MCR',MEMBERID='M2' WHERE LABID=400002; ");
    ASSERT_TRUE(RemoteScript(*dm, script).ok());
    const QJsonObject sent = sim.requestsTo(QStringLiteral("/SCRIPT")).last().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(requestField(sent, QStringLiteral("SQL")), script);
    EXPECT_TRUE(debugLines().contains(QStringLiteral("  sql : ") + script));

    // The following select sees both patients with RECVDATE null. The doubled quote in the script
    // is stored as a single one.
    RemoteResult check =
        RemoteSelect(*dm, QStringLiteral("SELECT LABID, INSID FROM PATFILE WHERE LABID IN (400001, "
                                         "400002) AND RECVDATE IS NULL ORDER BY LABID"));
    ASSERT_TRUE(check.ok());
    check.table->open();
    ASSERT_EQ(check.table->recordCount(), 2);
    EXPECT_EQ(check.table->asText(QStringLiteral("insid")), QStringLiteral("O'BRIEN"));

    // A script the server rejects counts as a Request failure, gives no table and shows
    // "Connection Fail".
    const RemoteResult refused = RemoteScript(*dm, QStringLiteral("update NO_SUCH_TABLE set X=1;"));
    EXPECT_EQ(refused.failure, RemoteFailure::Request);
    EXPECT_FALSE(refused.table.has_value()) << "a script never gives a result table";
    ASSERT_FALSE(notices().isEmpty());
    EXPECT_EQ(notices().last().first, QStringLiteral("Connection Fail"));
}
