#pragma once

#include "app/labeldriver/LabelPage.h"
#include "platform/print/Spooler.h"

#include <QString>

// Shows a drawn label instead of printing it (the label preview window).
class LabelPreview
{
public:
    virtual ~LabelPreview() = default;
    // Shows the page without blocking; `printer` is the current printer.
    virtual void showLabel(const LabelPage& page, const QString& printer) = 0;
};

// The label printer driver. A label is built with StartLabel, any number of
// AddText / AddBarCode calls, and PrintLabel. The driver mode is the first
// character of PrinterType:
//   E  EPL command text, sent unchanged to the printer as a raw job;
//   Z  ZPL command text, sent the same way;
//   G  drawn on a page (Courier New bold text, zint barcodes) and printed
//      through the printer's driver as a PDF document, or previewed.
// Any other mode (or an empty PrinterType) does nothing at all.
//
// After a raw job was sent, the program folder's LastLabel.txt holds the
// printer, the mode and the job, with CR LF line ends.
class TTagwell
{
public:
    // Positions in the raw modes are dots of a 200 dpi label printer.
    static constexpr int LabelDpi = 200;

    explicit TTagwell(const QString& programFolder, Spooler spooler = Spooler());

    // The properties; setting one has no side effect.
    QString ShowForm;                             // "T": preview in mode G
    QString BarCodeText = QStringLiteral("0000"); // kept, read by nobody
    QString BarCodeType = QStringLiteral("1");    // EPL symbology field / mode G type
    double BarCodeWidth = 2.25;                   // label width in inches
    int FontSize = 10;                            // text size selector
    int BarCodeHeight = 50;                       // barcode height in dots
    QString PrinterName = QStringLiteral("NO PRINTER");
    QString Density = QStringLiteral("12");    // print darkness
    QString PrinterType = QStringLiteral("E"); // driver mode

    void StartLabel();
    void AddText(int x, int y, const QString& text);
    void AddBarCode(int x, int y, const QString& code);
    // Throws ERAWPrintErrorPrinterName / ERAWPrintError when a job cannot
    // be sent; no log is written then.
    void PrintLabel();

    // The command text of the label being built (modes E and Z).
    const QString& commandBuffer() const { return commandBuffer_; }
    // The page of the label being built (mode G).
    const LabelPage& page() const { return page_; }
    // The printer mode G prints on: the one StartLabel selected.
    QString currentPrinter() const { return spooler_.currentPrinter(); }

    // Where the raw job log goes, and the folder kept for label dumps.
    QString logFilePath() const { return programFolder_ + QStringLiteral("LastLabel.txt"); }
    QString debugLabelsFolder() const { return programFolder_ + QStringLiteral("debuglabels"); }

    // The window that previews labels in mode G; without one (command
    // line, tests) a label asked to be previewed is printed.
    void setPreview(LabelPreview* preview) { preview_ = preview; }
    const Spooler& spooler() const { return spooler_; }
    void setSpooler(const Spooler& spooler) { spooler_ = spooler; }

    // The graphic mode's symbology for a BarCodeType value: "39", "39C":
    // Code 39; "128", "128A"-"128C": Code 128; "ITF": Interleaved 2 of 5;
    // anything else Code 39.
    static BarcodeSymbology graphicSymbology(const QString& barCodeType);

private:
    QChar mode() const;
    int labelWidthDots() const;
    void sendAndLog(const QString& job);
    void writeLog(const QString& job) const;

    QString programFolder_;
    Spooler spooler_;
    LabelPreview* preview_ = nullptr;
    QString commandBuffer_;
    LabelPage page_;
    double pageDpiX_ = 300;
    double pageDpiY_ = 300;
};
