#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/RemotePassword.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "server/WebCalls.h"
#include "server/sync/ReferenceSync.h"

namespace {
// The columns asked for, which become the keys "USER." + the column name.
const ConfigKey* const kAccountKeys[] = {
    &Config::UserAccountId,  &Config::UserLabName,    &Config::UserFax1,    &Config::UserFax2,
    &Config::UserPhone1,     &Config::UserPhone2,     &Config::UserPhone3,  &Config::UserEmail1,
    &Config::UserEmail2,     &Config::UserEmail3,     &Config::UserContact, &Config::UserOwner,
    &Config::UserRemoteUser, &Config::UserRemotePass, &Config::UserKestrova};

// The key a result column is stored under; nullptr for a column that was
// not asked for (it is not stored, so a reply can never change other keys).
const ConfigKey* keyOf(const QString& column)
{
    const QString name = QStringLiteral("USER.") + column.toUpper();
    for (const ConfigKey* key : kAccountKeys)
        if (key->text() == name)
            return key;
    return nullptr;
}
} // namespace

SyncOutcome SyncAccountData(const WebService& ws, Database& db, ConfigStore& config,
                            const QString& account)
{
    const RemoteResult call = SelectCall(
        ws, QStringLiteral("SELECT ACCOUNTID,LABNAME,FAX1,FAX2,PHONE1,PHONE2,PHONE3,EMAIL1,EMAIL2,"
                           "EMAIL3,CONTACT,OWNER,REMOTE_USER,REMOTE_PASS,KESTROVA FROM LABACCOUNTS "
                           "WHERE ACCOUNT=%1")
                .arg(SqlWholeNumber(account)));
    SyncOutcome out = SyncOutcome::after(call);
    if (!out.ok)
        return out;
    const MemTable& rows = *call.table;
    if (rows.rowCount() == 0)
        return SyncOutcome::failed(
            call, QStringLiteral("the laboratory has no account %1").arg(account.trimmed()));
    Transaction work(db);
    for (int column = 0; column < rows.fieldCount(); ++column) {
        const ConfigKey* key = keyOf(rows.field(column).name);
        if (!key)
            continue;
        QString value = rows.value(0, column).toString().trimmed();
        if (key == &Config::UserRemotePass)
            value = StoredRemotePassword(value);
        config.AddConfig(*key, value);
        ++out.stored;
    }
    work.commit();
    return out;
}
