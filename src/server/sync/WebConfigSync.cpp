#include "app/Tdm.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/StoredRows.h"

SyncOutcome SyncWebConfig(TDM& dm)
{
    const RemoteResult call =
        RemoteSelect(dm, QStringLiteral("SELECT * FROM CONFIG where VARSECTION=%1")
                             .arg(SqlString(QStringLiteral("WEB"))));
    if (!call.ok())
        return SyncOutcome::failed(call);
    const MemTable& rows = *call.table;
    SyncOutcome out;
    Transaction work(dm.ibdb);
    storeRows(rows, out, [&](int row) {
        const QString name = rows.value(row, QStringLiteral("VARNAME")).toString();
        if (name.trimmed().isEmpty())
            return false;
        dm.config().AddConfig(name, rows.value(row, QStringLiteral("VARVALUE")).toString(),
                              rows.value(row, QStringLiteral("VARINI")).toString());
        return true;
    });
    work.commit();
    out.ok = true;
    return out;
}
