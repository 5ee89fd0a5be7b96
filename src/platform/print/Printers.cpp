/*
 * Reads printers from the local CUPS destination list. Each call fetches the list afresh and frees
 * it before returning. PrinterDisplayName combines the other three functions.
 */
#include "platform/print/Printers.h"

#include <cups/cups.h>

QStringList InstalledPrinters()
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    QStringList out;
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance)
            out << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    return out;
}

QString DefaultPrinterName()
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    QString out;
    if (const cups_dest_t* d = cupsGetDest(nullptr, nullptr, n, dests)) {
        const char* model = cupsGetOption("printer-make-and-model", d->num_options, d->options);
        const char* uri = cupsGetOption("device-uri", d->num_options, d->options);
        // A missing make-and-model or device-uri leaves its field empty, as in "Label,,". The
        // joined text is cut to 255 characters.
        out = QStringLiteral("%1,%2,%3")
                  .arg(QString::fromUtf8(d->name), QString::fromUtf8(model ? model : ""),
                       QString::fromUtf8(uri ? uri : ""))
                  .left(255);
    }
    cupsFreeDests(n, dests);
    return out;
}

QString PrinterShortName(const QString& name)
{
    const qsizetype on = name.toUpper().indexOf(QStringLiteral(" ON "));
    return on >= 0 ? name.left(on) : name;
}

QString PrinterDisplayName(int index)
{
    if (index == -1)
        return DefaultPrinterName();
    const QStringList printers = InstalledPrinters();
    if (index < 0 || index >= printers.size())
        return QStringLiteral("Not available");
    return PrinterShortName(printers[index]);
}
