/*
 * Drives HttpClient and Downloader against a local LabsimProcess server. The server records each
 * request as JSON and, through fault(), misbehaves on the paths it is told to. The tests compare
 * what the server really received (method, body, decoded fields, headers) with what was sent. They
 * cover the 401 challenge exchange, status and size handling, time-outs, redirects, certificates,
 * and the https-only and allowed-host refusals, plus calls through a proxy. Clients take settings
 * from LabsimProcess::clientSettings with a time-out in milliseconds; changes go to a copy,
 * through setSettings, or to the client's own settings().
 */
#include "platform/net/HttpClient.h"

#include "LabsimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Returns an empty object when nothing was recorded, so later lookups yield empty values instead
// of failing.
QJsonObject lastRequest(LabsimProcess& sim)
{
    const QJsonArray all = sim.requests();
    return all.isEmpty() ? QJsonObject() : all.last().toObject();
}

// Header names match regardless of letter case. A missing header reads as "<absent>", so a test
// can tell it from an empty value.
QString header(const QJsonObject& request, const char* name)
{
    const QJsonObject headers = request.value(QStringLiteral("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QStringLiteral("<absent>");
}

class WebClient : public ::testing::Test
{
protected:
    // A new client for each use, so fields added in one case never reach the next.
    HttpClient client()
    {
        HttpClient c;
        c.setSettings(LabsimProcess::clientSettings(3000));
        return c;
    }
    QString ack() const { return sim.serviceUrl() + QStringLiteral("/ack"); }

    // Each test gets its own server, started with the "good" certificate that the certificate test
    // accepts.
    LabsimProcess sim{LabsimProcess::Options{false, QStringLiteral("good")}};
};
} // namespace

TEST_F(WebClient, FormFieldsAsTheServerReceivesThem)
{
    // onTheWire is the exact body text the server must receive. A space becomes +, and the symbols
    // listed become %XX. The characters .-_(),;@` and CR LF pass unchanged, and ë goes out as its
    // UTF-8 bytes %C3%AB.
    const struct
    {
        QString value;
        const char* onTheWire;
    } cases[] = {
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("+&*%<>#{}|\\^~[]'?!=/:$\""),
         "%2B%26%2A%25%3C%3E%23%7B%7D%7C%5C%5E%7E%5B%5D%27%3F%21%3D%2F%3A%24%22"},
        {QStringLiteral("SELECT * FROM DEPTS WHERE X='1';"),
         "SELECT+%2A+FROM+DEPTS+WHERE+X%3D%271%27;"},
        {QStringLiteral("keep.-_(),;@`"), "keep.-_(),;@`"},
        {QStringLiteral("line1\r\nline2"), "line1\r\nline2"},
        {QStringLiteral("Zoë"), "Zo%C3%AB"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        // GET and POST must behave alike: the fields travel form-encoded in the body, and the
        // query stays empty.
        for (const QString& method : {QStringLiteral("GET"), QStringLiteral("POST")}) {
            HttpClient web = client();
            web.addField(QStringLiteral("SQL"), c.value);
            // The colon in this fixed field becomes %3A, the same tail in every expected body.
            web.addField(QStringLiteral("DB"), QStringLiteral("host:VELTRAN"));
            ASSERT_TRUE(web.send(method, ack()).ok);
            const QJsonObject got = lastRequest(sim);
            EXPECT_EQ(got.value(QStringLiteral("method")).toString(), method);
            EXPECT_EQ(got.value(QStringLiteral("query")).toString(), QString())
                << "fields travel in the body, not the address";
            EXPECT_EQ(got.value(QStringLiteral("body")).toString(),
                      QStringLiteral("SQL=") + QString::fromUtf8(c.onTheWire) +
                          QStringLiteral("&DB=host%3AVELTRAN"))
                << c.onTheWire;
            const QJsonArray fields = got.value(QStringLiteral("fields")).toArray();
            ASSERT_EQ(fields.size(), 2);
            // The server's decoded first field must equal the original value, so the encoding
            // round-trips.
            EXPECT_EQ(fields[0].toArray()[1].toString(), c.value);
            EXPECT_EQ(header(got, "Content-Type"),
                      QStringLiteral("application/x-www-form-urlencoded"));
        }
    }
}

TEST_F(WebClient, EnvelopeHeadersAndChallengeFirst)
{
    HttpClient web = client();
    ASSERT_TRUE(web.get(ack()).ok);
    const QJsonArray all = sim.requests();
    // The client sends no credentials up front: the ack takes two requests.
    ASSERT_EQ(all.size(), 2) << "a first request without credentials, then one in answer to 401";
    EXPECT_FALSE(all[0].toObject().value(QStringLiteral("hadCredentials")).toBool());
    const QJsonObject second = all[1].toObject();
    EXPECT_TRUE(second.value(QStringLiteral("authorized")).toBool());
    // The recorded Authorization header is compared as the bare scheme name.
    EXPECT_EQ(header(second, "Authorization"), QStringLiteral("Basic"));
    EXPECT_EQ(header(second, "User-Agent"),
              QStringLiteral("Mozilla/4.0 (compatible; Clever Internet Suite 6.2)"));
    EXPECT_EQ(header(second, "Accept"), QStringLiteral("*/*"));
    EXPECT_EQ(header(second, "Accept-Encoding"), QStringLiteral("gzip, deflate"));
    EXPECT_EQ(header(second, "Connection"), QStringLiteral("Keep-Alive"));
    EXPECT_EQ(header(second, "Content-Type"), QStringLiteral("<absent>"))
        << "a GET without fields has no body";
    EXPECT_EQ(second.value(QStringLiteral("body")).toString(), QString());

    HttpSettings wrong = LabsimProcess::clientSettings(3000);
    wrong.password = QStringLiteral("not it");
    // setSettings replaces the credentials on the same client. A wrong password fails with status
    // 401 kept in the result.
    web.setSettings(wrong);
    const HttpResult refused = web.get(ack());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 401);
}

