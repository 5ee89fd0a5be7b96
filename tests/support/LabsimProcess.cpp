/*
 * Starts and drives a private laboratory simulator process for one test. The constructor writes a
 * logins file for a second account into its temporary folder and can copy the template database
 * there. It then launches the program with addresses, certificates and logins on its command line
 * and the passwords in its environment, and polls a port file until the simulator reports the port
 * it bound. That address and port form every URL afterwards: control posts form requests to the
 * simulator's /_labsim/ endpoints, and staffCall posts SQL under the staff login to the service
 * path. Certificates and the template come from rig variables or are made once in the build tree,
 * under lock files shared by parallel test processes.
 */
#include "LabsimProcess.h"

#include "platform/core/Error.h"
#include "platform/net/Compression.h"
#include "platform/net/CurlTransfer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTcpServer>
#include <QThread>

namespace {
// The build tree's root is fixed at compile time through KESTROVA_BINARY_DIR.
QString buildPath(const QString& relative)
{
    return QStringLiteral(KESTROVA_BINARY_DIR "/") + relative;
}

// A LABSIM_BIN set by the rig wins; an unset or empty variable falls back to the program built in
// the tree.
QString labsimProgram()
{
    const QString fromRig = qEnvironmentVariable("LABSIM_BIN");
    return fromRig.isEmpty() ? buildPath(QStringLiteral("bin/kestrova-labsim")) : fromRig;
}

// Certificates and the template database, made once in the build tree when
// the rig did not provide them.
QString labsimCertDir()
{
    const QString fromRig = qEnvironmentVariable("LABSIM_CERT_DIR");
    if (!fromRig.isEmpty())
        return fromRig;
    const QString dir = buildPath(QStringLiteral("test-templates/labsim-certs"));
    QDir().mkpath(buildPath(QStringLiteral("test-templates")));
    // The lock serialises parallel test processes: the first one to take it runs the script, and
    // the others wait, then find the marker file and skip it. A lock older than two minutes counts
    // as stale, so a crashed maker does not block later runs.
    QLockFile lock(dir + QStringLiteral(".lock"));
    lock.setStaleLockTime(120000);
    lock.lock();
    // Only elsewhere.crt is checked as the sign that the certificates were made.
    if (!QFile::exists(dir + QStringLiteral("/elsewhere.crt"))) {
        const int rc = QProcess::execute(
            QStringLiteral("bash"),
            {QStringLiteral(KESTROVA_SOURCE_DIR "/tools/labsim/make_certs.sh"), dir});
        if (rc != 0)
            throw KestrovaError(QStringLiteral("make_certs.sh failed"));
    }
    return dir;
}

QString labsimTemplate()
{
    const QString fromRig = qEnvironmentVariable("LABSIM_TEMPLATE_DB");
    if (!fromRig.isEmpty())
        return fromRig;
    const QString file = buildPath(QStringLiteral("test-templates/labsim-template.fdb"));
    QDir().mkpath(buildPath(QStringLiteral("test-templates")));
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(120000);
    lock.lock();
    // The database is made under a .new name and renamed only after the simulator succeeds, so a
    // half-made file is never taken for the template. A leftover .new from an aborted run is
    // removed first.
    if (!QFile::exists(file)) {
        const QString tmp = file + QStringLiteral(".new");
        QFile::remove(tmp);
        if (QProcess::execute(labsimProgram(), {QStringLiteral("--create-db"), tmp}) != 0)
            throw KestrovaError(QStringLiteral("the laboratory template database was not made"));
        QFile::rename(tmp, file);
    }
    return file;
}
} // namespace

// Listening on port 0 makes the system pick a free loopback port; closing the listener leaves
// nothing listening there.
quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString LabsimProcess::caFile()
{
    return labsimCertDir() + QStringLiteral("/ca.crt");
}

HttpSettings LabsimProcess::clientSettings(int timeoutMs)
{
    HttpSettings s;
    s.userName = user();
    s.password = password();
    s.caFile = caFile();
    s.timeoutMs = timeoutMs;
    return s;
}

LabsimProcess::LabsimProcess() : LabsimProcess(Options{}) {}

