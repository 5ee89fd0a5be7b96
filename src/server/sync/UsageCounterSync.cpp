#include "app/Tdm.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/CatalogueClosed.h"
#include "server/sync/StoredRows.h"

namespace {
QString countQuery(const TDM& dm, bool allAccounts)
{
    if (allAccounts)
        return QStringLiteral("select genericcode, count(genericcode) as pcount from PATFILEDAILY "
                              "where (wdate between (current_date-90) and current_date) group by "
                              "GENERICCODE order by pcount");
    return QStringLiteral("select genericcode, count(genericcode) as pcount from PATFILEDAILY "
                          "where (ACCOUNT=%1) and (wdate between (current_date-90) and "
                          "current_date) group by GENERICCODE")
        .arg(SqlWholeNumber(dm.account.AccountNo));
}

SyncOutcome storeCounters(TDM& dm, const MemTable& rows)
{
    SyncOutcome out;
    if (rows.rowCount() > 0) {
        Transaction work(dm.ibdb);
        dm.ibdb.executeProcedure(QStringLiteral("PROCEDURES_CLEAR_COUNTER"));
        storeRows(rows, out, [&](int row) {
            dm.ibdb.executeProcedure(
                QStringLiteral("PROCEDURES_UPDATE_COUNTER"),
                {rows.value(row, QStringLiteral("GENERICCODE")).toString(),
                 MemTable::convert(rows.value(row, QStringLiteral("PCOUNT")), FieldType::Int32)});
            return true;
        });
        work.commit();
    }
    out.ok = true;
    return out;
}
} // namespace

SyncOutcome SyncUsageCounters(TDM& dm, bool allAccounts)
{
    const RemoteResult call = RemoteSelect(dm, countQuery(dm, allAccounts));
    if (!call.ok())
        return SyncOutcome::failed(call);
    const MemTable& rows = *call.table;
    const SyncOutcome out = withCatalogueClosed(dm, [&] { return storeCounters(dm, rows); });
    // a snapshot of the counts for whoever looks; nothing reads it back
    rows.saveToFile(dm.ExeDir + UsageCountsFileName());
    return out;
}