TEST_F(WebClient, StatusBodiesAndRedirects)
{
    // Statuses below 400 count as ok (399 does), while 404 and 500 fail with their code. A chunked
    // gzip reply is unpacked to start with "ACK ", and a relative location is followed to a 200.
    const struct
    {
        QList<FormField> fault;
        bool ok;
        int status;
        QByteArray body; // empty: not checked
    } cases[] = {
        {{{QStringLiteral("empty"), QStringLiteral("1")}}, true, 200, {}},
        {{{QStringLiteral("status"), QStringLiteral("404")}}, false, 404, {}},
        {{{QStringLiteral("status"), QStringLiteral("500")}}, false, 500, {}},
        {{{QStringLiteral("status"), QStringLiteral("399")}}, true, 399, {}},
        {{{QStringLiteral("chunked"), QStringLiteral("1")},
          {QStringLiteral("gzip_encoded"), QStringLiteral("1")}},
         true,
         200,
         "ACK "},
        {{{QStringLiteral("location"), QStringLiteral("/elsewhere/veltran/qrx80z.dll/ack")}},
         true,
         200,
         "ACK "},
    };
    for (const auto& c : cases) {
        sim.reset();
        // Each case restricts its fault to the ack path with times set to 1, after a reset of the
        // server.
        QList<FormField> fault = c.fault;
        fault << FormField{QStringLiteral("path"), QStringLiteral("/veltran/qrx80z.dll/ack")}
              << FormField{QStringLiteral("times"), QStringLiteral("1")};
        sim.fault(fault);
        HttpClient web = client();
        web.addField(QStringLiteral("ID"), QStringLiteral("x"));
        const HttpResult r = web.post(ack());
        EXPECT_EQ(r.ok, c.ok) << fault.first().name.toStdString();
        EXPECT_EQ(r.status, c.status) << fault.first().name.toStdString();
        if (!c.body.isEmpty()) {
            EXPECT_TRUE(r.body.startsWith(c.body)) << r.body.constData();
        }
        // The "empty" case is a 200 with no expected body, so the body itself must be empty.
        if (c.ok && c.status == 200 && c.body.isEmpty()) {
            EXPECT_TRUE(r.body.isEmpty());
        }
    }
}

