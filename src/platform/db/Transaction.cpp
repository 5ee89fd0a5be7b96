#include "platform/db/Transaction.h"

#include "platform/db/Database.h"

Transaction::Transaction(Database& db) : db_(db)
{
    db_.beginTransaction();
    active_ = true;
}

Transaction::~Transaction()
{
    if (!active_)
        return;
    try {
        rollback();
    } catch (...) {
        // the connection is gone: the server discards the transaction itself
    }
}

void Transaction::commit()
{
    active_ = false;
    db_.endTransaction(true);
}

void Transaction::rollback()
{
    active_ = false;
    db_.endTransaction(false);
}
