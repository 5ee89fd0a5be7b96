#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;

// The print spooler (CUPS): raw jobs for label printers, documents (PDF) for
// drawn labels and reports, the list of installed printers, the default
// printer and the process's current printer.
//
// Each call opens its own connection to the server and closes it again, so a
// Spooler is cheap to copy. The server is CUPS_SERVER / the client
// configuration unless one is given ("/path/to/socket" or "host[:port]").
class Spooler
{
public:
    explicit Spooler(QString server = {});

    // Sends the bytes unchanged as one raw document of one job. An empty
    // printer name means the default printer. Throws
    // ERAWPrintErrorPrinterName ("The printer \"%s\" is not available.",
    // "No default printer found.") or ERAWPrintError ("Error printing the
    // document \"%s\".", filled with the title).
    void SendRawJob(const QString& printerName, const QString& title, const QByteArray& data) const;

    // The same for a PDF document, which the queue's driver converts for its
    // printer.
    void SendPdfJob(const QString& printerName, const QString& title, const QByteArray& pdf) const;
    // The same for a PDF that `write` produces onto the job's connection as
    // it goes (a long report), so that the spooler receives it while it is
    // written and the whole file is never held in memory. The job is
    // cancelled when the connection fails or `write` throws (the exception
    // passes on).
    void SendPdfJob(const QString& printerName, const QString& title,
                    const std::function<void(QIODevice&)>& write) const;

    // The name of the default printer; throws ERAWPrintErrorPrinterName
    // "No default printer found." when there is none (or no spooler).
    QString GetDefaultPrinterName() const;

    // The default printer's name, empty when there is none.
    QString defaultPrinterOrEmpty() const;

    // Names of all installed printers, in the order the spooler lists them;
    // empty when the spooler cannot be reached.
    QStringList printers() const;

    // Whether a printer of exactly this name is installed.
    bool hasPrinter(const QString& printerName) const;

    // The printer's default resolution in dots per inch, when it reports one.
    std::optional<QSizeF> resolution(const QString& printerName) const;

    // Makes the first listed printer whose name contains `name` (compared
    // upper-case) the current printer of the process; when none does (also
    // for an empty name) the default printer becomes current. Never fails.
    // Returns the printer now current (empty when there is none).
    QString SelectPrinterByName(const QString& name) const;

    // The current printer of the process: the one selected last, else the
    // default printer (empty when there is none). The selection is shared by
    // every Spooler in the process, as labels and reports share one current
    // printer.
    QString currentPrinter() const;
    static void setCurrentPrinter(const QString& printerName);

    const QString& server() const { return server_; }

private:
    void sendDocument(const QString& printerName, const QString& title, const char* format,
                      const std::function<void(QIODevice&)>& write) const;

    QString server_;
};
