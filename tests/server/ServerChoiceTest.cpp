/*
 * Checks how the program finds its web-service server: reading servers_dns_emp.ini into candidate
 * addresses, probing them in order, downloading a fresh list when none answers, recording failed
 * candidates in ERROR_DNS.INI, and writing the communication log. The plain tests call
 * ReadServerList and PickServer directly. The TransportTest ones start a context on the laboratory
 * simulator, lay out the list file with writeServerList, and call ResolveServer, ProbeServer,
 * CheckConnection or RemoteSelect. They then inspect the simulator's request log, the folder and
 * DebugFile.txt. The proxy test runs its end-to-end part only when the rig names a proxy.
 */
#include "server/ServerChoice.h"

#include "TransportFixture.h"
#include "app/IniFile.h"
#include "server/RemoteCalls.h"

#include <QFile>
#include <QJsonObject>

namespace {
// Counts the simulator's logged requests whose path contains pathPart. By default only requests
// marked authorized count, so callers counting the list download or any request at all pass false.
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

// Reading the list and picking from it need no context and no network.
TEST(ServerList, MaxAddrDecidesHowManySectionsAreRead)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("SERVERS_DNS_EMP.INI"));
    // Builds five sections where section 2 has an empty BACK. Each candidate is a section's BACK
    // followed by its WEB.SERVICE.
    const QString five = QStringLiteral("[1]\r\nBACK=https://a.invalid\r\nWEB.SERVICE=/one\r\n"
                                        "[2]\r\nBACK=\r\nWEB.SERVICE=/two\r\n"
                                        "[3]\r\nBACK=https://c.invalid\r\nWEB.SERVICE=/three\r\n"
                                        "[4]\r\nBACK=https://d.invalid\r\nWEB.SERVICE=/four\r\n"
                                        "[5]\r\nBACK=https://e.invalid\r\nWEB.SERVICE=/five\r\n");
    // Each case pairs the INIT line with the expected result. With no MAXADDR, or an unreadable
    // one, three sections are read. MAXADDR=2 stops at the second section, whose empty BACK adds
    // no candidate but whose WEB.SERVICE is still taken. MAXADDR=7 runs past the last section, so
    // the service path ends up empty.
    const struct
    {
        const char* init;
        QStringList candidates;
        const char* servicePath; // of the last section read, BACK or not
    } cases[] = {
        {"",
         {QStringLiteral("https://a.invalid/one"), QStringLiteral("https://c.invalid/three")},
         "/three"},
        {"MAXADDR=5",
         {QStringLiteral("https://a.invalid/one"), QStringLiteral("https://c.invalid/three"),
          QStringLiteral("https://d.invalid/four"), QStringLiteral("https://e.invalid/five")},
         "/five"},
        {"MAXADDR=2", {QStringLiteral("https://a.invalid/one")}, "/two"},
        {"MAXADDR=five",
         {QStringLiteral("https://a.invalid/one"), QStringLiteral("https://c.invalid/three")},
         "/three"},
        {"MAXADDR=7",
         {QStringLiteral("https://a.invalid/one"), QStringLiteral("https://c.invalid/three"),
          QStringLiteral("https://d.invalid/four"), QStringLiteral("https://e.invalid/five")},
         ""},
    };
    // Each pass rewrites the same file, so one case never sees another's INIT line.
    for (const auto& c : cases) {
        // the file arrives in lower case; the name read is upper case
        folder.write(QStringLiteral("servers_dns_emp.ini"),
                     (QStringLiteral("[INIT]\r\n") + QString::fromLatin1(c.init) +
                      QStringLiteral("\r\n") + five)
                         .toUtf8());
        const ServerList list = ReadServerList(path);
        EXPECT_EQ(list.candidates, c.candidates) << c.init;
        EXPECT_EQ(list.servicePath, QString::fromLatin1(c.servicePath)) << c.init;
    }
    // A missing file gives an empty list rather than an error.
    EXPECT_TRUE(ReadServerList(folder.file(QStringLiteral("none.ini"))).candidates.isEmpty());
}

