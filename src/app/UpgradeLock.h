#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <chrono>
#include <memory>

class Transaction;

// Keeps workstations that share one database from upgrading it at the
// same time. While the lock lives, its own connection holds the row
// UPGRADE.LOCK of CONFIG changed in an open transaction; a second
// workstation's lock waits on that row until the first ends (the server
// also ends it when the first's process dies), then goes on, and its
// upgrade finds nothing left to do. CONFIG is there from the first schema
// on, so the lock works for databases of every age.
class UpgradeLock
{
public:
    // How long a workstation waits for another one's upgrade.
    static constexpr std::chrono::minutes WaitLimit{10};

    // Takes the lock; throws KestrovaError when the database cannot be
    // opened or another workstation's upgrade has not ended within the
    // limit.
    UpgradeLock(const QString& databasePath, const QString& user, const QString& password,
                std::chrono::milliseconds limit = WaitLimit);
    // Gives it up (the change of the row is undone).
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock&) = delete;
    UpgradeLock& operator=(const UpgradeLock&) = delete;

private:
    Database db_;
    std::unique_ptr<Transaction> held_;
};
