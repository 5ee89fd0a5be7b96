/*
 * Gives the commands one shared way to check for and open the program database. Both checks go
 * through CheckProgramDatabase on the program folder. openProgramDatabase runs that check before
 * it reads the deployment login, so a missing or unopenable database reports the check's own
 * message instead of a bare failed open.
 */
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

void requireProgramDatabase()
{
    if (const DatabaseCheck database = CheckProgramDatabase(programFolder()); !database.ok)
        throw KestrovaError(database.error);
}

std::unique_ptr<Database> openProgramDatabase()
{
    const QString folder = programFolder();
    requireProgramDatabase();
    const DeploymentSettings d = DeploymentSettings::load(folder);
    auto db = std::make_unique<Database>();
    // ChooseDatabase picks the server spec or the local file.
    db->setDatabaseName(TDM::ChooseDatabase(folder));
    db->setCredentials(d.databaseUser, d.databasePassword);
    db->open();
    return db;
}
