/*
 * Fetches the laboratory's configuration rows of section WEB and hands each one to the config
 * store under its VARNAME, with its VARVALUE and VARINI.
 */
#include "app/ConfigStore.h"
#include "platform/db/SqlText.h"
#include "server/sync/StoredRows.h"

SyncOutcome SyncWebConfig(const WebService& ws, Database& db, ConfigStore& config)
{
    return storeQueryRows(
        ws, db,
        QStringLiteral("SELECT * FROM CONFIG where VARSECTION=%1")
            .arg(SqlString(QStringLiteral("WEB"))),
        QStringLiteral("configuration keys"), [&config](const MemTable& rows, int row) {
            const QString name = rows.value(row, QStringLiteral("VARNAME")).toString();
            // A blank or whitespace-only name is left out, and it counts neither as stored nor as
            // skipped.
            if (name.trimmed().isEmpty())
                return false;
            config.AddConfig(name, rows.value(row, QStringLiteral("VARVALUE")).toString(),
                             rows.value(row, QStringLiteral("VARINI")).toString());
            return true;
        });
}
