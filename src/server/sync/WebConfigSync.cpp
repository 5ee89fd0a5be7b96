#include "platform/db/SqlText.h"
#include "server/sync/StoredRows.h"

SyncOutcome SyncWebConfig(TDM& dm)
{
    return storeQueryRows(
        dm,
        QStringLiteral("SELECT * FROM CONFIG where VARSECTION=%1")
            .arg(SqlString(QStringLiteral("WEB"))),
        QStringLiteral("configuration keys"), [&dm](const MemTable& rows, int row) {
            const QString name = rows.value(row, QStringLiteral("VARNAME")).toString();
            if (name.trimmed().isEmpty())
                return false;
            dm.config().AddConfig(name, rows.value(row, QStringLiteral("VARVALUE")).toString(),
                                  rows.value(row, QStringLiteral("VARINI")).toString());
            return true;
        });
}
