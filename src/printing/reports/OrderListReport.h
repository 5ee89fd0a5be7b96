#pragma once

#include "platform/print/PageDocument.h"

#include <QString>

struct ReportSources;

// What an order list is produced for.
struct OrderListRequest
{
    // The final list of a confirmed send (FinalList): titled with the order
    // id. Otherwise the preliminary list.
    bool finalList = false;
    // The list's order id, whose Code 39 heads every page ("0000": none).
    QString orderId = QStringLiteral("0000");
    // Printed at the end: "Order Posted " and this text.
    QString confirmationText;
    // The main window's version label, the start of the title.
    QString versionCaption;
    // Save the local list to Last.xml first (SaveLastList). A caller that
    // saved it itself before clearing the list (the send) passes false, so
    // that lines left behind can never replace the list that was sent.
    bool saveLastListFirst = true;
    // Print the list kept under orderId by its send (Last-<ORDERID>.xml)
    // instead of Last.xml; nothing is saved first.
    bool keptList = false;
};

// The order list report as a finished document: every procedure line of
// Last.xml under the page header, a gap between patients, the totals by
// storage code, the signature lines and the confirmation. Its printer is
// REPORT.PRINTER (whole name, any case) or the default printer, its job
// title "Remote Order List". Throws KestrovaError when no list was saved
// yet, the file cannot be read, or the database fails.
PageDocument OrderListDocument(const ReportSources& sources, const OrderListRequest& request);