TEST(ServerList, PickServerProbesInOrderAndStopsAtTheFirstAnswer)
{
    const QStringList candidates{QStringLiteral("https://down"), QStringLiteral("  "),
                                 QStringLiteral("https://up"), QStringLiteral("https://later")};
    QList<QPair<int, QString>> probed;
    // Records every (position, candidate) call and answers only for candidates ending in "up".
    // Positions are 1-based, as the expected list below shows.
    const auto answers = [&](int position, const QString& candidate) {
        probed.append({position, candidate});
        return candidate.endsWith(QStringLiteral("up"));
    };
    EXPECT_EQ(PickServer(candidates, answers), QStringLiteral("https://up"));
    // the blank entry is counted but not probed; the last is never reached
    EXPECT_EQ(probed, (QList<QPair<int, QString>>{{1, QStringLiteral("https://down")},
                                                  {3, QStringLiteral("https://up")}}));
    // When no candidate answers, or there are none, the result is an empty string with no
    // fallback.
    EXPECT_EQ(PickServer(candidates, [](int, const QString&) { return false; }), QString());
    EXPECT_EQ(PickServer({}, answers), QString());
}

TEST_F(TransportTest, NoListAndFailingDownloadProbesNothing)
{
    // WEB.DNS points the list download at a dead server, and no list file is laid out, so
    // ResolveServer has to download and fails.
    setConfig(QStringLiteral("WEB.DNS"), deadServer() + QStringLiteral("/servers_dns_emp.ini"));
    start();
    const ServerChoice choice = ResolveServer(web());
    EXPECT_EQ(choice.serverUrl, QString());
    // downloadOk is false here, unset when the list was already on disk, and true after a
    // successful fresh download.
    EXPECT_EQ(choice.downloadOk, std::optional<bool>(false));
    EXPECT_FALSE(choice.list.has_value());
    EXPECT_EQ(countPaths(sim.requests(), QStringLiteral("/ack"), false), 0);
    // A failed download writes neither a failure record nor a list file.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("ERROR_DNS.INI"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("servers_dns_emp.ini"))));
}

TEST_F(TransportTest, FirstCandidateDownSecondAnswersThirdIsNotProbed)
{
    const QString dead = deadServer();
    // The candidates are a dead server, an empty section, the simulator, and the simulator under
    // /third.
    writeServerList({dead, QString(), sim.baseUrl(), sim.baseUrl() + QStringLiteral("/third")});
    // A first argument turns the communication log on, which titlesInLog reads below.
    start({QStringLiteral("debug")});
    const ServerChoice choice = ResolveServer(web());
    EXPECT_EQ(choice.serverUrl, sim.serviceUrl());
    EXPECT_FALSE(choice.downloadOk.has_value()) << "the list was there: no download";

    // The empty section adds no candidate: the live server is candidate 2.
    const QString record = dm->IniRead(QStringLiteral("ERROR_DNS"), QStringLiteral("ERROR_DNS"),
                                       QStringLiteral("DNS1"));
    // The failure record holds the dead base address with the service path and a TIME stamp from
    // the fixture clock. Its key number is the candidate's position.
    EXPECT_EQ(record,
              dead + LabsimProcess::servicePath() + QStringLiteral(" TIME:03-07-2024 14:05:09"));
    EXPECT_EQ(
        IniFile(folder.file(QStringLiteral("ERROR_DNS.INI"))).keyNames(QStringLiteral("ERROR_DNS")),
        QStringList{QStringLiteral("DNS1")});
    // One log entry per probe: first the failed dead server, then the answering simulator.
    EXPECT_EQ(titlesInLog(), (QStringList{QStringLiteral("Connection NOT Avail"),
                                          QStringLiteral("Connection Avail")}));
    EXPECT_EQ(countPaths(sim.requests(), QStringLiteral("/third")), 0);

    // A probe is a POST to the /ack path. Its body carries an ID built from the fixture clock, and
    // DB, the part after the colon in the deployment's LabDatabase value.
    const QJsonArray probes = sim.requestsTo(QStringLiteral("/ack"));
    const QJsonObject probe = probes.last().toObject();
    EXPECT_EQ(probe.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(probe.value(QStringLiteral("body")).toString(),
              QStringLiteral("ID=240307-140509&DB=VELTRAN"));
}

TEST_F(TransportTest, NoCandidateAnswersOneFreshDownloadAndAllProbedAgain)
{
    // Every request whose path contains /down gets status 500, so both candidates fail their
    // probes.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/down")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    const QStringList backs{sim.baseUrl() + QStringLiteral("/down1"),
                            sim.baseUrl() + QStringLiteral("/down2")};
    writeServerList(backs);
    // The simulator serves the same two candidates for download, so the fresh list cannot help and
    // both are probed again.
    sim.setServerList(serverListText(backs, QStringLiteral("MAXADDR=%1")));
    start();
    const ServerChoice none = ResolveServer(web());
    EXPECT_EQ(none.serverUrl, QString());
    EXPECT_EQ(none.downloadOk, std::optional<bool>(true));
    const QJsonArray all = sim.requests();
    // Expects one download and two probes per candidate: one round from the saved list and one
    // from the downloaded list.
    EXPECT_EQ(countPaths(all, QStringLiteral("servers_dns_emp.ini"), false), 1);
    EXPECT_EQ(countPaths(all, QStringLiteral("/down1/")), 2);
    EXPECT_EQ(countPaths(all, QStringLiteral("/down2/")), 2);
    // The second candidate's failure is recorded under DNS2, matching its position.
    EXPECT_TRUE(dm->IniRead(QStringLiteral("ERROR_DNS"), QStringLiteral("ERROR_DNS"),
                            QStringLiteral("DNS2"))
                    .startsWith(backs[1]));

    // A fresh list that names a live server helps at once.
    sim.setServerList(serverListText({sim.baseUrl()}, QStringLiteral("MAXADDR=%1")));
    const ServerChoice fresh = ResolveServer(web());
    EXPECT_EQ(fresh.serverUrl, sim.serviceUrl());
    // The returned list is the downloaded one, naming only the simulator's service address.
    ASSERT_TRUE(fresh.list.has_value());
    EXPECT_EQ(fresh.list->candidates, QStringList{sim.serviceUrl()});
}

