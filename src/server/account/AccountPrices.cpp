/*
 * Builds the account's price query, with the account number as a whole number, and turns a search
 * entry into a LIKE condition on GCODE or description.
 */
#include "server/account/AccountPrices.h"

#include "app/Tdm.h"
#include "platform/db/SqlText.h"
#include "server/RemoteCalls.h"

RemoteResult LoadAccountPrices(TDM& dm)
{
    return RemoteSelect(dm, QStringLiteral("SELECT GCODE,DESCRIPTION,DLIST_PRICE,DDS_PRICE AS "
                                           "DISCOUNT_PRICE,DSP_PRICE AS SPECIAL_PRICE,DEPTNAME "
                                           "FROM REMOTE_PROC_QUOTE(%1)")
                                .arg(SqlWholeNumber(dm.account.AccountNo)));
}

QString PriceSearchFilter(PriceSearch search, const QString& before, const QString& now)
{
    // Trimming is only for the blank test; the search uses now as typed, spaces included.
    if (before.trimmed().isEmpty() || now.trimmed().isEmpty())
        return {};
    if (search == PriceSearch::Code)
        return QStringLiteral("GCODE like ") + SqlString(now + QLatin1Char('%'));
    return QStringLiteral("description like ") +
           SqlString(QLatin1Char('%') + now + QLatin1Char('%'));
}