TEST_F(WebClient, AReplyLargerThanTheLimitFailsWithItsReason)
{
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ack")},
               {QStringLiteral("chunked"), QStringLiteral("1")},
               {QStringLiteral("gzip_encoded"), QStringLiteral("1")}});
    HttpClient web = client();
    const HttpResult whole = web.get(ack());
    ASSERT_TRUE(whole.ok) << whole.error.toStdString();
    // the limit holds for the body as it is once unpacked
    web.settings().maxReplyBytes = whole.body.size();
    // The limit is met by the exact unpacked size of a chunked gzip reply, so the size is counted
    // after decoding and equality passes.
    EXPECT_TRUE(web.get(ack()).ok);
    web.settings().maxReplyBytes = 10;
    const HttpResult r = web.get(ack());
    EXPECT_FALSE(r.ok);
    // Over the limit the body is dropped and the error names the limit.
    EXPECT_EQ(r.error, QStringLiteral("the reply is larger than 10 bytes"));
    EXPECT_TRUE(r.body.isEmpty());
}

TEST_F(WebClient, DeadSilentAndDroppingServersFail)
{
    // Three faults chosen by path: an answer delayed two minutes, a dropped connection, and a
    // reply that trickles with 60-second gaps.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/slow/")},
               {QStringLiteral("delay_ms"), QStringLiteral("120000")}});
    sim.fault({{QStringLiteral("path"), QStringLiteral("/drop/")},
               {QStringLiteral("drop"), QStringLiteral("1")}});
    sim.fault({{QStringLiteral("path"), QStringLiteral("/stalls/")},
               {QStringLiteral("trickle_ms"), QStringLiteral("60000")}});
    HttpClient web = client();
    // 800 ms is far below either wait the faults impose.
    web.settings().timeoutMs = 800;

    // The server would answer after two minutes; the time-out ends the wait
    // long before (a bound generous enough for a loaded machine). So does a
    // reply that stops half-way.
    for (const char* silent : {"/slow/ack", "/stalls/ack"}) {
        QElapsedTimer t;
        t.start();
        const HttpResult r = web.get(sim.baseUrl() + QString::fromLatin1(silent));
        EXPECT_FALSE(r.ok) << silent;
        EXPECT_TRUE(r.error.contains(QLatin1String("timed out"))) << r.error.toStdString();
        EXPECT_LT(t.elapsed(), 50000) << silent;
    }

    HttpResult r = web.get(sim.baseUrl() + QStringLiteral("/drop/ack"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());

    // Nothing listens on this port, so no reply arrives and the status stays 0.
    r = web.get(QStringLiteral("https://127.0.0.1:%1/ack").arg(unusedLoopbackPort()));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
}

// The time-out is for connecting and for silence: a reply that keeps coming
// may take far longer than the time-out as a whole.
TEST(WebClientTimeOut, ASlowButSteadyLargeReplyArrivesWhole)
{
    LabsimProcess sim;
    HttpClient web;
    web.setSettings(LabsimProcess::clientSettings(1000));
    // clearRequest empties the fields before each call, so the fast and the slow call send the
    // same two fields.
    const auto select = [&web, &sim] {
        web.clearRequest();
        web.addField(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM WEB_PROCEDURES"));
        web.addField(QStringLiteral("DB"), QStringLiteral("127.0.0.1:VELTRAN"));
        return web.get(sim.serviceUrl() + QStringLiteral("/SELECT"));
    };
    const HttpResult fast = select();
    ASSERT_TRUE(fast.ok) << fast.error.toStdString();
    // Over 20000 bytes, so the trickle is spread over several pieces.
    ASSERT_GT(fast.body.size(), 20000);

    // eight pieces 600 ms apart: over four seconds in all, never a second silent
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("trickle_ms"), QStringLiteral("600")}});
    QElapsedTimer t;
    t.start();
    const HttpResult slow = select();
    EXPECT_TRUE(slow.ok) << slow.error.toStdString();
    // At least 4000 ms proves the trickle took place. Success anyway shows the 1000 ms time-out
    // starts again with each piece.
    EXPECT_GE(t.elapsed(), 4000);
    EXPECT_EQ(slow.body, fast.body);
}

