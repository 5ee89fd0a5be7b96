#pragma once

#include "printing/reports/BarcodeSheet.h"
#include "printing/reports/OrderListReport.h"

class TDM;

// The reports on the application context, for the windows and the
// command-line tool (the send works on its parts' report sources the same
// way, server/order/SendParts.h). Producing a report opens no window: it gives a
// finished document, which the caller shows (ShowReport: the preview the
// windows installed on the context, nothing without one), prints
// (PrintReport: on the printer and under the title chosen when it was
// produced), or saves (PageDocument::savePdf).
//
// The papers after a confirmed send:
//     SaveLastList(dm);                     // before the list is cleared
//     ... clear, bag labels ...
//     OrderListRequest r{true, orderId, confirmationText, caption};
//     r.saveLastListFirst = false;          // print exactly what was saved
//     PageDocument list = OrderListDocument(dm, r);
//     ShowReport(dm, list);
//     PrintReport(dm, list);
// and after a list that was not confirmed:
//     PageDocument sheet = BarcodeSheetDocument(dm, {orderId, caption});
//     ShowReport(dm, sheet);
//     PrintReport(dm, sheet);
// `caption` is the main window's version label, or VersionCaption(dm)
// where there is no window.

// Copies the local list (or the lines of the patients `onlyLabIds`) to
// Last.xml and stamps LIST.TIME (see LastList.h).
bool SaveLastList(TDM& dm, const std::optional<QList<int>>& onlyLabIds = std::nullopt);

PageDocument OrderListDocument(TDM& dm, const OrderListRequest& request);
PageDocument BarcodeSheetDocument(TDM& dm, const BarcodeSheetRequest& request);

void PrintReport(TDM& dm, const PageDocument& document);
bool ShowReport(TDM& dm, const PageDocument& document);

// The version label's text as the start-up check writes it.
QString VersionCaption(const TDM& dm);
