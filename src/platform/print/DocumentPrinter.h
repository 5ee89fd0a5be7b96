#pragma once

#include "platform/print/PageDocument.h"
#include "platform/print/Spooler.h"

// Shows a finished document to the user (the windows' report preview).
class DocumentPreview
{
public:
    virtual ~DocumentPreview() = default;
    // Takes the document and shows it without blocking.
    virtual void showDocument(const PageDocument& document) = 0;
};

// Where finished documents go: printed as a PDF job on the printer the
// document was produced for, or shown in the preview that the windows
// install. Without a preview (the command-line tool, tests) showing does
// nothing.
class DocumentPrinter
{
public:
    explicit DocumentPrinter(Spooler spooler = Spooler()) : spooler_(std::move(spooler)) {}

    // Sends the document to its printer under its title (an empty printer
    // name: the default printer). Throws ERAWPrintErrorPrinterName or
    // ERAWPrintError as the spooler does.
    void print(const PageDocument& document) const;
    // Shows the document in the installed preview; false when there is none.
    bool show(const PageDocument& document) const;

    void setPreview(DocumentPreview* preview) { preview_ = preview; }
    DocumentPreview* preview() const { return preview_; }
    const Spooler& spooler() const { return spooler_; }
    void setSpooler(const Spooler& spooler) { spooler_ = spooler; }

private:
    Spooler spooler_;
    DocumentPreview* preview_ = nullptr;
};
