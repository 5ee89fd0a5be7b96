/*
 * Backs two order-list commands on the application context. One clears the whole local list after
 * a Yes/No question. The other exports ORDER.XML again to get an order id, then prints a requested
 * number of bag labels for it.
 */
#include "server/order/ListCommands.h"

#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "platform/core/UserPrompts.h"
#include "printing/ContextLabels.h"
#include "server/order/OrderClearing.h"
#include "server/order/OrderExport.h"
#include "server/order/SendFolder.h"

bool NewOrderList(TDM& dm)
{
    const bool hasPatients =
        dm.ibdb.select(QStringLiteral("SELECT FIRST 1 LABID FROM PATFILE")).rows.size() > 0;
    // The question is asked only when PATFILE has at least one row; an empty list goes straight to
    // the information message.
    if (hasPatients && dm.prompts().AskYesNo(QStringLiteral("New Order List"),
                                             QStringLiteral("ALL DATA WILL BE CLEARED!!!"))) {
        ClearAllOrders(dm);
        return true;
    }
    dm.prompts().ShowInformation(QStringLiteral("New Order List"),
                                 QStringLiteral("NO DATA TO BE CLEARED"));
    return false;
}

SampleBagsPrinted SampleBags(TDM& dm, const std::function<int()>& bagCount)
{
    SampleBagsPrinted printed;
    const OrderExport exported =
        ExportOrderList(dm.ibdb, dm.account.AccountNo, SendFolderOf(dm.ExeDir).orderList);
    if (exported.ok) {
        printed.orderId = exported.orderId;
    } else {
        // When the export fails (no sendable row, or no RLABID), the ORDERID stored in the
        // configuration is used instead. If that value is empty or equals NoOrderId(), the
        // function returns with no order id and bagCount is never called.
        const QString last = dm.config().GetConfig(Config::OrderId, QString());
        if (last.isEmpty() || last == NoOrderId())
            return printed;
        printed.orderId = last;
    }
    const int bags = bagCount();
    // labels counts the labels printed: bagCount() returning 3 runs PrintBagLabels three times and
    // leaves labels at 3.
    for (; printed.labels < bags; ++printed.labels)
        PrintBagLabels(dm, printed.orderId);
    return printed;
}
