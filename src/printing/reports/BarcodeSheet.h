#pragma once

#include "platform/print/PageDocument.h"

#include <QString>

struct ReportSources;

// What a barcode order sheet is produced for.
struct BarcodeSheetRequest
{
    // The order id whose Code 39 heads every page ("0000": none).
    QString orderId = QStringLiteral("0000");
    // The main window's version label, the start of the title.
    QString versionCaption;
};

// The barcode order sheet as a finished document: under the page header
// (without the order list's column headings), one PDF417 symbol per
// exported patient holding the patient's barcode text, with the patient's
// details and id under it, in a grid of three columns by six rows (18 per
// page, filled row by row). It saves the local list first (SaveLastList)
// and leaves BC.xml (the exported rows) and 2D.TXT (the last patient's
// fields) in the program folder. Its printer is REPORT.PRINTER or the
// default printer, its job title "Remote Order List".
//
// Throws KestrovaError when the database fails (an account number that is
// not a whole number among others), a file cannot be written, or a
// patient's order does not fit a PDF417 symbol (the error names the
// patient's LabID, whose fields are then in 2D.TXT).
PageDocument BarcodeSheetDocument(const ReportSources& sources, const BarcodeSheetRequest& request);