TEST_F(TransportTest, ProbeOutcomeFollowsTheStatus)
{
    const struct
    {
        // Fault fields are applied to the /ack path only; an empty list means no fault.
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
        // reset clears the previous case's fault and request log, so each case starts plain.
        sim.reset();
        if (!c.fault.isEmpty()) {
            QList<FormField> f = c.fault;
            f << FormField{QStringLiteral("path"), QStringLiteral("/ack")};
            sim.fault(f);
        }
        // An empty body still counts as an answer; status 404, status 500 or a dropped connection
        // do not.
        EXPECT_EQ(ProbeServer(web(), 1, sim.serviceUrl()).ok, c.answered)
            << (c.fault.isEmpty() ? "plain" : c.fault.first().value.toStdString());
    }
}

TEST_F(TransportTest, LogKeepsEarlierRunsAndAppendsInOrder)
{
    // A line from an earlier run must survive, so the log is appended to rather than replaced.
    folder.write(QStringLiteral("DebugFile.txt"), "an entry of an earlier run\r\n");
    writeServerList({deadServer(), sim.baseUrl()});
    // "1" switches the log on just as "debug" does: any first argument works.
    start({QStringLiteral("1")});
    ASSERT_TRUE(RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) FROM DEPTS")).ok());

    const QStringList lines = debugLines();
    // Expects the earlier line plus three entries of five lines each. Every entry ends with a rule
    // of 53 dashes.
    ASSERT_EQ(lines.size(), 1 + 3 * 5);
    EXPECT_EQ(lines[0], QStringLiteral("an entry of an earlier run"));
    EXPECT_EQ(titlesInLog(),
              (QStringList{QStringLiteral("Connection NOT Avail"),
                           QStringLiteral("Connection Avail"), QStringLiteral("QUERY")}));
    // A header starts with the clock time as abbreviated month/day/year and 12-hour time with am
    // or pm. The prefix is 24 characters including the trailing space.
    EXPECT_EQ(lines[1].left(24), QStringLiteral("Mar/07/2024 02:05:09 pm "));
    // the probes name the server of the call before (none yet), the query its own
    EXPECT_EQ(lines[3], QStringLiteral("  url : "));
    EXPECT_EQ(lines[11], QStringLiteral("Mar/07/2024 02:05:09 pm - QUERY"));
    EXPECT_EQ(lines[12], QStringLiteral("  sql : SELECT COUNT(*) FROM DEPTS"));
    EXPECT_EQ(lines[13], QStringLiteral("  url : ") + sim.serviceUrl());
    // Acc comes from the USER.ACCOUNT setting laid down in the fixture's SetUp.
    EXPECT_EQ(lines[14], QStringLiteral("  Acc : 1234"));
    EXPECT_EQ(lines[15], QString(53, QLatin1Char('-')));
}

