// What the client refuses to do with the laboratory's credentials and data:
// send them to an address that is not https or on a host the site does not
// name, follow a redirect to another server, call without a login, or read
// an endless server list; and how it reports a server's certificate
// refused.
#include "TransportFixture.h"
#include "app/SetupNotices.h"
#include "server/RemoteCalls.h"
#include "server/ServerChoice.h"

#include <QJsonObject>

// Adds a second simulator that serves plain HTTP. As a member, it runs for every test in this
// suite, and its request log shows whether anything reached it.
class SecureCalls : public TransportTest
{
protected:
    // A laboratory server that speaks plain HTTP: it would take anything.
    LabsimProcess plain{LabsimProcess::Options{false, QStringLiteral("good"), true}};
};

TEST_F(SecureCalls, APlainServerInTheListIsSkippedAndLogged)
{
    // The plain server is listed first. It is refused without a request, and the call falls
    // through to the https simulator.
    writeServerList({plain.baseUrl(), sim.baseUrl()});
    start({QStringLiteral("log")});
    const RemoteResult r = RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) AS N FROM DEPTS"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.serverUrl(), sim.serviceUrl());
    EXPECT_TRUE(plain.requests().isEmpty()) << "the plain server saw a request";
    EXPECT_TRUE(prompts.shown().isEmpty());
    // This log order shows the refusal comes before the plain server is marked unavailable, and
    // only then is the simulator found and queried.
    EXPECT_EQ(titlesInLog(),
              (QStringList{QStringLiteral("REFUSED"), QStringLiteral("Connection NOT Avail"),
                           QStringLiteral("Connection Avail"), QStringLiteral("QUERY")}));
    // The second log line carries the plain server's /ack address, which shows which entry was
    // refused.
    EXPECT_TRUE(debugLines()[1].contains(plain.serviceUrl() + QStringLiteral("/ack")))
        << debugLines()[1].toStdString();
}

TEST_F(SecureCalls, OnlyPlainAddressesMeanNothingIsSent)
{
    // Both ways of reaching only a plain address are covered: a list naming the plain server, or
    // no list so that WEB.DNS, also plain, would have been used.
    const struct
    {
        const char* name;
        bool listFile; // a list naming only the plain server; else none
    } cases[] = {{"plain list and plain WEB.DNS", true}, {"no list and plain WEB.DNS", false}};
    for (const auto& c : cases) {
        // The list and the log are removed for each case, so the second case starts with no list
        // and titlesInLog sees only its own lines.
        QFile::remove(folder.file(QStringLiteral("servers_dns_emp.ini")));
        QFile::remove(folder.file(QStringLiteral("DebugFile.txt")));
        if (c.listFile)
            writeServerList({plain.baseUrl()});
        setConfig(QStringLiteral("WEB.DNS"),
                  plain.baseUrl() + QStringLiteral("/servers_dns_emp.ini"));
        // start follows the file and WEB.DNS changes so that this case's settings are in effect.
        // prompts are cleared after it so that only the call's notice is counted.
        start({QStringLiteral("log")});
        prompts.clear();
        const RemoteResult r = RemoteScript(*dm, QStringLiteral("DELETE FROM PATFILE;"));
        EXPECT_EQ(r.failure, RemoteFailure::Refused) << c.name;
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error.contains(QStringLiteral("is not an https address"))) << c.name;
        const auto shown = notices();
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_EQ(shown[0].first, QStringLiteral("Not sent to an insecure address")) << c.name;
        // The notice body is exactly r.error, which says the address is not https. No SCRIPT line
        // is logged because nothing was sent.
        EXPECT_EQ(shown[0].second, r.error) << c.name;
        EXPECT_TRUE(titlesInLog().contains(QStringLiteral("REFUSED"))) << c.name;
        EXPECT_FALSE(titlesInLog().contains(QStringLiteral("SCRIPT"))) << c.name;
    }
    EXPECT_TRUE(plain.requests().isEmpty()) << "the plain server saw a request";
}

