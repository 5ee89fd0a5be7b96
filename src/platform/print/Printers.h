#pragma once

#include <QString>
#include <QStringList>

// The printers CUPS knows, by name, in the order CUPS lists them.
QStringList InstalledPrinters();

// The default printer as "name,driver,port": the CUPS default destination,
// its make and model, and its device address; empty when there is none.
QString DefaultPrinterName();

// A printer's name as the program shows it: the part before " ON "
// (compared upper-case), the whole name when it has none.
QString PrinterShortName(const QString& name);

// For an index within the printer list: the printer's name, cut before
// " ON " (compared upper-case). For -1: DefaultPrinterName. Otherwise
// "Not available".
QString PrinterDisplayName(int index);
