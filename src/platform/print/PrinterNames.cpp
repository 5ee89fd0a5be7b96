/*
 * Turns a printer index into the name the program shows, asking the Spooler passed in: -1 gives
 * the default printer, other indexes pick from its printer list.
 */
#include "platform/print/PrinterNames.h"

QString DefaultPrinterName(const Spooler& spooler)
{
    return spooler.defaultPrinterOrEmpty();
}

QString PrinterDisplayName(int index, const Spooler& spooler)
{
    if (index == -1)
        return DefaultPrinterName(spooler);
    const QStringList printers = spooler.printers();
    if (index < 0 || index >= printers.size())
        return QStringLiteral("Not available");
    const QString& name = printers.at(index);
    // For example "Label on host" becomes "LABEL ON HOST" for the search, and the cut at its
    // position gives "Label".
    const qsizetype on = name.toUpper().indexOf(QStringLiteral(" ON "));
    return on >= 0 ? name.left(on) : name;
}
