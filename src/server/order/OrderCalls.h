#pragma once

#include "server/RemoteResult.h"
#include "server/WebService.h"
#include "server/order/SendFolder.h"

#include <QString>

class UserPrompts;
struct ServiceAddresses;

// The two exchanges of a send: the order list to "/ORDER", then the
// laboratory's confirmation through "/SELECT". Both show their failures
// like every remote operation (server/RemoteCalls.h) and return what
// happened.

// ORDER_SENT.XML: the exact text packed into the last "/ORDER" request.
QString SentOrderFileName();
// LASTORDER.TXT: the laboratory's reply to the last accepted "/ORDER".
QString LastOrderReplyFileName();

// The laboratory as the send's calls reach it: the web service, the
// service addresses where the server that answered a call is kept for the
// windows (ServerUrl) and the next calls' log, and where a failed call is
// told.
struct OrderService
{
    WebService ws;
    ServiceAddresses& addresses;
    UserPrompts& prompts;
};

// POST "/ORDER" with ACCOUNT, ID, ORDER (the folder's ORDER.XML's lines joined with CR LF
// and ending with one, gzip at the best level, then Base64) and DB. The
// packed text is written to ORDER_SENT.XML before the call, the reply to
// LASTORDER.TXT after it. Throws KestrovaError when ORDER.XML cannot be read
// or a file cannot be written (nothing is sent when that happens before
// the call).
RemoteResult SendOrder(const OrderService& lab, const SendFolder& folder, const QString& orderId);

// The confirmation query for an account and an order id: the account
// number must be a whole number (KestrovaError otherwise), the order id
// becomes an SQL string.
QString ConfirmationQuery(const QString& accountNo, const QString& orderId);

// What the laboratory said about an order.
struct OrderConfirmation
{
    RemoteResult call;
    // The first row's CONFIRMATION_ID as a whole number; 0 when the query
    // failed, found no row, or the value is empty or not a number.
    qint64 id = 0;
    // The id is the one the laboratory held for the order id before this
    // send: it answers an earlier list, not this one.
    bool stale = false;
    // The smallest id the laboratory gives a confirmed order is 101.
    bool confirmed() const { return id > 100 && !stale; }
    // "Confirmation ID : " and the id when confirmed, else empty.
    QString text() const
    {
        return confirmed() ? QStringLiteral("Confirmation ID : %1").arg(id) : QString();
    }
};

// What the laboratory holds for the order id now, shown nowhere but as a
// failed call: read before "/ORDER", so that the confirmation after it can
// be told to answer this send.
OrderConfirmation HeldConfirmation(const OrderService& lab, const QString& orderId);

// Asks for the order's confirmation after "/ORDER". The laboratory gives
// every accepted order a new confirmation id; an id equal to heldBefore
// (what HeldConfirmation read before the send; 0 for none) is stale and
// confirms nothing.
OrderConfirmation ConfirmOrder(const OrderService& lab, const QString& orderId, qint64 heldBefore);
