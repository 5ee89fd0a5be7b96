#include "server/order/OrderCalls.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextLines.h"
#include "platform/db/SqlText.h"
#include "platform/net/Compression.h"
#include "server/RemoteCalls.h"
#include "server/WebCalls.h"
#include "server/WebService.h"
#include "server/order/OrderExport.h"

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
QStringList orderLines(const QString& exeDir)
{
    const QString path = resolveCaseInsensitive(exeDir + OrderFileName());
    QByteArray bytes;
    if (!readRegularFile(path, bytes))
        throw KestrovaError(
            QStringLiteral("The order list file \"%1\" is missing: nothing was sent.").arg(path));
    return splitLines(decodeText(bytes).text);
}
} // namespace

RemoteResult SendOrder(TDM& dm, const QString& orderId)
{
    const WebService ws = WebServiceOf(dm);
    const ServerChoice server = ResolveServer(ws);
    WebCall call{
        QStringLiteral("POST"), QStringLiteral("/ORDER"), {}, QStringLiteral("ORDER"), orderId};
    RemoteResult result;
    if (server.serverUrl.isEmpty() || server.noLogin) {
        result = SendToServer(ws, server, call); // says why nothing can be sent
    } else {
        const QStringList lines = orderLines(dm.ExeDir);
        call.fields = {{QStringLiteral("ACCOUNT"), dm.account.AccountNo},
                       {QStringLiteral("ID"), orderId},
                       {QStringLiteral("ORDER"), EncodePayload(joinCrLf(lines))},
                       {QStringLiteral("DB"), dm.addresses.LabDatabase}};
        // the same bytes as packed: the lines, each followed by CR LF, in UTF-8
        writeCrLfFile(resolveCaseInsensitive(dm.ExeDir + SentOrderFileName()), lines);
        result = SendToServer(ws, server, call);
    }
    FinishRemoteCall(dm, result);
    ShowRemoteFailure(dm.prompts(), result);
    if (result.ok())
        writeCrLfFile(resolveCaseInsensitive(dm.ExeDir + LastOrderReplyFileName()),
                      splitLines(decodeText(result.body).text));
    return result;
}

QString ConfirmationQuery(const QString& accountNo, const QString& orderId)
{
    return QStringLiteral(
               "SELECT CONFIRMATION_ID FROM WEB_REMOTE_ORDERS where account=%1 and ORDER_ID=%2")
        .arg(SqlWholeNumber(accountNo), SqlString(orderId));
}

OrderConfirmation HeldConfirmation(TDM& dm, const QString& orderId)
{
    const QString query = ConfirmationQuery(dm.account.AccountNo, orderId);
    WebServiceOf(dm).logExchange(QStringLiteral("CONFIRM ORDER"), query, dm.addresses.ServerUrl);
    OrderConfirmation confirmation;
    confirmation.call = RemoteSelect(dm, query);
    if (confirmation.call.ok() && confirmation.call.table) {
        MemTable& rows = *confirmation.call.table;
        rows.open();
        rows.first();
        if (!rows.eof()) {
            bool number = false;
            const qint64 id =
                rows.asText(QStringLiteral("CONFIRMATION_ID")).trimmed().toLongLong(&number);
            confirmation.id = number ? id : 0;
        }
    }
    return confirmation;
}

OrderConfirmation ConfirmOrder(TDM& dm, const QString& orderId, qint64 heldBefore)
{
    OrderConfirmation confirmation = HeldConfirmation(dm, orderId);
    confirmation.stale = confirmation.id > 100 && confirmation.id == heldBefore;
    if (confirmation.confirmed())
        dm.ShowNotice(QStringLiteral("Order Posted - "), confirmation.text());
    return confirmation;
}
