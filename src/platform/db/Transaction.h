#pragma once

class Database;

// An explicit transaction on one connection. While it lives, every
// statement, query and stored-procedure call of that connection belongs to
// it; commit() makes them permanent together. Left without commit (an
// exception, an early return) it rolls them all back. Outside such a scope
// every statement is committed at once, as always.
//
//     Transaction work(db);
//     db.execute(...);                   // several changes ...
//     db.executeProcedure(...);
//     work.commit();                     // ... all or nothing
//
// Transactions do not nest: beginning one while another runs on the same
// connection throws KestrovaError.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws KestrovaError when the server refuses; nothing is kept then.
    void commit();
    // Undoes the changes now; the destructor does the same.
    void rollback();

    bool isActive() const { return active_; }

private:
    Database& db_;
    bool active_ = false;
};
