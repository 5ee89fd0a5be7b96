#include "app/Tdm.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/CatalogueClosed.h"
#include "server/sync/StoredRows.h"

#include <QSet>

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

// Sets every procedure's counter to its count, and to 0 where there is
// none, in one transaction. Only the rows whose counter changes are
// written: a large catalogue has tens of thousands of procedures, of which
// a few thousand are ever counted.
SyncOutcome storeCounters(TDM& dm, const MemTable& rows)
{
    SyncOutcome out;
    if (rows.rowCount() > 0) {
        const int code = rows.fieldIndex(QStringLiteral("GENERICCODE"));
        const int count = rows.fieldIndex(QStringLiteral("PCOUNT"));
        QSet<QString> counted;
        for (int row = 0; row < rows.rowCount(); ++row)
            counted.insert(rows.value(row, code).toString());

        Transaction work(dm.ibdb);
        // counters of procedures no longer counted go back to 0 first; a
        // code the database compares as equal to a counted one is set again
        // below
        const ResultRows before = dm.ibdb.select(
            QStringLiteral("SELECT GENERICCODE FROM PROCEDURES WHERE COUNTER IS DISTINCT FROM 0"));
        PreparedStatement clear(
            dm.ibdb, QStringLiteral("UPDATE PROCEDURES SET COUNTER = 0 WHERE GENERICCODE = ?"));
        for (const QVariantList& row : before.rows)
            if (!counted.contains(row.value(0).toString()))
                clear.execute({row.value(0)});

        PreparedStatement update(dm.ibdb,
                                 QStringLiteral("UPDATE PROCEDURES SET COUNTER = ? WHERE "
                                                "GENERICCODE = ? AND COUNTER IS DISTINCT FROM ?"));
        storeRows(rows, out, [&](int row) {
            const QVariant n = MemTable::convert(rows.value(row, count), FieldType::Int32);
            update.execute({n, rows.value(row, code).toString(), n});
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
