#include "TransportFixture.h"
#include "app/IniFile.h"
#include "server/RemoteCalls.h"
#include "server/WebTransport.h"

#include <QFile>
#include <QJsonObject>

namespace {
int countPaths(const QJsonArray& requests, const QString& pathPart, bool authorizedOnly = true)
{
    int n = 0;
    for (const QJsonValue& v : requests) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("path")).toString().contains(pathPart) &&
            (!authorizedOnly || o.value(QStringLiteral("authorized")).toBool()))
            ++n;
    }
    return n;
}
} // namespace

TEST_F(TransportTest, NoListAndFailingDownloadProbesNothing)
{
    setConfig(QStringLiteral("WEB.DNS"), deadServer() + QStringLiteral("/servers_dns_emp.ini"));
    start();
    EXPECT_EQ(ResolveServer(*dm), QString());
    EXPECT_FALSE(dm->DownloadOk);
    EXPECT_EQ(countPaths(sim.requests(), QStringLiteral("/ack"), false), 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ERROR_DNS.INI"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("servers_dns_emp.ini"))));
}

TEST_F(TransportTest, MaxAddrDecidesHowManySectionsAreRead)
{
    const QStringList five{QStringLiteral("https://a.invalid"), QStringLiteral("https://b.invalid"),
                           QStringLiteral("https://c.invalid"), QStringLiteral("https://d.invalid"),
                           QStringLiteral("https://e.invalid")};
    const struct
    {
        QString initLine;
        int expected;
    } cases[] = {
        {QString(), 3},
        {QStringLiteral("MAXADDR=5"), 5},
        {QStringLiteral("MAXADDR=2"), 2},
        {QStringLiteral("MAXADDR=five"), 3},
    };
    start();
    for (const auto& c : cases) {
        writeServerList(five, c.initLine);
        LoadServerList(*dm, QStringLiteral("BACK"));
        EXPECT_EQ(dm->ServerList.size(), c.expected) << c.initLine.toStdString();
        EXPECT_EQ(dm->ServerList.value(0), QStringLiteral("https://a.invalid/veltran/qrx80z.dll"));
        EXPECT_EQ(SplitCommaText(dm->UrlList), dm->ServerList);
    }
}

TEST_F(TransportTest, FirstCandidateDownSecondAnswersThirdIsNotProbed)
{
    const QString dead = deadServer();
    writeServerList({dead, QString(), sim.baseUrl(), sim.baseUrl() + QStringLiteral("/third")});
    start({QStringLiteral("debug")});
    EXPECT_EQ(ResolveServer(*dm), sim.serviceUrl());

    // The empty section adds no candidate: the live server is candidate 2.
    const QString record = dm->IniRead(QStringLiteral("ERROR_DNS"), QStringLiteral("ERROR_DNS"),
                                       QStringLiteral("DNS1"));
    EXPECT_EQ(record,
              dead + LabsimProcess::servicePath() + QStringLiteral(" TIME:03-07-2024 14:05:09"));
    EXPECT_EQ(
        IniFile(folder.file(QStringLiteral("ERROR_DNS.INI"))).keyNames(QStringLiteral("ERROR_DNS")),
        QStringList{QStringLiteral("DNS1")});
    EXPECT_EQ(titlesInLog(), (QStringList{QStringLiteral("Connection NOT Avail"),
                                          QStringLiteral("Connection Avail")}));
    EXPECT_EQ(countPaths(sim.requests(), QStringLiteral("/third")), 0);

    const QJsonArray probes = sim.requestsTo(QStringLiteral("/ack"));
    const QJsonObject probe = probes.last().toObject();
    EXPECT_EQ(probe.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(probe.value(QStringLiteral("body")).toString(),
              QStringLiteral("ID=240307-140509&DB=VELTRAN"));
}

TEST_F(TransportTest, NoCandidateAnswersOneFreshDownloadAndAllProbedAgain)
{
    sim.fault({{QStringLiteral("path"), QStringLiteral("/down")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    const QStringList backs{sim.baseUrl() + QStringLiteral("/down1"),
                            sim.baseUrl() + QStringLiteral("/down2")};
    writeServerList(backs);
    sim.setServerList(serverListText(backs, QStringLiteral("MAXADDR=%1")));
    start();
    EXPECT_EQ(ResolveServer(*dm), QString());
    const QJsonArray all = sim.requests();
    EXPECT_EQ(countPaths(all, QStringLiteral("servers_dns_emp.ini"), false), 1);
    EXPECT_EQ(countPaths(all, QStringLiteral("/down1/")), 2);
    EXPECT_EQ(countPaths(all, QStringLiteral("/down2/")), 2);
    EXPECT_TRUE(dm->IniRead(QStringLiteral("ERROR_DNS"), QStringLiteral("ERROR_DNS"),
                            QStringLiteral("DNS2"))
                    .startsWith(backs[1]));

    // A fresh list that names a live server helps at once.
    sim.setServerList(serverListText({sim.baseUrl()}, QStringLiteral("MAXADDR=%1")));
    EXPECT_EQ(ResolveServer(*dm), sim.serviceUrl());
}

TEST_F(TransportTest, ProbeOutcomeFollowsTheStatus)
{
    const struct
    {
        QList<FormField> fault;
        bool answered;
    } cases[] = {
        {{}, true},
        {{{QStringLiteral("empty"), QStringLiteral("1")}}, true},
        {{{QStringLiteral("status"), QStringLiteral("404")}}, false},
        {{{QStringLiteral("status"), QStringLiteral("500")}}, false},
        {{{QStringLiteral("drop"), QStringLiteral("1")}}, false},
    };
    start();
    for (const auto& c : cases) {
        sim.reset();
        if (!c.fault.isEmpty()) {
            QList<FormField> f = c.fault;
            f << FormField{QStringLiteral("path"), QStringLiteral("/ack")};
            sim.fault(f);
        }
        EXPECT_EQ(ProbeServer(*dm, 1, sim.serviceUrl()), c.answered)
            << (c.fault.isEmpty() ? "plain" : c.fault.first().value.toStdString());
    }
}

TEST_F(TransportTest, LogKeepsEarlierRunsAndAppendsInOrder)
{
    folder.write(QStringLiteral("DebugFile.txt"), "an entry of an earlier run\r\n");
    writeServerList({deadServer(), sim.baseUrl()});
    start({QStringLiteral("1")});
    RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) FROM DEPTS"));
    ASSERT_TRUE(dm->LastRequestOk);

    const QStringList lines = debugLines();
    ASSERT_EQ(lines.size(), 1 + 3 * 5);
    EXPECT_EQ(lines[0], QStringLiteral("an entry of an earlier run"));
    EXPECT_EQ(titlesInLog(),
              (QStringList{QStringLiteral("Connection NOT Avail"),
                           QStringLiteral("Connection Avail"), QStringLiteral("QUERY")}));
    EXPECT_EQ(lines[1].left(24), QStringLiteral("Mar/07/2024 02:05:09 pm "));
    EXPECT_EQ(lines[11], QStringLiteral("Mar/07/2024 02:05:09 pm - QUERY"));
    EXPECT_EQ(lines[12], QStringLiteral("  sql : SELECT COUNT(*) FROM DEPTS"));
    EXPECT_EQ(lines[13], QStringLiteral("  url : ") + sim.serviceUrl());
    EXPECT_EQ(lines[14], QStringLiteral("  Acc : 1234"));
    EXPECT_EQ(lines[15], QString(53, QLatin1Char('-')));
}

TEST_F(TransportTest, NoLogWithoutTheFlag)
{
    writeServerList({deadServer(), sim.baseUrl()});
    start();
    RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) FROM DEPTS"));
    EXPECT_TRUE(dm->LastRequestOk);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("DebugFile.txt"))));
}

