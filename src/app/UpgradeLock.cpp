#include "app/UpgradeLock.h"

#include "app/ConfigKeys.h"
#include "platform/core/Error.h"
#include "platform/db/LockWaitLimit.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>

UpgradeLock::UpgradeLock(const QString& databasePath, const QString& user, const QString& password,
                         std::chrono::milliseconds limit)
{
    db_.setDatabaseName(databasePath);
    db_.setCredentials(user, password);
    db_.open();
    const QString key = Config::UpgradeLock.text();
    // the row, made once; two workstations that make it at the same moment
    // find it made by the other
    try {
        db_.execute(QStringLiteral("INSERT INTO CONFIG (VNAME, VVALUE) SELECT ?, '' FROM "
                                   "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CONFIG WHERE "
                                   "VNAME=?)"),
                    {key, key});
    } catch (const KestrovaError&) {
        if (db_.select(QStringLiteral("SELECT 1 FROM CONFIG WHERE VNAME=?"), {key}).isEmpty())
            throw;
    }
    // The change waits while another workstation holds the row. When that
    // one ends, a transaction begun before it ended meets the conflict and
    // begins again.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const auto left = limit - std::chrono::milliseconds(waited.elapsed());
        if (left <= std::chrono::milliseconds(0))
            break;
        auto work = std::make_unique<Transaction>(db_);
        try {
            LockWaitLimit bound(db_, left);
            db_.execute(QStringLiteral("UPDATE CONFIG SET VVALUE=VVALUE WHERE VNAME=?"), {key});
            held_ = std::move(work);
            return;
        } catch (const UpdateConflict&) {
            // another workstation's upgrade ended: try again
        } catch (const KestrovaError& e) {
            if (waited.elapsed() < limit.count())
                throw;
            break;
        }
    }
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    throw KestrovaError(
        QStringLiteral("Another workstation has been upgrading the database \"%1\" for more than "
                       "%2; this one does not start meanwhile. Start it again once the other has "
                       "started.")
            .arg(databasePath, seconds % 60 == 0 ? QStringLiteral("%1 minutes").arg(seconds / 60)
                                                 : QStringLiteral("%1 seconds").arg(seconds)));
}

UpgradeLock::~UpgradeLock()
{
    held_.reset();
    db_.close();
}