TEST_F(TransportTest, NoLogWithoutTheFlag)
{
    writeServerList({deadServer(), sim.baseUrl()});
    start();
    // The same resolving and query, run without an argument, leave no DebugFile.txt behind.
    EXPECT_TRUE(RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) FROM DEPTS")).ok());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("DebugFile.txt"))));
}

TEST_F(TransportTest, ConnectivityCheckUsesTheAckAddress)
{
    start();
    // CheckConnection sends a GET to the context's AckUrl, unlike the POST probe used while
    // resolving.
    EXPECT_TRUE(CheckConnection(web()));
    const QJsonArray acks = sim.requestsTo(QStringLiteral("/veltran/qrx80z.dll/ack"));
    ASSERT_FALSE(acks.isEmpty());
    EXPECT_EQ(acks.last().toObject().value(QStringLiteral("method")).toString(),
              QStringLiteral("GET"));

    // With AckUrl on a dead server, the check fails and shows no prompt.
    dm->addresses.AckUrl = deadServer() + QStringLiteral("/veltran/qrx80z.dll/ack");
    EXPECT_FALSE(CheckConnection(web()));
    EXPECT_TRUE(prompts.shown().isEmpty()) << "the check shows nothing itself";
}

TEST_F(TransportTest, ProxyFromTheSettings)
{
    setConfig(QStringLiteral("PROXY.USE"), QStringLiteral("T"));
    setConfig(QStringLiteral("PROXY.SERVER"), QStringLiteral("127.0.0.1"));
    // An unreadable port gives 8080, as the expectation below shows.
    setConfig(QStringLiteral("PROXY.PORT"), QStringLiteral("80x"));
    start();
    EXPECT_EQ(dm->web2.proxy().port, 8080);

    // The end-to-end part needs a real proxy, described by PROXY_HOST, PROXY_PORT, PROXY_USER,
    // PROXY_PASS and PROXY_LOG.
    const QString host = qEnvironmentVariable("PROXY_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no proxy in this rig (scripts/test.d/25-proxy.sh)";
    dm->SaveProxySettings({true, host, ProxySettings::portFrom(qEnvironmentVariable("PROXY_PORT")),
                           qEnvironmentVariable("PROXY_USER"), qEnvironmentVariable("PROXY_PASS"),
                           false});
    writeServerList({sim.baseUrl()});
    ASSERT_TRUE(RemoteSelect(*dm, QStringLiteral("SELECT DEPTID2 FROM DEPTS")).ok());
    QFile log(qEnvironmentVariable("PROXY_LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The proxy's own log must show a CONNECT tunnel to the simulator's port, which shows the
    // query went through it.
    EXPECT_TRUE(text.contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(sim.port()).toUtf8()));

    // The downloader goes directly: with the proxy refusing everyone, the
    // list still arrives.
    ProxySettings refused = dm->web2.proxy();
    // A wrong password makes the proxy refuse the web client's requests.
    refused.password = QStringLiteral("wrong");
    dm->web2.setProxy(refused);
    // Removing the list forces the resolve below to download it again.
    QFile::remove(folder.file(QStringLiteral("servers_dns_emp.ini")));
    // The downloader succeeds despite the refusing proxy. The probes then fail through the proxy,
    // so no server is chosen.
    EXPECT_TRUE(DownloadServerList(web(), dm->addresses.DnsUrl).ok);
    EXPECT_EQ(ResolveServer(web()).serverUrl, QString())
        << "the web client itself must go through the proxy";
}
