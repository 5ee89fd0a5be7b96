/*
 * Copies the laboratory's department list into the local database: storeQueryRows runs the query
 * and hands each row to the lambda, which stores it through DEPT_UPDATE.
 */
#include "server/sync/StoredRows.h"

SyncOutcome SyncDepartments(const WebService& ws, Database& db)
{
    return storeQueryRows(
        ws, db, QStringLiteral("SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS "),
        QStringLiteral("departments"), [&db](const MemTable& rows, int row) {
            const QString code = rows.value(row, QStringLiteral("PVT_CODE")).toString();
            // Returning false leaves the row out without calling the procedure.
            if (code.isEmpty())
                return false;
            // The arguments go as text in the order DEPTID2, DEPTNAME, PVT_CODE.
            db.executeProcedure(QStringLiteral("DEPT_UPDATE"),
                                {rows.value(row, QStringLiteral("DEPTID2")).toString(),
                                 rows.value(row, QStringLiteral("DEPTNAME")).toString(), code});
            return true;
        });
}
