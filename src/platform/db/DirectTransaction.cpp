#include "platform/db/DirectTransaction.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/FirebirdApi.h"

DirectTransaction::DirectTransaction(Database& db) : attachment_(FirebirdAttachment(db))
{
    if (!attachment_)
        throw KestrovaError(QStringLiteral("The database is not open."));
    ISC_STATUS_ARRAY status{};
    // no parameter block: Firebird's default, the one Qt's driver begins
    // its transactions with (concurrency, write, wait)
    if (isc_start_transaction(status, &handle_, 1, &attachment_, 0, nullptr))
        ThrowFirebirdStatus(status, QStringLiteral("Cannot begin a transaction: "));
}

DirectTransaction::~DirectTransaction()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status{};
    // the connection may be gone: the server then discards the transaction
    // itself
    isc_rollback_transaction(status, &handle_);
}

isc_tr_handle* DirectTransaction::handle()
{
    if (!handle_)
        throw KestrovaError(QStringLiteral("The transaction has ended."));
    return &handle_;
}

void DirectTransaction::commit()
{
    ISC_STATUS_ARRAY status{};
    if (!isc_commit_transaction(status, handle()))
        return;
    // a commit that failed leaves the transaction open: it is undone
    const QString reason = FirebirdStatusText(status);
    const long code = isc_sqlcode(status);
    rollback();
    if (IsFirebirdConflict(code, reason))
        throw UpdateConflict(QStringLiteral("Cannot commit the transaction: ") + reason);
    throw KestrovaError(QStringLiteral("Cannot commit the transaction: ") + reason);
}

void DirectTransaction::rollback()
{
    if (!handle_)
        return;
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS failed = isc_rollback_transaction(status, &handle_);
    // the handle is no longer this transaction's in either case
    handle_ = 0;
    if (failed)
        ThrowFirebirdStatus(status, QStringLiteral("Cannot roll back the transaction: "));
}
