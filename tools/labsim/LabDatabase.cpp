/*
 * Deletes any existing database file, creates an empty one and opens it. It then runs the schema
 * script and the demo data script against it, in that order.
 */
#include "LabDatabase.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QFile>

void createLabDatabase(const QString& file, const QString& scriptDir)
{
    // A file that exists but cannot be removed stops the build with an error instead of being
    // reused.
    if (QFile::exists(file) && !QFile::remove(file))
        throw KestrovaError(QStringLiteral("cannot remove the old database %1").arg(file));
    Database::create(file, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    Database db;
    db.setDatabaseName(file);
    db.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.open();
    ScriptRunner runner(db);
    runner.runFile(scriptDir + QStringLiteral("/lab_schema.sql"));
    runner.runFile(scriptDir + QStringLiteral("/lab_demo_data.sql"));
}
