#include "platform/print/DocumentPrinter.h"

void DocumentPrinter::print(const PageDocument& document) const
{
    // written straight onto the job: a long report is never held whole
    spooler_.SendPdfJob(document.printer, document.title,
                        [&document](QIODevice& job) { document.writePdf(job); });
}

bool DocumentPrinter::show(const PageDocument& document) const
{
    if (!preview_)
        return false;
    preview_->showDocument(document);
    return true;
}
