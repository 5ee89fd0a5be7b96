/*
 * Reads the account's row of labaccounts for its price right and pass key, and compares typed keys
 * with that pass key.
 */
#include "server/account/PriceRights.h"

#include "app/Tdm.h"
#include "platform/db/SqlText.h"
#include "server/RemoteCalls.h"

bool LoadPriceRights(TDM& dm)
{
    return QueryPriceRights(dm).mayView;
}

PriceRightsAnswer QueryPriceRights(TDM& dm)
{
    const RemoteResult call = RemoteSelect(
        dm, QStringLiteral("SELECT seeprices,passkey FROM labaccounts where account=%1")
                .arg(SqlWholeNumber(dm.account.AccountNo)));
    // A failed call returns answered and mayView both false and leaves PassKey untouched.
    if (!call.ok()) {
        dm.ShowNotice(QStringLiteral("Check your internet conecction port 443."),
                      QStringLiteral("Try later"));
        return {};
    }
    MemTable rights = *call.table;
    rights.open();
    // Case-sensitive and anywhere in the text: "T" and "TRUE" allow, "t" does not.
    const bool mayView = rights.asText(QStringLiteral("seeprices")).contains(QLatin1Char('T'));
    dm.account.PassKey = rights.asText(QStringLiteral("passkey"));
    return {true, mayView};
}

bool PassKeyMatches(const QString& typed, const QString& passKey)
{
    return !passKey.isEmpty() && typed == passKey;
}
