#pragma once

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <chrono>
#include <memory>

// The hold of one send on the order list that the workstations of a site
// share. It lives in the database, so it holds across workstations: a
// second connection inserts the row 1 of SEND_LOCK and keeps its
// transaction open, never committed; another send's insert of the same row
// waits until that transaction ends. The hold ends with the object (rolled
// back), or with the connection when the program dies, and never blocks the
// typing of other workstations: nothing else touches SEND_LOCK.
class SendLock
{
public:
    // Waits at most `wait` (at least a second) for the hold; held() tells
    // whether it was taken.
    // Throws KestrovaError when the database fails otherwise.
    SendLock(const Database& db, const QString& holder, std::chrono::milliseconds wait);
    ~SendLock();
    SendLock(const SendLock&) = delete;
    SendLock& operator=(const SendLock&) = delete;

    bool held() const { return held_; }

private:
    Database connection_;
    std::unique_ptr<Transaction> hold_;
    bool held_ = false;
};