TEST_F(TransportTest, ConnectivityCheckUsesTheAckAddress)
{
    start();
    EXPECT_TRUE(CheckConnection(*dm));
    const QJsonArray acks = sim.requestsTo(QStringLiteral("/veltran/qrx80z.dll/ack"));
    ASSERT_FALSE(acks.isEmpty());
    EXPECT_EQ(acks.last().toObject().value(QStringLiteral("method")).toString(),
              QStringLiteral("GET"));
    EXPECT_FALSE(dm->WorkLines.isEmpty());

    dm->AckUrl = deadServer() + QStringLiteral("/veltran/qrx80z.dll/ack");
    EXPECT_FALSE(CheckConnection(*dm));
    EXPECT_TRUE(prompts.shown().isEmpty()) << "the check shows nothing itself";
}

TEST_F(TransportTest, ProxyFromTheSettings)
{
    setConfig(QStringLiteral("PROXY.USE"), QStringLiteral("T"));
    setConfig(QStringLiteral("PROXY.SERVER"), QStringLiteral("127.0.0.1"));
    setConfig(QStringLiteral("PROXY.PORT"), QStringLiteral("80x"));
    start();
    EXPECT_EQ(dm->WebProxy.port, 8080);

    const QString host = qEnvironmentVariable("PROXY_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no proxy in this rig (scripts/test.d/25-proxy.sh)";
    dm->SaveProxySettings(host, qEnvironmentVariable("PROXY_USER"), true, false,
                          qEnvironmentVariable("PROXY_PORT"), qEnvironmentVariable("PROXY_PASS"));
    writeServerList({sim.baseUrl()});
    RemoteSelect(*dm, QStringLiteral("SELECT DEPTID2 FROM DEPTS"));
    ASSERT_TRUE(dm->LastRequestOk);
    QFile log(qEnvironmentVariable("PROXY_LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(sim.port()).toUtf8()));

    // The downloader goes directly: with the proxy refusing everyone, the
    // list still arrives.
    dm->WebProxy.password = QStringLiteral("wrong");
    QFile::remove(folder.file(QStringLiteral("servers_dns_emp.ini")));
    EXPECT_TRUE(DownloadServerList(*dm, dm->DnsUrl));
    EXPECT_EQ(ResolveServer(*dm), QString()) << "the web client itself must go through the proxy";
}
