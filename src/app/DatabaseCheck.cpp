#include "app/DatabaseCheck.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>

DatabaseCheck CheckProgramDatabase(const QString& exeDir)
{
    const QString folder = QDir::toNativeSeparators(exeDir);
    QString spec;
    try {
        spec = TDM::ChooseDatabase(exeDir);
    } catch (const KestrovaError& e) {
        return {false, e.text()};
    }
    if (spec.isEmpty())
        return {false, QStringLiteral("SERVER.TXT in %1 names no database: it needs a line "
                                      "SERVER=host:/path/to/database.fdb.")
                           .arg(folder)};
    if (Database::namesServer(spec) || QFileInfo::exists(spec))
        return {true, {}};
    return {false,
            QStringLiteral("There is no database in %1: the file %2 is missing. Create it with "
                           "\"kestrova-cli init\" (run in that folder, or with KESTROVA_HOME "
                           "pointing at it), then start the program again.")
                .arg(folder, QFileInfo(spec).fileName())};
}
