#include "platform/db/LockWaitLimit.h"

#include "platform/db/Database.h"

#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <ibase.h>

LockWaitLimit::LockWaitLimit(Database& db, std::chrono::milliseconds limit)
{
    // the driver's attachment handle, the one the cancel must name
    const QVariant handle = db.handle().driver() ? db.handle().driver()->handle() : QVariant();
    isc_db_handle attachment = 0;
    // the driver hands it out as its own type name or as the integer it is
    if (handle.isValid() && (std::strcmp(handle.typeName(), "isc_db_handle") == 0 ||
                             handle.metaType().sizeOf() == int(sizeof(isc_db_handle))))
        attachment = *static_cast<const isc_db_handle*>(handle.constData());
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
