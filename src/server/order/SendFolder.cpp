/*
 * Resolves each file a send touches once, under the given program folder, so an existing file in
 * another letter case is found. Last.xml's path comes from LastListPath.
 */
#include "server/order/SendFolder.h"

#include "platform/core/ProgramFolder.h"
#include "printing/reports/LastList.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderExport.h"
#include "server/order/SentOrders.h"

SendFolder SendFolderOf(const QString& programFolder)
{
    const auto file = [&programFolder](const QString& name) {
        // The name is appended with no separator, so programFolder must already end in "/".
        return resolveCaseInsensitive(programFolder + name);
    };
    return SendFolder{programFolder,
                      file(OrderFileName()),
                      file(SentOrderFileName()),
                      file(LastOrderReplyFileName()),
                      file(SentOrdersFileName()),
                      LastListPath(programFolder)};
}
