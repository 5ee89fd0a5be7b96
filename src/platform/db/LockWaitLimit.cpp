/*
 * Starts a watcher thread that waits on ended_ for the limit. If the destructor has not set done_
 * by then, the thread records reached_ and cancels the connection's running statement.
 */
#include "platform/db/LockWaitLimit.h"

#include "platform/db/FirebirdApi.h"

LockWaitLimit::LockWaitLimit(Database& db, std::chrono::milliseconds limit)
{
    // the driver's attachment handle, the one the cancel must name
    isc_db_handle attachment = FirebirdAttachment(db);
    // Without a handle no thread starts, so reached() stays false and the destructor joins
    // nothing.
    if (!attachment)
        return;
    watch_ = std::thread([this, limit, attachment]() mutable {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, limit, [this] { return done_; }))
            return;
        reached_ = true;
        ISC_STATUS_ARRAY status;
        fb_cancel_operation(status, &attachment, fb_cancel_raise);
    });
}

LockWaitLimit::~LockWaitLimit()
{
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_all();
    if (watch_.joinable())
        watch_.join();
}

bool LockWaitLimit::reached() const
{
    std::lock_guard lock(mutex_);
    return reached_;
}