// Credentials and data go only to https addresses: anything else is refused
// before a connection is made.
TEST(WebClientAddresses, OnlyHttpsAddressesAreCalled)
{
    LabsimProcess plain(LabsimProcess::Options{false, QStringLiteral("good"), true});
    LabsimProcess secure(LabsimProcess::Options{false, QStringLiteral("good")});
    const QString plainAck = plain.serviceUrl() + QStringLiteral("/ack");
    // The plain server's address starts with http:, which the cases rewrite. Refused are http in
    // either case, an address without a scheme, ftp, and https without a host; https in either
    // letter case is called.
    const struct
    {
        QString address;
        bool called;
    } cases[] = {
        {plainAck, false},
        {QString(plainAck).replace(QStringLiteral("http:"), QStringLiteral("HTTP:")), false},
        {QString(plainAck).remove(QStringLiteral("http://")), false},
        {QStringLiteral("ftp://127.0.0.1:%1/ack").arg(plain.port()), false},
        {QStringLiteral("https:///veltran/qrx80z.dll/ack"), false},
        {secure.serviceUrl() + QStringLiteral("/ack"), true},
        {QString(secure.serviceUrl()).replace(QStringLiteral("https:"), QStringLiteral("HTTPS:")) +
             QStringLiteral("/ack"),
         true},
    };
    HttpClient web;
    web.setSettings(LabsimProcess::clientSettings(3000));
    Downloader download;
    download.setSettings(LabsimProcess::clientSettings(3000));
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::number(++n));
        web.clearRequest();
        web.addField(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM PATFILE"));
        // HttpClient and Downloader must refuse the same addresses, and a refused download creates
        // no file.
        const HttpResult r = web.post(c.address);
        EXPECT_EQ(r.ok, c.called) << c.address.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(r.refused, !c.called) << c.address.toStdString();
        const HttpResult d = download.download(c.address, file);
        EXPECT_EQ(d.refused, !c.called) << c.address.toStdString();
        EXPECT_EQ(QFile::exists(file), c.called) << c.address.toStdString();
        if (!c.called) {
            EXPECT_TRUE(r.error.contains(QStringLiteral("is not an https address")))
                << r.error.toStdString();
            EXPECT_EQ(r.status, 0);
        }
    }
    // The plain server's own record confirms that the refusals opened no connection to it.
    EXPECT_TRUE(plain.requests().isEmpty()) << "the plain server saw a request";
}

