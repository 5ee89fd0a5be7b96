/*
 * Carries out the laboratory side of a send. SendOrder posts ORDER.XML's lines packed into the
 * ORDER field and keeps both the packed text and the reply in the send folder. HeldConfirmation
 * and ConfirmOrder query WEB_REMOTE_ORDERS for the order's confirmation id. Each call passes
 * through finished, which stores the answering server in the shared addresses and shows any
 * failure. HeldConfirmation's id, read before SendOrder, is what ConfirmOrder compares against
 * afterwards.
 */
#include "server/order/OrderCalls.h"

#include "app/ServiceAddresses.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/TextLines.h"
#include "platform/core/UserPrompts.h"
#include "platform/db/SqlText.h"
#include "platform/net/Compression.h"
#include "server/RemoteCalls.h"
#include "server/WebCalls.h"

QString SentOrderFileName()
{
    return QStringLiteral("ORDER_SENT.XML");
}

QString LastOrderReplyFileName()
{
    return QStringLiteral("LASTORDER.TXT");
}

namespace {
// ORDER.XML's lines, as written by the export (UTF-8).
QStringList orderLines(const QString& path)
{
    QByteArray bytes;
    // A false from readRegularFile becomes a KestrovaError here, before any field is built, so a
    // missing ORDER.XML stops the send before the request goes out.
    if (!readRegularFile(path, bytes))
        throw KestrovaError(
            QStringLiteral("The order list file \"%1\" is missing: nothing was sent.").arg(path));
    return splitLines(decodeText(bytes).text);
}

// The end of each of the send's calls: the server that answered is kept
// for the windows and the next call's log, a failure is shown.
RemoteResult finished(const OrderService& lab, const RemoteResult& result)
{
    // lab is const but addresses is a reference, so this write reaches the shared addresses that
    // the windows and the next call's log read.
    lab.addresses.ServerUrl = result.server.serverUrl;
    ShowRemoteFailure(lab.prompts, result);
    return result;
}
} // namespace

RemoteResult SendOrder(const OrderService& lab, const SendFolder& folder, const QString& orderId)
{
    const ServerChoice server = ResolveServer(lab.ws);
    WebCall call{
        QStringLiteral("POST"), QStringLiteral("/ORDER"), {}, QStringLiteral("ORDER"), orderId};
    // ORDER.XML is read and ORDER_SENT.XML written only when a server was resolved and login is
    // allowed; otherwise the call keeps its empty field list.
    if (!server.serverUrl.isEmpty() && !server.noLogin) {
        const QStringList lines = orderLines(folder.orderList);
        call.fields = {{QStringLiteral("ACCOUNT"), lab.ws.accountNo},
                       {QStringLiteral("ID"), orderId},
                       {QStringLiteral("ORDER"), EncodePayload(joinCrLf(lines))},
                       {QStringLiteral("DB"), lab.addresses.LabDatabase}};
        // the same bytes as packed: the lines, each followed by CR LF, in UTF-8
        writeCrLfFile(folder.sentOrder, lines);
    }
    // without a server this says why nothing can be sent
    const RemoteResult result = finished(lab, SendToServer(lab.ws, server, call));
    // LASTORDER.TXT is rewritten only when the call succeeds, so it keeps the reply to the last
    // accepted order.
    if (result.ok())
        writeCrLfFile(folder.lastOrderReply, splitLines(decodeText(result.body).text));
    return result;
}

QString ConfirmationQuery(const QString& accountNo, const QString& orderId)
{
    return QStringLiteral(
               "SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where account=%1 and ORDER_ID=%2")
        .arg(SqlWholeNumber(accountNo), SqlString(orderId));
}

OrderConfirmation HeldConfirmation(const OrderService& lab, const QString& orderId)
{
    const QString query = ConfirmationQuery(lab.ws.accountNo, orderId);
    lab.ws.logExchange(QStringLiteral("CONFIRM ORDER"), query, lab.addresses.ServerUrl);
    OrderConfirmation confirmation;
    confirmation.call = finished(lab, SelectCall(lab.ws, query));
    if (confirmation.call.ok() && confirmation.call.table) {
        MemTable& rows = *confirmation.call.table;
        rows.open();
        rows.first();
        if (!rows.eof()) {
            bool number = false;
            const qint64 id =
                rows.asText(QStringLiteral("CONFIRMATION_ID")).trimmed().toLongLong(&number);
            // A CONFIRMATION_ID that is empty or not a whole number counts as 0, the same as a
            // failed query or no row.
            confirmation.id = number ? id : 0;
        }
    }
    return confirmation;
}

OrderConfirmation ConfirmOrder(const OrderService& lab, const QString& orderId, qint64 heldBefore)
{
    OrderConfirmation confirmation = HeldConfirmation(lab, orderId);
    // Example: heldBefore 150 and a current id of 150 is stale, while 151 is a fresh, confirmed
    // id. An id of 100 or less is never marked stale, since it confirms nothing anyway.
    confirmation.stale = confirmation.id > 100 && confirmation.id == heldBefore;
    return confirmation;
}