TEST_F(SecureCalls, ARedirectOnSelectKeepsTheQuery)
{
    writeServerList({sim.baseUrl()});
    start();
    const QString moved = QStringLiteral("/moved") + LabsimProcess::servicePath();
    // One /SELECT is answered with a redirect to the same service under /moved. The client must
    // repeat it there as a GET with the same SQL, and it then gets the count 13.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("location"), moved + QStringLiteral("/SELECT")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    const RemoteResult r = RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) AS N FROM DEPTS"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_TRUE(r.table.has_value());
    MemTable table = *r.table;
    table.open();
    EXPECT_EQ(table.asText(QStringLiteral("N")), QStringLiteral("13"));
    const QJsonObject repeated =
        sim.requestsTo(moved + QStringLiteral("/SELECT")).last().toObject();
    EXPECT_EQ(repeated.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(requestField(repeated, QStringLiteral("SQL")),
              QStringLiteral("SELECT COUNT(*) AS N FROM DEPTS"));
}

// A Location relative to the same server is followed, with the script re-sent as a POST. An
// absolute https Location naming localhost counts as another server, even on the simulator's own
// port, so the script is refused.
TEST_F(SecureCalls, ARedirectOnScriptCarriesTheScriptOrIsRefused)
{
    writeServerList({sim.baseUrl()});
    start({QStringLiteral("log")});
    const QString ack = LabsimProcess::servicePath() + QStringLiteral("/ack");
    const struct
    {
        const char* name;
        QString location;
        bool followed;
    } cases[] = {
        {"to /ack on the same server", ack, true},
        {"to /ack on another server", QStringLiteral("https://localhost:%1").arg(sim.port()) + ack,
         false},
    };
    for (const auto& c : cases) {
        sim.reset();
        prompts.clear();
        sim.fault({{QStringLiteral("path"), QStringLiteral("/SCRIPT")},
                   {QStringLiteral("location"), c.location},
                   {QStringLiteral("times"), QStringLiteral("1")}});
        const RemoteResult r = RemoteScript(
            *dm, QStringLiteral("UPDATE LABACCOUNTS SET FAX1='1' WHERE ACCOUNT=1234;"));
        const QJsonArray acks = sim.requestsTo(QStringLiteral("/ack"));
        // Only authorized POSTs to /ack whose SQL field is not "<absent>" count as the script
        // arriving there. A redirect followed without the script, or without the login, would not
        // count.
        QJsonArray scriptsAtAck;
        for (const QJsonValue& v : acks) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("authorized")).toBool() &&
                o.value(QStringLiteral("method")).toString() == QStringLiteral("POST") &&
                requestField(o, QStringLiteral("SQL")) != QStringLiteral("<absent>"))
                scriptsAtAck.append(v);
        }
        if (c.followed) {
            EXPECT_TRUE(r.ok()) << c.name << " " << r.error.toStdString();
            ASSERT_EQ(scriptsAtAck.size(), 1) << c.name;
            EXPECT_EQ(requestField(scriptsAtAck[0].toObject(), QStringLiteral("SQL")),
                      QStringLiteral("UPDATE LABACCOUNTS SET FAX1='1' WHERE ACCOUNT=1234;"));
            EXPECT_TRUE(prompts.shown().isEmpty()) << c.name;
        } else {
            EXPECT_EQ(r.failure, RemoteFailure::Refused) << c.name;
            EXPECT_TRUE(r.error.contains(QStringLiteral("another server"))) << c.name;
            EXPECT_TRUE(scriptsAtAck.isEmpty()) << c.name;
            ASSERT_EQ(notices().size(), 1) << c.name;
            EXPECT_EQ(notices()[0].first, QStringLiteral("Not sent to an insecure address"));
            // The refusal is the last title logged, so no call to another address follows it.
            EXPECT_EQ(titlesInLog().last(), QStringLiteral("REFUSED")) << c.name;
        }
    }
}

TEST_F(SecureCalls, WithoutAServiceLoginNothingIsSent)
{
    // This deployment has a User but no Password line. CheckConnection therefore fails and
    // RemoteSelect stops with NoLogin, before the server list is downloaded or any request reaches
    // the simulator.
    writeDeployment(QStringLiteral("[WebService]\r\nUser=%1\r\nReportsServer=%2\r\n"
                                   "RepositoryServer=%2\r\nMakerSite=%2/\r\n"
                                   "LabDatabase=127.0.0.1:VELTRAN\r\nCaFile=%3\r\n")
                        .arg(LabsimProcess::user(), sim.baseUrl(), LabsimProcess::caFile()));
    start();
    sim.reset();
    EXPECT_FALSE(CheckConnection(web()));
    const RemoteResult r = RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) FROM DEPTS"));
    EXPECT_EQ(r.failure, RemoteFailure::NoLogin);
    const auto shown = notices();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first, MissingServiceLoginNotice().instruction);
    EXPECT_EQ(shown[0].second, MissingServiceLoginNotice().content);
    EXPECT_TRUE(sim.requests().isEmpty()) << "a call went out without a login";
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("servers_dns_emp.ini"))));
}