// A redirect within the server's own origin is repeated with the same
// method and body; one that leaves it is not followed at all.
TEST_F(WebClient, RedirectsStayWithTheServer)
{
    const QString service = LabsimProcess::servicePath();
    const QString elsewhere = QStringLiteral("/elsewhere") + service + QStringLiteral("/ack");
    const struct
    {
        const char* name;
        QString location;
        bool followed;
    } cases[] = {
        {"a path on the same server", elsewhere, true},
        {"the same server written out", sim.baseUrl() + elsewhere, true},
        {"another host name", QStringLiteral("https://localhost:%1").arg(sim.port()) + elsewhere,
         false},
        {"another port",
         QStringLiteral("https://127.0.0.1:%1").arg(unusedLoopbackPort()) + elsewhere, false},
        {"plain http", QStringLiteral("http://127.0.0.1:%1").arg(sim.port()) + elsewhere, false},
    };
    for (const auto& c : cases) {
        for (const QString& method : {QStringLiteral("GET"), QStringLiteral("POST")}) {
            sim.reset();
            sim.fault({{QStringLiteral("path"), QStringLiteral("/first/")},
                       {QStringLiteral("location"), c.location},
                       {QStringLiteral("times"), QStringLiteral("1")}});
            HttpClient web = client();
            web.addField(QStringLiteral("SQL"), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            web.addField(QStringLiteral("DB"), QStringLiteral("127.0.0.1:VELTRAN"));
            // The request goes to /first/…, which the fault redirects once to the case's location.
            const HttpResult r = web.send(method, sim.baseUrl() + QStringLiteral("/first") +
                                                      service + QStringLiteral("/ack"));
            EXPECT_EQ(r.ok, c.followed) << c.name << " " << r.error.toStdString();
            EXPECT_EQ(r.refused, !c.followed) << c.name;
            // requestsTo collects what reached the redirect target, which must be nothing when the
            // redirect is refused.
            const QJsonArray there = sim.requestsTo(elsewhere);
            if (!c.followed) {
                EXPECT_TRUE(r.error.contains(QStringLiteral("another server")))
                    << r.error.toStdString();
                EXPECT_TRUE(there.isEmpty()) << c.name;
                continue;
            }
            ASSERT_FALSE(there.isEmpty()) << c.name;
            const QJsonObject last = there.last().toObject();
            EXPECT_EQ(last.value(QStringLiteral("method")).toString(), method) << c.name;
            // The repeated request keeps its credentials, its method (POST stays POST) and its
            // body, with $ sent as %24.
            EXPECT_TRUE(last.value(QStringLiteral("authorized")).toBool()) << c.name;
            EXPECT_EQ(last.value(QStringLiteral("body")).toString(),
                      QStringLiteral("SQL=SELECT+1+FROM+RDB%24DATABASE&DB=127.0.0.1%3AVELTRAN"))
                << c.name;
        }
    }

    // a server that redirects to itself for ever
    sim.reset();
    // This fault has no times limit, so every request under /loop/ is redirected again.
    sim.fault({{QStringLiteral("path"), QStringLiteral("/loop/")},
               {QStringLiteral("location"), QStringLiteral("/loop/ack")}});
    HttpClient web = client();
    const HttpResult r = web.get(sim.baseUrl() + QStringLiteral("/loop/ack"));
    EXPECT_FALSE(r.ok);
    // The client gives up after 15 redirects and says so at the start of the error.
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("more than 15 redirects")))
        << r.error.toStdString();
}

// Clearing the CA file makes even the good certificate fail. Expired and wrong-host certificates
// fail even with the authority.
TEST(WebClientCertificates, OnlyAValidCertificateForTheHostIsAccepted)
{
    const struct
    {
        const char* certificate;
        bool withAuthority;
        bool ok;
    } cases[] = {
        {"good", true, true},
        {"good", false, false},
        {"expired", true, false},
        {"wronghost", true, false},
    };
    for (const auto& c : cases) {
        // A new server per case, serving that case's certificate.
        LabsimProcess sim(LabsimProcess::Options{false, QString::fromLatin1(c.certificate)});
        HttpClient web;
        HttpSettings s = LabsimProcess::clientSettings(3000);
        if (!c.withAuthority)
            s.caFile.clear();
        web.setSettings(s);
        const HttpResult r = web.get(sim.serviceUrl() + QStringLiteral("/ack"));
        EXPECT_EQ(r.ok, c.ok) << c.certificate << " " << r.error.toStdString();
    }
}

