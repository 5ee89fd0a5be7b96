#include "app/SchemaUpgrade.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QFile>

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

QString SchemaUpgrade::probeColumn(int step)
{
    switch (step) {
    case 1:
        return QStringLiteral("INSID");
    case 2:
        return QStringLiteral("RLABID");
    case 3:
        return QStringLiteral("HL7ZE");
    default:
        throw KestrovaError(QStringLiteral("There is no upgrade step %1.").arg(step));
    }
}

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
    const QString column = probeColumn(step);
    const QString script = scriptText(step);
    Database db;
    db.setDatabaseName(path_);
    db.setCredentials(user_, password_);
    db.open();
    const ResultRows probe = db.select(QStringLiteral("select rdb$field_name as UpdateField\n"
                                                      "from rdb$relation_fields\n"
                                                      "where rdb$relation_name='PATFILE' and "
                                                      "rdb$field_name=:UpField"),
                                       {column});
    const QString found =
        probe.isEmpty() ? QString() : probe.value(0, QStringLiteral("UPDATEFIELD")).toString();
    if (found.trimmed() != column) {
        upgraded_ = true;
        ScriptRunner(db).run(script);
    }
    db.close();
}

void SchemaUpgrade::CreateDatabase(const QString& databasePath, const QString& user,
                                   const QString& password)
{
    Database::create(databasePath, user, password);
    Database db;
    db.setDatabaseName(databasePath);
    db.setCredentials(user, password);
    db.open();
    ScriptRunner runner(db);
    for (int step = 0; step <= 3; ++step)
        runner.run(scriptText(step));
}
