#include "CliDatabase.h"

#include "app/DatabaseCheck.h"
#include "app/DeploymentSettings.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"

bool programDatabaseExists()
{
    return CheckProgramDatabase(programFolder()).ok;
}

std::unique_ptr<Database> openProgramDatabase()
{
    const QString folder = programFolder();
    if (!programDatabaseExists())
        throw KestrovaError(
            QStringLiteral("There is no database in %1 (run init first).").arg(folder));
    const DeploymentSettings d = DeploymentSettings::load(folder);
    auto db = std::make_unique<Database>();
    db->setDatabaseName(TDM::ChooseDatabase(folder));
    db->setCredentials(d.databaseUser, d.databasePassword);
    db->open();
    return db;
}