TEST_F(SecureCalls, AnEndlessServerListIsReadForFiftySectionsAndLogged)
{
    // That makes 60 sections: the simulator first, then s2 to s60, which are never contacted.
    QStringList backs{sim.baseUrl()};
    for (int i = 2; i <= 60; ++i)
        backs << QStringLiteral("https://s%1.invalid").arg(i);
    // MAXADDR is far above the cap, so ReadServerList keeps MaxServerSections, which ends at s50,
    // and records the declared count in cappedFrom.
    writeServerList(backs, QStringLiteral("MAXADDR=1000000"));
    const ServerList list = ReadServerList(folder.file(QStringLiteral("servers_dns_emp.ini")));
    EXPECT_EQ(list.candidates.size(), MaxServerSections);
    EXPECT_EQ(list.candidates.last(),
              QStringLiteral("https://s50.invalid") + LabsimProcess::servicePath());
    EXPECT_EQ(list.cappedFrom, 1000000);
    // With MAXADDR=50 nothing is capped, so cappedFrom is 0.
    writeServerList(backs, QStringLiteral("MAXADDR=50"));
    EXPECT_EQ(ReadServerList(folder.file(QStringLiteral("servers_dns_emp.ini"))).cappedFrom, 0);

    writeServerList(backs, QStringLiteral("MAXADDR=1000000"));
    start({QStringLiteral("log")});
    // The simulator is still chosen, since it is section 1. The cap is logged first, under SERVER
    // LIST.
    EXPECT_EQ(ResolveServer(web()).serverUrl, sim.serviceUrl());
    EXPECT_EQ(titlesInLog().first(), QStringLiteral("SERVER LIST"));
    EXPECT_TRUE(debugLines().contains(
        QStringLiteral("  sql : MAXADDR=1000000 is more than 50: only sections 1 to 50 are read")));
}

// A second laboratory server with a valid certificate, on a host the site's
// DEPLOYMENT.INI does not name: whatever the server list or WEB.DNS say, it
// receives neither the login nor an order, unless the site allows its host.
TEST_F(SecureCalls, AServerOnAHostTheSiteDoesNotNameReceivesNothing)
{
    LabsimProcess elsewhere{LabsimProcess::Options{true, QStringLiteral("elsewhere"), false,
                                                   QStringLiteral("127.0.0.2")}};
    // %5 is left open for each case's AllowedHosts line. deployment.arg(c.allowedLine) fills it,
    // because the first arg call uses only %1 to %4.
    const QString deployment =
        QStringLiteral("[WebService]\r\nUser=%1\r\nPassword=%2\r\nReportsServer=%3\r\n"
                       "RepositoryServer=%3\r\nMakerSite=%3/\r\nLabDatabase=127.0.0.1:VELTRAN\r\n"
                       "CaFile=%4\r\n%5")
            .arg(LabsimProcess::user(), LabsimProcess::password(), sim.baseUrl(),
                 LabsimProcess::caFile());
    const QString dnsOnElsewhere = elsewhere.baseUrl() + QStringLiteral("/servers_dns_emp.ini");
    const struct
    {
        const char* name;
        QStringList list;    // the server list; empty: none in the folder
        QString dns;         // WEB.DNS; empty: the default on the site's own server
        QString allowedLine; // an AllowedHosts line of DEPLOYMENT.INI
        QString server;      // the server that takes the call; empty: none
    } cases[] = {
        {"listed before the site's server",
         {elsewhere.baseUrl(), sim.baseUrl()},
         {},
         {},
         sim.serviceUrl()},
        // refused, so the list is fetched again from the site's own server
        {"the only server listed", {elsewhere.baseUrl()}, {}, {}, sim.serviceUrl()},
        {"the server list fetched from it", {}, dnsOnElsewhere, {}, {}},
        {"its host allowed by the site",
         {elsewhere.baseUrl()},
         {},
         QStringLiteral("AllowedHosts=lab-standby.invalid, 127.0.0.2\r\n"),
         elsewhere.serviceUrl()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.file(QStringLiteral("servers_dns_emp.ini")));
        QFile::remove(folder.file(QStringLiteral("DebugFile.txt")));
        writeDeployment(deployment.arg(c.allowedLine));
        if (!c.list.isEmpty())
            writeServerList(c.list);
        if (!c.dns.isEmpty())
            setConfig(QStringLiteral("WEB.DNS"), c.dns);
        // The other server would hand out a list naming only itself, so any list fetched from it
        // leads back to it. reset clears its request log for the check below.
        elsewhere.setServerList(serverListText({elsewhere.baseUrl()}, QStringLiteral("MAXADDR=1")));
        elsewhere.reset();
        start({QStringLiteral("log")});
        prompts.clear();
        const RemoteResult r =
            RemoteScript(*dm, QStringLiteral("UPDATE PATFILE SET INSID='MCR' WHERE LABID=400001;"));
        EXPECT_EQ(r.serverUrl(), c.server);
        if (c.server == elsewhere.serviceUrl()) {
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_FALSE(elsewhere.requestsTo(QStringLiteral("/SCRIPT")).isEmpty());
            // The allowed host takes the call, so the refusal checks below do not apply.
            continue;
        }
        // This covers even a refused list download from it: no request of any kind may reach it.
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the other server saw a request";
        EXPECT_TRUE(titlesInLog().contains(QStringLiteral("REFUSED")));
        EXPECT_TRUE(debugLines()
                        .join(QLatin1Char('\n'))
                        .contains(QStringLiteral(
                            "is not on a host that this site's DEPLOYMENT.INI allows")));
        // With no server left, as when the list came from the unnamed host via WEB.DNS, the call
        // fails as Refused. The notice then names that host's base URL.
        if (c.server.isEmpty()) {
            EXPECT_EQ(r.failure, RemoteFailure::Refused);
            ASSERT_EQ(notices().size(), 1);
            EXPECT_TRUE(notices()[0].second.contains(elsewhere.baseUrl()))
                << notices()[0].second.toStdString();
        } else {
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_TRUE(prompts.shown().isEmpty());
        }
        // WEB.DNS is cleared so the next case falls back to the default on the site's own server.
        setConfig(QStringLiteral("WEB.DNS"), QString());
    }
}

