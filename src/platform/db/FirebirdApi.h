#pragma once

#include <QString>
#include <ibase.h>

class Database;

// What the layers that call Firebird's client library directly (the
// statement cancel of LockWaitLimit, DirectTransaction, DirectStatement)
// share about a connection and the library's answers.

// The attachment handle of an open connection, the one Qt's driver holds;
// 0 when the connection is not open or the driver does not hand it out.
isc_db_handle FirebirdAttachment(Database& db);

// Firebird's messages of a status vector, joined by blanks.
QString FirebirdStatusText(const ISC_STATUS* status);

// True for Firebird's SQLCODE -913 (deadlock, update conflict with a
// concurrent update) and its lock conflict of a transaction that does not
// wait: the statement collided with another connection's change of the same
// rows (UpdateConflict).
bool IsFirebirdConflict(long sqlCode, const QString& text);

// Throws the failure a status vector holds: UpdateConflict for a conflict,
// KestrovaError otherwise, with the prefix before Firebird's text.
[[noreturn]] void ThrowFirebirdStatus(const ISC_STATUS* status, const QString& prefix = {});
