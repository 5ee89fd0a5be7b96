#pragma once

#include <QString>

class Spooler;

// The printer a report prints on, and its name as the preview shows it.
struct ReportPrinterChoice
{
    QString printer; // the queue; empty when there is no printer at all
    QString caption;
};

// REPORT.PRINTER's value matched against the installed printers by whole
// name, without regard to case; when none matches (or the value is empty)
// the default printer, shown by its profile entry ("name,driver,port").
ReportPrinterChoice ChooseReportPrinter(const QString& configured, const Spooler& spooler);
