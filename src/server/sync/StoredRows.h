#pragma once

#include "platform/core/Error.h"
#include "platform/data/MemTable.h"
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
