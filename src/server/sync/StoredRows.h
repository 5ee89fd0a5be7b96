#pragma once

#include "platform/core/Error.h"
#include "platform/data/MemTable.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "server/WebCalls.h"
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
// them in the error); nothing is kept then.
template <typename Store>
SyncOutcome storeQueryRows(const WebService& ws, Database& db, const QString& sql,
                           const QString& what, Store&& store)
{
    const RemoteResult call = SelectCall(ws, sql);
    SyncOutcome out = SyncOutcome::after(call);
    if (!out.ok)
        return out;
    Transaction work(db);
    storeRows(*call.table, out, [&](int row) { return store(*call.table, row); });
    if (out.stored == 0 && out.skipped > 0)
        return SyncOutcome::failed(
            call, QStringLiteral("none of the %1 %2 could be stored").arg(out.skipped).arg(what));
    work.commit();
    return out;
}
