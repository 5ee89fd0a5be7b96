#include "app/SchemaUpgrade.h"

#include "app/UpgradeLock.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <cerrno>
#include <csignal>
#include <unistd.h>

static void initSchemaResources()
{
    Q_INIT_RESOURCE(schema);
}

SchemaUpgrade::SchemaUpgrade(const QString& databasePath, const QString& user,
                             const QString& password)
    : path_(databasePath), user_(user), password_(password)
{
    initSchemaResources();
}

namespace {
// What marks each step as done: a column of a table, for a step that only
// redefines procedures a comment on a procedure (written last), or for a
// step that adds triggers the trigger it makes last.
struct Probe
{
    enum Kind
    {
        Column,
        ProcedureComment,
        Trigger
    };
    const char* table;  // or the procedure, or the trigger
    const char* column; // or the comment the procedure carries (unused for a trigger)
    Kind kind = Column;
};
constexpr Probe kProbes[SchemaUpgrade::StepCount] = {
    {"PATFILE", "INSID"},
    {"PATFILE", "RLABID"},
    {"PATFILE", "HL7ZE"},
    {"IMPORTED_FILES", "FILE_KEY"},
    {"GET_BARCODES", "groups continue across rows", Probe::ProcedureComment},
    {"WORKSTATION_CONFIG", "WORKSTATION"},
    {"SEND_LOCK", "HOLDER"},
    {"PATFILEDAILY_LIST_CHANGED", "", Probe::Trigger},
    {"PAT_EXPORT", "lines found through the patient index", Probe::ProcedureComment},
};

const Probe& probeOf(int step)
{
    if (step < 1 || step > SchemaUpgrade::StepCount)
        throw KestrovaError(QStringLiteral("There is no upgrade step %1.").arg(step));
    return kProbes[step - 1];
}

bool stepDone(const Database& db, int step)
{
    const Probe& probe = probeOf(step);
    const QString name = QString::fromLatin1(probe.table);
    const QString mark = QString::fromLatin1(probe.column);
    switch (probe.kind) {
    case Probe::ProcedureComment:
        return !db.select(QStringLiteral("select 1 as FOUND from rdb$procedures\n"
                                         "where rdb$procedure_name=:UpProc and "
                                         "cast(rdb$description as varchar(200))=:UpMark"),
                          {name, mark})
                    .isEmpty();
    case Probe::Trigger:
        return !db.select(QStringLiteral("select 1 as FOUND from rdb$triggers\n"
                                         "where rdb$trigger_name=:UpTrigger"),
                          {name})
                    .isEmpty();
    case Probe::Column:
        break;
    }
    return !db.select(QStringLiteral("select 1 as FOUND\n"
                                     "from rdb$relation_fields\n"
                                     "where rdb$relation_name=:UpTable and "
                                     "rdb$field_name=:UpField"),
                      {name, mark})
                .isEmpty();
}
} // namespace

QString SchemaUpgrade::scriptText(int step)
{
    initSchemaResources();
    const QString name = step == 0 ? QStringLiteral(":/db/schema_base.sql")
                                   : QStringLiteral(":/db/upgrade_%1.sql").arg(step);
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(QStringLiteral("The upgrade script %1 is missing.").arg(name));
    return QString::fromUtf8(f.readAll());
}

void SchemaUpgrade::UpgradeStep(int step)
{
    const QString script = scriptText(step);
    Database db;
    db.setDatabaseName(path_);
    db.setCredentials(user_, password_);
    db.open();
    if (!stepDone(db, step)) {
        upgraded_ = true;
        // One transaction per step: a statement the server rejects leaves
        // the file as it was before the step, and the next start runs the
        // whole step again.
        QSqlDatabase& handle = db.handle();
        if (!handle.transaction())
            throw KestrovaError(QStringLiteral("Cannot start the upgrade step %1: %2")
                                    .arg(step)
                                    .arg(handle.lastError().text()));
        try {
            ScriptRunner(db).run(script);
        } catch (...) {
            handle.rollback();
            throw;
        }
        if (!handle.commit())
            throw KestrovaError(QStringLiteral("Cannot complete the upgrade step %1: %2")
                                    .arg(step)
                                    .arg(handle.lastError().text()));
    }
    db.close();
}

QList<int> SchemaUpgrade::UpgradeDatabase(const QString& databasePath, const QString& user,
                                          const QString& password)
{
    // one workstation at a time: the next waits, then finds nothing to do
    const UpgradeLock lock(databasePath, user, password);
    QList<int> ran;
    for (int step = 1; step <= StepCount; ++step) {
        SchemaUpgrade upgrade(databasePath, user, password);
        upgrade.UpgradeStep(step);
        if (upgrade.upgraded())
            ran << step;
    }
    return ran;
}

namespace {
// The base schema and every step on a new, empty database, run through the
// same script runner; the connection is closed again on return.
void buildSchema(const QString& spec, const QString& user, const QString& password)
{
    Database db;
    db.setDatabaseName(spec);
    db.setCredentials(user, password);
    db.open();
    ScriptRunner runner(db);
    for (int step = 0; step <= SchemaUpgrade::StepCount; ++step)
        runner.run(SchemaUpgrade::scriptText(step));
}

// Removes the files that builds of this database left when their process
// died (power loss, a killed init): their process no longer exists.
void removeAbandonedBuilds(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    QDir folder = info.absoluteDir();
    const QString prefix = info.fileName() + QStringLiteral(".building-");
    const QStringList left = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files);
    for (const QString& name : left) {
        bool ok = false;
        const pid_t pid = name.mid(prefix.size()).toInt(&ok);
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            folder.remove(name);
    }
}
} // namespace

void SchemaUpgrade::CreateDatabase(const QString& databasePath, const QString& user,
                                   const QString& password)
{
    // A file is built under a name of its own and renamed into place once
    // complete, so a failed build never leaves a file under the real name.
    // On a server the database is built where it stays, and removed again
    // when the build fails.
    const bool onServer = Database::namesServer(databasePath);
    const QString target =
        onServer ? databasePath : databasePath + QStringLiteral(".building-%1").arg(::getpid());
    if (!onServer)
        removeAbandonedBuilds(databasePath);
    Database::create(target, user, password);
    try {
        buildSchema(target, user, password);
    } catch (...) {
        if (onServer) {
            try {
                Database::drop(target, user, password);
            } catch (const KestrovaError&) {
                // the build's own error is the one to report
            }
        } else {
            QFile::remove(target);
        }
        throw;
    }
    if (!onServer && !QFile::rename(target, databasePath)) {
        QFile::remove(target);
        throw KestrovaError(QStringLiteral("Cannot move the new database into place as \"%1\" "
                                           "(a file of that name may have appeared meanwhile).")
                                .arg(databasePath));
    }
}
