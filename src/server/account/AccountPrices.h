#pragma once

#include "server/RemoteResult.h"

#include <QString>

class TDM;

// The prices the laboratory charges the account for each procedure:
// GCODE, DESCRIPTION, DLIST_PRICE, DISCOUNT_PRICE, SPECIAL_PRICE, DEPTNAME.
RemoteResult LoadAccountPrices(TDM& dm);

// The two searches of the prices window.
enum class PriceSearch
{
    Code,        // codes that begin with the text
    Description, // descriptions that hold the text
};

// The filter of the prices table after a key changed a search entry from
// `before` to `now`: none while the entry was blank before the key (the
// first character does not filter yet) or is blank now; otherwise the
// search for the whole text, which compares without regard to case.
QString PriceSearchFilter(PriceSearch search, const QString& before, const QString& now);
