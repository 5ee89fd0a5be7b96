#pragma once

#include "platform/data/MemTable.h"
#include "platform/net/HttpClient.h"

#include <QJsonArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A laboratory simulator of its own for one test: a copy of the template
// laboratory database, a free port on 127.0.0.1, the test certificates.
// The rig (scripts/test.d/20-labsim.sh) exports where the program, the
// certificates and the template are; without it they are made on first use
// in the build tree.
class LabsimProcess
{
public:
    struct Options
    {
        bool database = true;
        QString certificate = QStringLiteral("good"); // good, expired, wronghost, elsewhere
        bool plain = false; // plain HTTP instead of HTTPS (a server the client must refuse)
        // The loopback address it listens on ("127.0.0.2" with the certificate
        // "elsewhere": a second server with a valid certificate).
        QString address = QStringLiteral("127.0.0.1");
        int procedures = 0; // when more than the demo's: the catalogue grown to this many
    };

    LabsimProcess();
    explicit LabsimProcess(const Options& options);
    ~LabsimProcess();
    LabsimProcess(const LabsimProcess&) = delete;
    LabsimProcess& operator=(const LabsimProcess&) = delete;

    quint16 port() const { return port_; }
    QString baseUrl() const; // https://ADDRESS:port (http:// when plain)
    static QString servicePath() { return QStringLiteral("/veltran/qrx80z.dll"); }
    QString serviceUrl() const { return baseUrl() + servicePath(); }

    // The login of the account 1234, the one the tests' clients use.
    static QString user() { return QStringLiteral("WebDAV"); }
    static QString password() { return QStringLiteral("test*secret pw"); }
    // The login of a second account, 2210.
    static QString secondUser() { return QStringLiteral("NORTHGATE-WS"); }
    static QString secondPassword() { return QStringLiteral("northgate*pw 2210"); }
    static qint64 secondAccount() { return 2210; }
    // The laboratory's own staff: every row, every statement.
    static QString staffUser() { return QStringLiteral("LABSTAFF"); }
    static QString staffPassword() { return QStringLiteral("staff*pw lab"); }
    static QString caFile();
    // Client settings that reach this simulator: credentials, the test
    // authority, a short time-out.
    static HttpSettings clientSettings(int timeoutMs = 5000);
    // DEPLOYMENT.INI of a program folder on the template database that
    // reaches this simulator: the database login, the web-service login,
    // the simulator as every laboratory address, the test authority.
    QByteArray deploymentFile() const;

    // The laboratory's own work on its database, as its staff: a query
    // (its result) and statements. Throws KestrovaError when refused.
    MemTable staffQuery(const QString& sql);
    void staffScript(const QString& sql);

    // Test controls.
    void fault(const QList<FormField>& fields);
    void reset();
    void setServerList(const QString& text);
    QJsonArray requests();
    // Requests whose path ends with the text.
    QJsonArray requestsTo(const QString& pathEnd);

private:
    void control(const QString& what, const QList<FormField>& fields, QByteArray* body = nullptr);

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    bool plain_ = false;
    QString address_;
};

// A loopback port on which nothing listens: connections are refused at once.
quint16 unusedLoopbackPort();