LabsimProcess::LabsimProcess(const Options& options)
    : plain_(options.plain), address_(options.address)
{
    // a second account's login, in a file for the simulator alone
    const QString logins = dir_.filePath(QStringLiteral("logins"));
    // The file holds one line, "ACCOUNT USER PASSWORD", starting with 2210. It is then limited to
    // owner read and write because it holds a password.
    QFile loginsFile(logins);
    if (!loginsFile.open(QIODevice::WriteOnly))
        throw KestrovaError(QStringLiteral("cannot write %1").arg(logins));
    loginsFile.write(QStringLiteral("%1 %2 %3\n")
                         .arg(secondAccount())
                         .arg(secondUser(), secondPassword())
                         .toUtf8());
    loginsFile.close();
    QFile::setPermissions(logins, QFile::ReadOwner | QFile::WriteOwner);
    // Port 0 lets the simulator choose its own port and write it to the port file. The address is
    // passed both as the bind address and as the host name.
    QStringList args{QStringLiteral("--bind"),       options.address,
                     QStringLiteral("--host"),       options.address,
                     QStringLiteral("--port"),       QStringLiteral("0"),
                     QStringLiteral("--port-file"),  dir_.filePath(QStringLiteral("port")),
                     QStringLiteral("--cert-dir"),   labsimCertDir(),
                     QStringLiteral("--cert"),       options.certificate,
                     QStringLiteral("--user"),       user(),
                     QStringLiteral("--logins"),     logins,
                     QStringLiteral("--staff-user"), staffUser()};
    // passwords travel in the environment, not on the command line
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LABSIM_PASSWORD"), password());
    env.insert(QStringLiteral("LABSIM_STAFF_PASSWORD"), staffPassword());
    process_.setProcessEnvironment(env);
    if (options.plain)
        args << QStringLiteral("--plain");
    // Each simulator works on its own copy of the template, so writes by one test never reach
    // another. The copy is set to owner read-write so that the simulator can change it.
    if (options.database) {
        const QString db = dir_.filePath(QStringLiteral("LABORATORY.FDB"));
        if (!QFile::copy(labsimTemplate(), db))
            throw KestrovaError(QStringLiteral("cannot copy the laboratory template"));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        args << QStringLiteral("--database") << db;
        // The procedures option only takes effect together with a database; zero keeps the
        // template's catalogue.
        if (options.procedures > 0)
            args << QStringLiteral("--procedures") << QString::number(options.procedures);
    }
    // The simulator's error output goes straight to the test's stderr, while its standard output
    // stays with the QProcess.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(labsimProgram(), args);
    if (!process_.waitForStarted(10000))
        throw KestrovaError(QStringLiteral("the simulator did not start: ") +
                            process_.errorString());
    QElapsedTimer waited;
    waited.start();
    QFile portFile(dir_.filePath(QStringLiteral("port")));
    // a grown catalogue is written before the simulator listens
    while (waited.elapsed() < (options.procedures > 0 ? 120000 : 20000)) {
        // The file may not exist yet or may still be empty. An empty read converts to 0, so the
        // loop keeps polling.
        if (portFile.open(QIODevice::ReadOnly)) {
            port_ = quint16(portFile.readAll().toUInt());
            portFile.close();
            if (port_)
                return;
        }
        // A simulator that has already exited ends the wait at once, rather than after the 20 or
        // 120 second limit.
        if (process_.state() == QProcess::NotRunning)
            break;
        QThread::msleep(20);
    }
    // Reached only on a time-out or an early exit, because a nonzero port returns above.
    throw KestrovaError(QStringLiteral("the simulator did not open its port"));
}

LabsimProcess::~LabsimProcess()
{
    // The simulator is killed rather than asked to stop. Waiting up to five seconds lets it end
    // before the member temporary folder, with its database and logins, is removed.
    process_.kill();
    process_.waitForFinished(5000);
}

QString LabsimProcess::baseUrl() const
{
    return (plain_ ? QStringLiteral("http://%1:%2") : QStringLiteral("https://%1:%2"))
        .arg(address_)
        .arg(port_);
}

