#pragma once

#include "printing/reports/ReportLogos.h"

#include <QString>

class PagePrinter;
struct Account;

// What the header of every report page shows.
struct ReportHeader
{
    QString versionCaption; // the main window's version label ("Vs 10.0-PC1-12")
    bool finalList = false; // the final title, with the order id
    QString orderId = QStringLiteral("0000");
    QString listTime; // LIST.TIME: when the printed list was saved
    QString accountName;
    QString accountId;
    QString accountNo;
    QString accountPhone;
    QString accountFax;
    ReportLogos logos;
    bool columnHeadings = true; // the order list's column headings (not on the barcode sheet)

    // The account's values of the header.
    void setAccount(const Account& account);
};

// The order list's title line: "<caption> - PRELIMINARY PATIENT LIST" or
// "<caption> - FINAL PATIENT LIST - <order id>".
QString OrderListTitle(const ReportHeader& header);

// The version caption as the start-up check writes it into the main
// window's version label: "Vs <version>-<computer>-<workstation>".
QString VersionCaption(const QString& workstationNo);

// Draws the header of the page just begun: the Code 39 of the order id,
// the logos, the page number, the rule, the titles and the account's
// values, then (with columnHeadings) the order list's column headings,
// whose font and format stay in force for the rows under them.
void DrawReportHeader(PagePrinter& page, const ReportHeader& header);