TEST_F(WebClient, DownloaderReplacesTheFileOnlyOnSuccess)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("servers_dns_emp.ini"));
    Downloader d;
    HttpSettings s = LabsimProcess::clientSettings(3000);
    // This Downloader runs without user name or password.
    s.userName.clear();
    s.password.clear();
    d.setSettings(s);
    ASSERT_TRUE(d.download(sim.baseUrl() + QStringLiteral("/servers_dns_emp.ini"), file).ok);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    // The served file names the server's own base URL after BACK=.
    EXPECT_TRUE(first.contains(QByteArray(QByteArray("BACK=") + sim.baseUrl().toUtf8())));

    sim.fault({{QStringLiteral("path"), QStringLiteral("servers_dns_emp")},
               {QStringLiteral("status"), QStringLiteral("404")}});
    // Neither a 404 nor an unreachable server touches the file: it stays byte for byte the first
    // download.
    EXPECT_FALSE(d.download(sim.baseUrl() + QStringLiteral("/servers_dns_emp.ini"), file).ok);
    EXPECT_FALSE(
        d.download(QStringLiteral("https://127.0.0.1:%1/x").arg(unusedLoopbackPort()), file).ok);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
}

TEST_F(WebClient, ProxyCarriesTheCallsWithItsCredentials)
{
    const QString host = qEnvironmentVariable("PROXY_HOST");
    if (host.isEmpty())
        GTEST_SKIP() << "no proxy in this rig (scripts/test.d/25-proxy.sh)";
    ProxySettings proxy{true, host, qEnvironmentVariable("PROXY_PORT").toInt(),
                        qEnvironmentVariable("PROXY_USER"), qEnvironmentVariable("PROXY_PASS")};
    HttpClient web = client();
    web.setProxy(proxy);
    web.addField(QStringLiteral("ID"), QStringLiteral("via-proxy"));
    ASSERT_TRUE(web.post(ack()).ok);

    QFile log(qEnvironmentVariable("PROXY_LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The proxy log must show a CONNECT to the simulator's port, which proves the https call went
    // through the proxy.
    EXPECT_TRUE(
        log.readAll().contains(QStringLiteral("CONNECT 127.0.0.1:%1").arg(sim.port()).toUtf8()));

    proxy.password = QStringLiteral("wrong");
    web.setProxy(proxy);
    // A wrong proxy password makes the call fail.
    EXPECT_FALSE(web.post(ack()).ok);
}

TEST(WebClientAddresses, OnlyAllowedHostsAreCalledWhenTheSettingsNameThem)
{
    const QString address = QStringLiteral("https://Lab.Example:8443/veltran/qrx80z.dll/ack");
    // No list means no restriction, and an empty list allows nothing. Matching ignores letter case
    // and surrounding spaces but needs the whole host, so neither a longer name nor a part of it
    // matches.
    const struct
    {
        const char* name;
        std::optional<QStringList> allowed;
        bool called;
    } cases[] = {
        {"no list", std::nullopt, true},
        {"an empty list", QStringList(), false},
        {"the host in other letter case", QStringList{QStringLiteral("lab.example")}, true},
        {"the host among others",
         QStringList{QStringLiteral("a.example"), QStringLiteral(" LAB.EXAMPLE ")}, true},
        {"another host", QStringList{QStringLiteral("lab.example.net")}, false},
        {"a part of the host", QStringList{QStringLiteral("example")}, false},
    };
    for (const auto& c : cases) {
        HttpSettings settings;
        settings.allowedHosts = c.allowed;
        EXPECT_EQ(IsAllowedHost(settings, address), c.called) << c.name;
        HttpClient web;
        web.setSettings(settings);
        // Only refused cases are sent. The refusal must come back marked refused, with an error
        // naming DEPLOYMENT.INI.
        if (!c.called) {
            const HttpResult r = web.get(address);
            EXPECT_TRUE(r.refused) << c.name;
            EXPECT_TRUE(r.error.contains(QStringLiteral("DEPLOYMENT.INI"))) << c.name;
        }
    }
}