// A server whose certificate the TLS layer refuses: the usual advice first,
// then the server and the reason, in the message and in the log.
TEST_F(SecureCalls, ACertificateFailureIsShownWithItsReason)
{
    LabsimProcess expired{LabsimProcess::Options{false, QStringLiteral("expired")}};
    LabsimProcess wrongHost{LabsimProcess::Options{false, QStringLiteral("wronghost")}};
    const struct
    {
        const char* name;
        const LabsimProcess* server;
        bool trustTestAuthority;
        const char* reason; // a part of the TLS layer's words
    } cases[] = {
        {"expired", &expired, true, "expired"},
        {"for another host", &wrongHost, true, "host name"},
        {"unknown authority", &sim, false, "issuer certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.file(QStringLiteral("DebugFile.txt")));
        // The unknown-authority case gets no CaFile line, so the simulator's certificate cannot be
        // verified. The other two trust the test authority and fail on the certificate itself.
        writeDeployment(
            QStringLiteral("[WebService]\r\nUser=%1\r\nPassword=%2\r\n"
                           "ReportsServer=%3\r\nRepositoryServer=%3\r\n"
                           "MakerSite=%3/\r\nLabDatabase=127.0.0.1:VELTRAN\r\n%4")
                .arg(LabsimProcess::user(), LabsimProcess::password(), c.server->baseUrl(),
                     c.trustTestAuthority ? QStringLiteral("CaFile=") + LabsimProcess::caFile()
                                          : QString()));
        writeServerList({c.server->baseUrl()});
        // WEB.DNS points at a dead server, so no fresh list can supply another server. The TLS
        // refusal then ends in NoServer.
        setConfig(QStringLiteral("WEB.DNS"), deadServer() + QStringLiteral("/servers_dns_emp.ini"));
        start({QStringLiteral("log")});
        prompts.clear();
        const RemoteResult r = RemoteSelect(*dm, QStringLiteral("SELECT COUNT(*) FROM DEPTS"));
        EXPECT_EQ(r.failure, RemoteFailure::NoServer);
        const auto shown = notices();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].first, QStringLiteral("Server unreachable"));
        // Line one of the notice is the usual advice. Line two is "<service URL>: " followed by
        // the TLS layer's reason, matched case-insensitively against a fragment.
        const QStringList lines = shown[0].second.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), QStringLiteral("Check Internet Connection"));
        EXPECT_TRUE(lines.value(1).startsWith(c.server->serviceUrl() + QStringLiteral(": ")))
            << shown[0].second.toStdString();
        EXPECT_TRUE(lines.value(1).contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << shown[0].second.toStdString();
        // The log records the same failure as "  sql : <service URL> - TLS: " followed by the
        // reason.
        const QString logged = debugLines().join(QLatin1Char('\n'));
        EXPECT_TRUE(logged.contains(QStringLiteral("  sql : ") + c.server->serviceUrl() +
                                    QStringLiteral(" - TLS: ")))
            << logged.toStdString();
    }
}
