#include "app/Tdm.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/StoredRows.h"

SyncOutcome SyncDepartments(TDM& dm)
{
    const RemoteResult call =
        RemoteSelect(dm, QStringLiteral("SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS "));
    if (!call.ok())
        return SyncOutcome::failed(call);
    const MemTable& rows = *call.table;
    SyncOutcome out;
    Transaction work(dm.ibdb);
    storeRows(rows, out, [&](int row) {
        const QString code = rows.value(row, QStringLiteral("PVT_CODE")).toString();
        if (code.isEmpty())
            return false;
        dm.ibdb.executeProcedure(QStringLiteral("DEPT_UPDATE"),
                                 {rows.value(row, QStringLiteral("DEPTID2")).toString(),
                                  rows.value(row, QStringLiteral("DEPTNAME")).toString(), code});
        return true;
    });
    if (out.stored == 0 && out.skipped > 0)
        return SyncOutcome::failed(
            QStringLiteral("none of the %1 departments could be stored").arg(out.skipped));
    work.commit();
    out.ok = true;
    return out;
}
