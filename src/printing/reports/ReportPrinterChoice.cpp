/*
 * Resolves the configured report printer against the spooler's installed queues and returns the
 * installed spelling of the name, with its short name as the caption.
 */
#include "printing/reports/ReportPrinterChoice.h"

#include "platform/print/Printers.h"
#include "platform/print/Spooler.h"

ReportPrinterChoice ChooseReportPrinter(const QString& configured, const Spooler& spooler)
{
    if (!configured.isEmpty()) {
        for (const QString& printer : spooler.printers())
            if (printer.compare(configured, Qt::CaseInsensitive) == 0)
                return {printer, PrinterShortName(printer)};
    }
    // The caption here comes from DefaultPrinterName rather than from the queue name, so the two
    // need not read alike.
    return {spooler.defaultPrinterOrEmpty(), DefaultPrinterName()};
}
