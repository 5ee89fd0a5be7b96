#pragma once

#include "platform/data/MemTable.h"
#include "server/sync/ReferenceSync.h"

class Database;

// Makes the local catalogue (PROCEDURES) hold exactly the laboratory's
// rows, in one transaction, writing only what differs: a row that is new
// is inserted, a row whose values changed is updated, a procedure the
// laboratory no longer offers is deleted, and the others stay untouched.
// The result is what deleting the catalogue and inserting every row would
// leave: a row the database refuses is left out (counted as skipped), and
// of two rows with one code the first stored is kept. Columns the local
// table has and the rows lack are left as the local table makes them; when
// there are such columns, or no code column, the catalogue is replaced
// whole. Nothing changes unless at least one row was stored.
SyncOutcome MergeCatalogue(Database& db, const MemTable& rows);
