// kestrova-labsim: the laboratory's web service for tests and the demo.
// Serves HTTPS on the loopback address with a certificate from a test
// authority, runs the received SQL on its own Firebird database.

#include "GeneratedCatalogue.h"
#include "HttpServer.h"
#include "LabDatabase.h"
#include "LabService.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

#ifndef LABSIM_SQL_DIR
// Falls back to the current folder when the build gives no folder for the schema.
#define LABSIM_SQL_DIR "."
#endif

namespace {
QSslConfiguration tlsFor(const QString& certDir, const QString& mode)
{
    // "good" reads server.crt and server.key. Any other mode is used as the file name itself, so
    // "expired" reads expired.crt and expired.key.
    const QString base = certDir + QLatin1Char('/') +
                         (mode == QLatin1String("good") ? QStringLiteral("server") : mode);
    QFile certFile(base + QStringLiteral(".crt"));
    QFile keyFile(base + QStringLiteral(".key"));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("cannot read %1.crt / %1.key (run make_certs.sh)").arg(base));
    // Every certificate in the PEM file is read, so the file can hold a whole chain.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull())
        throw KestrovaError(
            QStringLiteral("the certificate or key in %1 is not usable").arg(certDir));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // This is the server side, so VerifyNone only means that clients are not asked for a
    // certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// Parses the options, opens or creates the database, sets up the logins, listens, and then
// publishes the server list and help addresses, which depend on the actual port. Every
// KestrovaError thrown here ends the program through main.
int run(QCoreApplication& app)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Laboratory web-service simulator"));
    p.addHelpOption();
    const QCommandLineOption bind(QStringLiteral("bind"), QStringLiteral("address to listen on"),
                                  QStringLiteral("addr"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port (0: any free)"),
                                  QStringLiteral("n"), QStringLiteral("8443"));
    const QCommandLineOption portFile(QStringLiteral("port-file"),
                                      QStringLiteral("write the port here once listening"),
                                      QStringLiteral("file"));
    const QCommandLineOption certDir(QStringLiteral("cert-dir"),
                                     QStringLiteral("folder made by make_certs.sh"),
                                     QStringLiteral("dir"));
    const QCommandLineOption cert(QStringLiteral("cert"),
                                  QStringLiteral("good, expired or wronghost"),
                                  QStringLiteral("mode"), QStringLiteral("good"));
    const QCommandLineOption plain(QStringLiteral("plain"), QStringLiteral("plain HTTP, no TLS"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("laboratory database file"),
                                      QStringLiteral("file"));
    const QCommandLineOption fresh(QStringLiteral("fresh"),
                                   QStringLiteral("make the database file afresh first"));
    const QCommandLineOption createOnly(QStringLiteral("create-db"),
                                        QStringLiteral("make a database file and stop"),
                                        QStringLiteral("file"));
    const QCommandLineOption sqlDir(QStringLiteral("sql-dir"),
                                    QStringLiteral("folder of lab_schema.sql"),
                                    QStringLiteral("dir"), QStringLiteral(LABSIM_SQL_DIR));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("service user name of the demo account; its "
                                                 "password comes from LABSIM_PASSWORD"),
                                  QStringLiteral("name"));
    const QCommandLineOption account(QStringLiteral("account"),
                                     QStringLiteral("the account of --user"), QStringLiteral("n"),
                                     QStringLiteral("1234"));
    const QCommandLineOption logins(QStringLiteral("logins"),
                                    QStringLiteral("file of further logins, lines \"ACCOUNT USER "
                                                   "PASSWORD\" (keep it for its owner alone)"),
                                    QStringLiteral("file"));
    const QCommandLineOption staffUser(
        QStringLiteral("staff-user"),
        QStringLiteral("login of the laboratory's own staff (every row, every statement); its "
                       "password comes from LABSIM_STAFF_PASSWORD"),
        QStringLiteral("name"));
    const QCommandLineOption servicePath(
        QStringLiteral("service-path"), QStringLiteral("path announced in the server list"),
        QStringLiteral("path"), QStringLiteral("/veltran/qrx80z.dll"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("host name announced in the server list"),
                                  QStringLiteral("name"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption procedures(
        QStringLiteral("procedures"),
        QStringLiteral("grow the catalogue to this many procedures, with usage history"),
        QStringLiteral("n"));
    p.addOptions({bind, port, portFile, certDir, cert, plain, database, fresh, createOnly, sqlDir,
                  user, account, logins, staffUser, servicePath, host, procedures});
    p.process(app);

    // Returns before any login, certificate or listening check, so making a database needs no
    // passwords.
    if (p.isSet(createOnly)) {
        createLabDatabase(p.value(createOnly), p.value(sqlDir));
        return 0;
    }

    std::unique_ptr<Database> db;
    if (p.isSet(database)) {
        // Relative paths are resolved against the current folder.
        const QString file = QDir(p.value(database)).absolutePath();
        if (p.isSet(fresh) || !QFile::exists(file))
            createLabDatabase(file, p.value(sqlDir));
        db = std::make_unique<Database>();
        db->setDatabaseName(file);
        // This connection is the laboratory's own, which databaseFor hands to staff logins.
        db->setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db->open();
        if (p.isSet(procedures)) {
            bool ok = false;
            const int n = p.value(procedures).toInt(&ok);
            // toInt failure, negative numbers and numbers above one million are all refused before
            // the catalogue grows.
            if (!ok || n < 0 || n > 1000000)
                throw KestrovaError(
                    QStringLiteral("--procedures needs a number from 0 to 1000000"));
            growCatalogue(*db, n);
        }
    } else if (p.isSet(procedures)) {
        // Without --database the service runs with a null database, and the banner says "(no
        // database)".
        throw KestrovaError(QStringLiteral("--procedures needs --database"));
    }

    // Passwords come from the environment or a file, never from the command
    // line, where every user of the machine could read them.
    LabService::Options options;
    const QString password = qEnvironmentVariable("LABSIM_PASSWORD");
    if (p.value(user).isEmpty() || password.isEmpty())
        throw KestrovaError(QStringLiteral("--user and LABSIM_PASSWORD are needed"));
    // A non-numeric --account becomes account 0.
    options.logins.add(p.value(user), password, p.value(account).toLongLong());
    if (p.isSet(logins))
        options.logins.addFile(p.value(logins));
    if (p.isSet(staffUser)) {
        const QString staffPassword = qEnvironmentVariable("LABSIM_STAFF_PASSWORD");
        if (staffPassword.isEmpty())
            throw KestrovaError(QStringLiteral("--staff-user needs LABSIM_STAFF_PASSWORD"));
        options.logins.add(p.value(staffUser), staffPassword, 0, true);
    }
    LabService service(std::move(options), db.get());

    // The lambda holds service by reference. Both service and server are locals of run, and the
    // event loop runs inside run, so service lives as long as the server can call it.
    HttpServer server([&service](const HttpRequest& r) { return service.handle(r); });
    std::optional<QSslConfiguration> tls;
    if (!p.isSet(plain)) {
        // --cert-dir takes precedence over LABSIM_CERT_DIR.
        QString dir = p.value(certDir);
        if (dir.isEmpty())
            dir = qEnvironmentVariable("LABSIM_CERT_DIR");
        if (dir.isEmpty())
            throw KestrovaError(QStringLiteral("--cert-dir (or LABSIM_CERT_DIR) is needed"));
        tls = tlsFor(dir, p.value(cert));
    }
    // Port "0" lets the system choose, and server.port() below reads back the port actually bound.
    if (!server.listen(QHostAddress(p.value(bind)), quint16(p.value(port).toUInt()), tls))
        throw KestrovaError(QStringLiteral("cannot listen: %1").arg(server.errorString()));

    const QString scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
    const QString base = QStringLiteral("%1://%2:%3").arg(scheme, p.value(host)).arg(server.port());
    service.setServerList(
        QStringLiteral("[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%1\r\nWEB.SERVICE=%2\r\n")
            .arg(base, p.value(servicePath)));
    service.publishHelp(base);
    if (p.isSet(portFile)) {
        // QSaveFile writes to a temporary file and commit puts it in place, so a script waiting
        // for the port file never reads half of it. A file that cannot be opened is skipped
        // without an error.
        QSaveFile f(p.value(portFile));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(server.port()));
            f.commit();
        }
    }
    // Printed only after listening succeeded, so a reader of standard output knows the server is
    // ready. The flush matters when output goes to a pipe and is buffered.
    std::printf("labsim: listening on %s%s\n", base.toUtf8().constData(),
                db ? "" : " (no database)");
    std::fflush(stdout);
    // The database engine takes over the termination signals when it
    // attaches; the simulator ends at once on them (its database is safe on
    // disk after every statement).
    struct sigaction quit = {};
    // A lambda without captures converts to the plain function pointer sa_handler needs. _exit
    // skips destructors and atexit handlers and may be called from a signal handler.
    quit.sa_handler = [](int) { _exit(0); };
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &quit, nullptr);
    // Returns the event loop's exit code, which main passes on.
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    // Made before run because the parser reads the application's arguments.
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kestrova-labsim"));
    try {
        return run(app);
    } catch (const KestrovaError& e) {
        std::fprintf(stderr, "kestrova-labsim: %s\n", e.text().toUtf8().constData());
        return 1;
    }
}