QByteArray LabsimProcess::deploymentFile() const
{
    // The lines end in CRLF. The simulator's base URL stands as reports server, repository server
    // and, with a trailing slash, maker site.
    return QStringLiteral("[Database]\r\nUser=SYSDBA\r\nPassword=masterkey\r\n"
                          "[WebService]\r\nUser=%1\r\nPassword=%2\r\nReportsServer=%3\r\n"
                          "RepositoryServer=%3\r\nMakerSite=%3/\r\n"
                          "LabDatabase=127.0.0.1:VELTRAN\r\nCaFile=%4\r\n")
        .arg(user(), password(), baseUrl(), caFile())
        .toUtf8();
}

void LabsimProcess::control(const QString& what, const QList<FormField>& fields, QByteArray* body)
{
    // The raw transfer under the web client, which also reaches a plain
    // simulator (the web client refuses every address that is not https).
    const HttpSettings settings = clientSettings();
    CurlRequest request;
    request.method = QStringLiteral("POST");
    request.url = baseUrl() + QStringLiteral("/_labsim/") + what;
    request.body = formBody(fields);
    request.settings = &settings;
    const HttpResult r = runCurlTransfer(request);
    // A failed transfer throws with the control's name. On success the reply body is handed back
    // only when the caller passed somewhere to put it.
    if (!r.ok)
        throw KestrovaError(QStringLiteral("simulator control %1 failed: %2").arg(what, r.error));
    if (body)
        *body = r.body;
}

namespace {
// Uses the ordinary client settings with the staff login swapped in, and posts the SQL with the
// database name and the ZIP flag to the service path. staffQuery then gunzips the reply body, and
// staffScript ignores it.
HttpResult staffCall(const LabsimProcess& sim, const QString& path, const QString& sql)
{
    HttpSettings settings = LabsimProcess::clientSettings();
    settings.userName = LabsimProcess::staffUser();
    settings.password = LabsimProcess::staffPassword();
    CurlRequest request;
    request.method = QStringLiteral("POST");
    request.url = sim.serviceUrl() + path;
    request.body = formBody({{QStringLiteral("SQL"), sql},
                             {QStringLiteral("DB"), QStringLiteral("127.0.0.1:VELTRAN")},
                             {QStringLiteral("ZIP"), QStringLiteral("ZIP")}});
    request.settings = &settings;
    const HttpResult r = runCurlTransfer(request);
    if (!r.ok)
        throw KestrovaError(QStringLiteral("the laboratory's staff could not run %1: %2 %3")
                                .arg(sql, r.error, QString::fromUtf8(r.body)));
    return r;
}
} // namespace

MemTable LabsimProcess::staffQuery(const QString& sql)
{
    // A reply that does not decompress gives no bytes and throws, naming the statement; otherwise
    // the document loads into a new MemTable.
    const Unpacked document = gzipDecompress(staffCall(*this, QStringLiteral("/SELECT"), sql).body);
    if (!document.bytes)
        throw KestrovaError(QStringLiteral("the reply to %1 is not gzip").arg(sql));
    MemTable table;
    table.loadDocument(*document.bytes);
    return table;
}

void LabsimProcess::staffScript(const QString& sql)
{
    staffCall(*this, QStringLiteral("/SCRIPT"), sql);
}

void LabsimProcess::fault(const QList<FormField>& fields)
{
    control(QStringLiteral("fault"), fields);
}

void LabsimProcess::reset()
{
    control(QStringLiteral("reset"), {});
}

void LabsimProcess::setServerList(const QString& text)
{
    control(QStringLiteral("serverlist"), {{QStringLiteral("TEXT"), text}});
}

QJsonArray LabsimProcess::requests()
{
    QByteArray body;
    control(QStringLiteral("requests"), {}, &body);
    // Invalid JSON, or JSON that is not an array, gives an empty array.
    return QJsonDocument::fromJson(body).array();
}

QJsonArray LabsimProcess::requestsTo(const QString& pathEnd)
{
    QJsonArray out;
    // The whole request log is fetched on each call. Only entries whose "path" field ends with the
    // text are kept; for example, "/SELECT" keeps the staff queries.
    for (const QJsonValue& v : requests()) {
        if (v.toObject().value(QStringLiteral("path")).toString().endsWith(pathEnd))
            out.append(v);
    }
    return out;
}
