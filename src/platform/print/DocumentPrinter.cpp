#include "platform/print/DocumentPrinter.h"

void DocumentPrinter::print(const PageDocument& document) const
{
    spooler_.SendPdfJob(document.printer, document.title, document.toPdf());
}

bool DocumentPrinter::show(const PageDocument& document) const
{
    if (!preview_)
        return false;
    preview_->showDocument(document);
    return true;
}
