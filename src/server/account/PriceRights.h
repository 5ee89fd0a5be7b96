#pragma once

#include <QString>

class TDM;

// The account's right to see its prices and the pass key that opens them,
// both kept by the laboratory in LABACCOUNTS.

// Reads seeprices and passkey of the account: the account may see prices
// when seeprices holds a capital "T"; the pass key goes to
// dm.account.PassKey (empty when the account has no row). A failed query
// shows "Check your internet conecction port 443." / "Try later" after the
// call's own message, leaves the pass key as it was and gives false.
bool LoadPriceRights(TDM& dm);

// The same query, telling a refusal from a query that failed.
struct PriceRightsAnswer
{
    bool answered = false; // the laboratory answered the query
    bool mayView = false;  // the account may see its prices
};
PriceRightsAnswer QueryPriceRights(TDM& dm);

// Whether a typed pass key opens what it guards: it must equal the pass key
// exactly. An empty pass key (none known yet) never matches.
bool PassKeyMatches(const QString& typed, const QString& passKey);
