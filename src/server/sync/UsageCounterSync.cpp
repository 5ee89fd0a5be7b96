#include "platform/db/PreparedStatement.h"
#include "platform/db/SqlText.h"
#include "server/WebService.h"
#include "server/sync/StoredRows.h"

#include <QSet>

namespace {
QString countQuery(const QString& accountNo, bool allAccounts)
{
    if (allAccounts)
        return QStringLiteral("select genericcode, count(genericcode) as pcount from PATFILEDAILY "
                              "where (wdate between (current_date-90) and current_date) group by "
                              "GENERICCODE order by pcount");
    return QStringLiteral("select genericcode, count(genericcode) as pcount from PATFILEDAILY "
                          "where (ACCOUNT=%1) and (wdate between (current_date-90) and "
                          "current_date) group by GENERICCODE")
        .arg(SqlWholeNumber(accountNo));
}

// Sets every procedure's counter to its count, and to 0 where there is
// none, in one transaction. Only the rows whose counter changes are
// written: a large catalogue has tens of thousands of procedures, of which
// a few thousand are ever counted.
SyncOutcome storeCounters(Database& db, const MemTable& rows, SyncOutcome out)
{
    if (rows.rowCount() > 0) {
        const int code = rows.fieldIndex(QStringLiteral("GENERICCODE"));
        const int count = rows.fieldIndex(QStringLiteral("PCOUNT"));
        QSet<QString> counted;
        for (int row = 0; row < rows.rowCount(); ++row)
            counted.insert(rows.value(row, code).toString());

        Transaction work(db);
        // counters of procedures no longer counted go back to 0 first; a
        // code the database compares as equal to a counted one is set again
        // below
        const ResultRows before = db.select(
            QStringLiteral("SELECT GENERICCODE FROM PROCEDURES WHERE COUNTER IS DISTINCT FROM 0"));
        PreparedStatement clear(
            db, QStringLiteral("UPDATE PROCEDURES SET COUNTER = 0 WHERE GENERICCODE = ?"));
        for (const QVariantList& row : before.rows)
            if (!counted.contains(row.value(0).toString()))
                clear.execute({row.value(0)});

        PreparedStatement update(db,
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

SyncOutcome SyncUsageCounters(const WebService& ws, Database& db, bool allAccounts)
{
    const RemoteResult call = SelectCall(ws, countQuery(ws.accountNo, allAccounts));
    SyncOutcome out = SyncOutcome::after(call);
    if (!out.ok)
        return out;
    const MemTable& rows = *call.table;
    out = storeCounters(db, rows, out);
    // a snapshot of the counts for whoever looks; nothing reads it back
    rows.saveToFile(ws.exeDir + UsageCountsFileName());
    return out;
}
