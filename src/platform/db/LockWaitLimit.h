#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Database;

// A bound on how long the statements of a connection may wait for a lock
// another connection holds (a row it changed and has not committed): when
// the scope has not ended after the limit, the statement the connection is
// running is cancelled (Firebird's fb_cancel_operation), so it fails with
// the server's "operation was cancelled" instead of waiting for good.
// Meant for short scopes that only write (one order file's rows).
class LockWaitLimit
{
public:
    LockWaitLimit(Database& db, std::chrono::milliseconds limit);
    ~LockWaitLimit();
    LockWaitLimit(const LockWaitLimit&) = delete;
    LockWaitLimit& operator=(const LockWaitLimit&) = delete;

    // True when the limit was reached and the statement cancelled.
    bool reached() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool reached_ = false;
    std::thread watch_;
};
