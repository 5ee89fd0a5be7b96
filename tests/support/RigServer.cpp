/*
 * Gives tests databases on the rig's Firebird server. Settings come from KESTROVA_FB_* environment
 * variables. databaseSpec builds a name unique to each call, createDatabase makes that file and
 * runs the schema scripts on it, and useIn writes the two files that point a program folder at it.
 */
#include "RigServer.h"

#include "TestFolder.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace RigServer {

QString unavailableReason()
{
    // Reports the first of the three required variables that is missing; the user is not checked
    // because it defaults to SYSDBA.
    for (const char* name : {"KESTROVA_FB_SERVER", "KESTROVA_FB_DATA", "KESTROVA_FB_PASSWORD"})
        if (qEnvironmentVariableIsEmpty(name))
            return QStringLiteral("%1 is not set: run the tests through scripts/test.sh, which "
                                  "starts the Firebird server of the test rig")
                .arg(QString::fromLatin1(name));
    return {};
}

QString user()
{
    const QString u = qEnvironmentVariable("KESTROVA_FB_USER");
    return u.isEmpty() ? QStringLiteral("SYSDBA") : u;
}

QString password()
{
    return qEnvironmentVariable("KESTROVA_FB_PASSWORD");
}

QString databaseSpec(const QString& name)
{
    // The process id plus an atomic counter keep names unique across processes and threads: with
    // name "orders" the specs read SERVER:DATA/orders-4242-0.fdb, then -1.
    static QAtomicInt counter;
    return QStringLiteral("%1:%2/%3-%4-%5.fdb")
        .arg(qEnvironmentVariable("KESTROVA_FB_SERVER"), qEnvironmentVariable("KESTROVA_FB_DATA"),
             name)
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1));
}

QString createDatabase(const QString& name, bool olderSchema)
{
    const QString spec = databaseSpec(name);
    Database::create(spec, user(), password());
    Database db;
    db.setDatabaseName(spec);
    db.setCredentials(user(), password());
    db.open();
    // With olderSchema only the base script runs; otherwise every current script runs, in the
    // list's order.
    const QStringList scripts =
        olderSchema ? QStringList{QStringLiteral("schema_base.sql")} : currentSchemaScripts();
    for (const QString& script : scripts)
        ScriptRunner(db).runFile(sourcePath(QStringLiteral("db/") + script));
    return spec;
}

void useIn(const TestFolder& folder, const QString& spec, const QString& workstationNo)
{
    // SERVER.TXT ends its line in CRLF, while DEPLOYMENT.INI uses plain newlines.
    folder.write(QStringLiteral("SERVER.TXT"), "SERVER=" + spec.toUtf8() + "\r\n");
    folder.write(QStringLiteral("DEPLOYMENT.INI"),
                 "[Database]\nUser=" + user().toUtf8() + "\nPassword=" + password().toUtf8() +
                     "\n[Workstation]\nNumber=" + workstationNo.toUtf8() + "\n");
}

} // namespace RigServer
