#include "server/RemoteCalls.h"

#include "TransportFixture.h"
#include "server/WebTransport.h"

#include <QJsonObject>

namespace {
QString fieldOf(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& f : request.value(QStringLiteral("fields")).toArray()) {
        if (f.toArray()[0].toString() == name)
            return f.toArray()[1].toString();
    }
    return QStringLiteral("<absent>");
}

void markTable(MemTable& t)
{
    t.clear();
    t.addField(MemField::text(QStringLiteral("MARK"), 5));
    t.appendRow({QStringLiteral("old")});
}
} // namespace

class RemoteCalls : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        writeServerList({sim.baseUrl()});
        start({QStringLiteral("log")});
    }
};

TEST_F(RemoteCalls, QueryIsSentTrimmedAndLoggedAsGiven)
{
    RemoteSelect(
        *dm, QStringLiteral("  SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS ORDER BY DEPTID2  "));
    ASSERT_TRUE(dm->LastRequestOk);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(dm->ServerUrl, sim.serviceUrl());

    const QJsonObject sent = selectRequests().last().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(fieldOf(sent, QStringLiteral("SQL")),
              QStringLiteral("SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS ORDER BY DEPTID2"));
    EXPECT_EQ(fieldOf(sent, QStringLiteral("DB")), QStringLiteral("127.0.0.1:VELTRAN"));
    EXPECT_EQ(fieldOf(sent, QStringLiteral("ZIP")), QStringLiteral("ZIP"));
    EXPECT_TRUE(debugLines().contains(QStringLiteral(
        "  sql :   SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS ORDER BY DEPTID2  ")));

    MemTable& vt = dm->vt;
    EXPECT_FALSE(vt.isOpen());
    vt.open();
    EXPECT_EQ(vt.recordCount(), 13);
    EXPECT_EQ(vt.asText(QStringLiteral("deptid2")), QStringLiteral("ADMN"));
    EXPECT_FALSE(vt.fieldValue(QStringLiteral("Pvt_Code")).isValid()) << "a null arrives as null";
    EXPECT_EQ(vt.asText(QStringLiteral("PVT_CODE")), QString());
    vt.setFilter(QStringLiteral("deptname like '%chem%'"));
    EXPECT_EQ(vt.recordCount(), 1);
    EXPECT_EQ(vt.asText(QStringLiteral("PVT_CODE")), QStringLiteral("CH"));
}

TEST_F(RemoteCalls, ZeroRowsKeepTheColumns)
{
    RemoteSelect(*dm, QStringLiteral("SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where "
                                     "account=1234 and ORDER_ID='NONE'"));
    EXPECT_TRUE(dm->LastRequestOk);
    EXPECT_EQ(dm->vt.fieldCount(), 1);
    EXPECT_EQ(dm->vt.rowCount(), 0);
}

TEST_F(RemoteCalls, EachFailureLeavesItsState)
{
    enum class Vt
    {
        Unchanged,
        NoColumns
    };
    const struct
    {
        const char* name;
        QList<FormField> fault; // on /SELECT; empty with dead: no server
        bool noServer;
        const char* notice; // nullptr: nothing shown
        Vt vt;
        bool logsQueryFail;
    } cases[] = {
        {"no server", {}, true, "Server unreachable", Vt::Unchanged, false},
        {"status 500",
         {{QStringLiteral("status"), QStringLiteral("500")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false},
        {"time-out",
         {{QStringLiteral("delay_ms"), QStringLiteral("4000")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false},
        {"dropped",
         {{QStringLiteral("drop"), QStringLiteral("1")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false},
        {"empty body",
         {{QStringLiteral("empty"), QStringLiteral("1")}},
         false,
         nullptr,
         Vt::NoColumns,
         true},
        {"not gzip",
         {{QStringLiteral("not_gzip"), QStringLiteral("1")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false},
        {"decompression bomb",
         {{QStringLiteral("bomb_mb"), QStringLiteral("80")}},
         false,
         "Connection Fail",
         Vt::Unchanged,
         false},
        {"unreadable document",
         {{QStringLiteral("bad_document"), QStringLiteral("1")}},
         false,
         "Connection Fail",
         Vt::NoColumns,
         false},
    };
    dm->web2.settings().timeoutMs = 1000;
    for (const auto& c : cases) {
        sim.reset();
        prompts.clear();
        markTable(dm->vt);
        dm->LastRequestOk = true;
        if (c.noServer) {
            QFile::remove(folder.file(QStringLiteral("servers_dns_emp.ini")));
            dm->DnsUrl = deadServer() + QStringLiteral("/servers_dns_emp.ini");
        } else {
            writeServerList({sim.baseUrl()});
            QList<FormField> f = c.fault;
            f << FormField{QStringLiteral("path"), QStringLiteral("/SELECT")};
            sim.fault(f);
        }
        const int logLines = debugLines().size();
        RemoteSelect(*dm, QStringLiteral("SELECT * FROM DEPTS"));

        EXPECT_FALSE(dm->LastRequestOk) << c.name;
        const auto shown = notices();
        if (c.notice) {
            ASSERT_EQ(shown.size(), 1) << c.name;
            EXPECT_EQ(shown[0].first, QString::fromUtf8(c.notice)) << c.name;
            EXPECT_EQ(shown[0].second, QString::fromUtf8(strcmp(c.notice, "Server unreachable") == 0
                                                             ? "Check Internet Connection"
                                                             : "Try later"));
        } else {
            EXPECT_TRUE(shown.isEmpty()) << c.name;
        }
        if (c.vt == Vt::Unchanged) {
            EXPECT_EQ(dm->vt.fieldCount(), 1) << c.name;
            EXPECT_EQ(dm->vt.value(0, QStringLiteral("MARK")).toString(), QStringLiteral("old"))
                << c.name;
        } else {
            EXPECT_EQ(dm->vt.fieldCount(), 0) << c.name;
            EXPECT_EQ(dm->vt.rowCount(), 0) << c.name;
        }
        if (c.noServer) {
            EXPECT_EQ(dm->ServerUrl, QString());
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
    const QString script =
        QStringLiteral("  update PATFILE SET RECVDATE=NULL,DRAWNDATE=CURRENT_DATE,INSID='O''BRIEN',"
                       "MEMBERID='M1' WHERE LABID=400001;update PATFILE SET RECVDATE=NULL,"
                       "DRAWNDATE=CURRENT_DATE,INSID='MCR',MEMBERID='M2' WHERE LABID=400002; ");
    RemoteScript(*dm, script);
    ASSERT_TRUE(dm->LastRequestOk);
    const QJsonObject sent = sim.requestsTo(QStringLiteral("/SCRIPT")).last().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(fieldOf(sent, QStringLiteral("SQL")), script);
    EXPECT_TRUE(debugLines().contains(QStringLiteral("  sql : ") + script));

    RemoteSelect(*dm,
                 QStringLiteral("SELECT LABID, INSID FROM PATFILE WHERE LABID IN (400001, 400002) "
                                "AND RECVDATE IS NULL ORDER BY LABID"));
    ASSERT_TRUE(dm->LastRequestOk);
    dm->vt.open();
    ASSERT_EQ(dm->vt.recordCount(), 2);
    EXPECT_EQ(dm->vt.asText(QStringLiteral("insid")), QStringLiteral("O'BRIEN"));

    RemoteScript(*dm, QStringLiteral("update NO_SUCH_TABLE set X=1;"));
    EXPECT_FALSE(dm->LastRequestOk);
    ASSERT_FALSE(notices().isEmpty());
    EXPECT_EQ(notices().last().first, QStringLiteral("Connection Fail"));
}
