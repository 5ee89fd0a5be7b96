/*
 * Adapters for the application context. Each one builds ReportSources from the TDM and forwards to
 * the source-based report function, or passes a finished document to the context's report printer.
 */
#include "printing/reports/ContextReports.h"

#include "app/Tdm.h"
#include "printing/reports/LastList.h"
#include "printing/reports/ReportHeader.h"
#include "printing/reports/ReportSources.h"

bool SaveLastList(TDM& dm, const std::optional<QList<int>>& onlyLabIds)
{
    return SaveLastList(ReportSourcesOf(dm), onlyLabIds);
}

OrderListRequest OrderListRequestOf(const TDM& dm, bool finalList, const QString& versionCaption)
{
    OrderListRequest request;
    request.finalList = finalList;
    // The order id and confirmation text are read from the context's current order when the
    // request is made, not when it is printed.
    request.orderId = dm.order.OrderId;
    request.confirmationText = dm.order.ConfirmationText;
    request.versionCaption = versionCaption;
    return request;
}

PageDocument OrderListDocument(TDM& dm, const OrderListRequest& request)
{
    return OrderListDocument(ReportSourcesOf(dm), request);
}

PageDocument BarcodeSheetDocument(TDM& dm, const QString& versionCaption)
{
    // The request takes the current order id from the context, with the caption passed in.
    return BarcodeSheetDocument(ReportSourcesOf(dm),
                                BarcodeSheetRequest{dm.order.OrderId, versionCaption});
}

void PrintReport(TDM& dm, const PageDocument& document)
{
    dm.reportPrinter.print(document);
}

bool ShowReport(TDM& dm, const PageDocument& document)
{
    // Returns whatever the report printer's show reports.
    return dm.reportPrinter.show(document);
}

QString VersionCaption(const TDM& dm)
{
    // Builds the caption from the account's workstation number.
    return VersionCaption(dm.account.WorkstationNo);
}
