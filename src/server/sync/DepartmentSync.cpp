#include "server/sync/StoredRows.h"

SyncOutcome SyncDepartments(TDM& dm)
{
    return storeQueryRows(dm, QStringLiteral("SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS "),
                          QStringLiteral("departments"), [&dm](const MemTable& rows, int row) {
                              const QString code =
                                  rows.value(row, QStringLiteral("PVT_CODE")).toString();
                              if (code.isEmpty())
                                  return false;
                              dm.ibdb.executeProcedure(
                                  QStringLiteral("DEPT_UPDATE"),
                                  {rows.value(row, QStringLiteral("DEPTID2")).toString(),
                                   rows.value(row, QStringLiteral("DEPTNAME")).toString(), code});
                              return true;
                          });
}
