#pragma once

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/data/MemTable.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/ReferenceSync.h"

// Stores the rows of a result one by one inside the caller's transaction:
// store(row) returns true when it stored the row, false when it left it
// out on purpose. A row whose statement the local database refuses is
// counted as skipped; the database undoes that statement alone and the
// others go on.
template <typename Store> void storeRows(const MemTable& rows, SyncOutcome& out, Store&& store)
{
    for (int row = 0; row < rows.rowCount(); ++row) {
        try {
            if (store(row))
                ++out.stored;
        } catch (const KestrovaError&) {
            ++out.skipped;
        }
    }
}

// Runs a query on the laboratory's database and stores its rows in one
// transaction. Fails when the query fails, or when there were rows to
// store and the local database refused every one of them (`what` names
// them in the problem); nothing is kept then.
template <typename Store>
SyncOutcome storeQueryRows(TDM& dm, const QString& sql, const QString& what, Store&& store)
{
    const RemoteResult call = RemoteSelect(dm, sql);
    if (!call.ok())
        return SyncOutcome::failed(call);
    SyncOutcome out;
    Transaction work(dm.ibdb);
    storeRows(*call.table, out, [&](int row) { return store(*call.table, row); });
    if (out.stored == 0 && out.skipped > 0)
        return SyncOutcome::failed(
            QStringLiteral("none of the %1 %2 could be stored").arg(out.skipped).arg(what));
    work.commit();
    out.ok = true;
    return out;
}
