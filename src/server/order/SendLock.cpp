#include "server/order/SendLock.h"

#include "platform/core/Error.h"
#include "platform/db/LockWaitLimit.h"

#include <QThread>
#include <optional>

namespace {
// Errors of the insert that mean another send holds the row (or just let
// it go): the wait goes on until its end.
bool heldElsewhere(const QString& error)
{
    for (const char* sign : {"deadlock", "conflict", "lock", "cancelled", "PRIMARY or UNIQUE"})
        if (error.contains(QString::fromLatin1(sign), Qt::CaseInsensitive))
            return true;
    return false;
}
} // namespace

SendLock::SendLock(const Database& db, const QString& holder, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + wait;
    connection_.openLike(db);
    for (;;) {
        hold_ = std::make_unique<Transaction>(connection_);
        // a free hold is taken in milliseconds; a statement that waits for
        // one is cancelled at the deadline, but never sooner than a second
        // after it began
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                     std::chrono::milliseconds(1000));
        try {
            std::optional<LockWaitLimit> limit;
            limit.emplace(connection_, left);
            connection_.execute(QStringLiteral("INSERT INTO SEND_LOCK (ID, HOLDER) VALUES (1, ?)"),
                                {holder.left(20)});
            held_ = true;
            return;
        } catch (const KestrovaError& e) {
            hold_.reset();
            if (!heldElsewhere(e.text()))
                throw;
        }
        if (Clock::now() >= deadline)
            return;
        QThread::msleep(50); // the other hold just ended: take it again
    }
}

SendLock::~SendLock()
{
    try {
        hold_.reset();
    } catch (...) {
        // the connection closes next, which ends the hold all the same
    }
    connection_.close();
}
