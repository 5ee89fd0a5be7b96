#pragma once

#include <ibase.h>

class Database;

// A transaction of its own on a connection's attachment, begun through
// Firebird's client library rather than Qt's driver, for DirectStatement:
// statements prepared once run in one such transaction after another (one
// per order file), which Qt's driver cannot do, as its prepared statements
// stay tied to the transaction they were prepared in. It has the isolation
// of a Transaction (a snapshot that waits for locks). The connection's own
// statements (Database::execute, select, ...) do not belong to it; they
// run in their own transactions, as outside a Transaction. Left without
// commit (an exception, an early return) it rolls back.
//
//     DirectTransaction work(db);
//     insert.run(work, {a, b});          // DirectStatement
//     work.commit();
class DirectTransaction
{
public:
    // Throws KestrovaError when the connection is not open or Firebird
    // refuses.
    explicit DirectTransaction(Database& db);
    ~DirectTransaction();
    DirectTransaction(const DirectTransaction&) = delete;
    DirectTransaction& operator=(const DirectTransaction&) = delete;

    // Throws UpdateConflict or KestrovaError when the server refuses;
    // nothing is kept then.
    void commit();
    // Undoes the changes now; the destructor does the same.
    void rollback();

    bool isActive() const { return handle_ != 0; }

    isc_db_handle attachment() const { return attachment_; }
    // The handle the statements run in; throws KestrovaError when the
    // transaction has ended.
    isc_tr_handle* handle();

private:
    isc_db_handle attachment_ = 0;
    isc_tr_handle handle_ = 0;
};
