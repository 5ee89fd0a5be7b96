/*
 * Talks IPP to a CUPS server through the CUPS client library. Every public Spooler call opens its
 * own connection with connectTo and closes it through the owning pointers below. Sending a job
 * checks the printer first, creates the job, and starts one document. The caller's writer then
 * fills a JobDevice, which passes bytes to the open request in pieces. Finally the document is
 * finished, or the job is cancelled on any failure. The current-printer selection lives in one
 * static string that all Spoolers share.
 */
#include "platform/print/Spooler.h"

#include "platform/print/PrintErrors.h"

#include <QIODevice>
#include <cups/cups.h>
#include <memory>

namespace {

// The process's current printer; empty means "the default printer".
QString& selectedPrinter()
{
    // Only setCurrentPrinter writes this, and currentPrinter reads it; a Spooler instance holds
    // none of this state.
    static QString name;
    return name;
}

// These deleters pair each CUPS handle with its release call. Every return and throw below
// therefore closes connections and frees responses and destinations.
struct HttpCloser
{
    void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpCloser>;

struct IppDeleter
{
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

struct DestFreer
{
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestFreer>;

// Opens a connection to the server: a domain socket path, "host:port",
// "host", or (empty) the client's configured server.
HttpPtr connectTo(const QString& server)
{
    QByteArray host;
    int port = ippPort();
    if (server.isEmpty()) {
        host = cupsServer();
    } else if (server.startsWith(QLatin1Char('/'))) {
        host = server.toLocal8Bit();
    } else {
        // A port is taken only from after the last colon, and only when it parses as a positive
        // number. "server:8631" gives host "server" and port 8631. "server:x" and "server" keep
        // the whole text as host and use the IPP port.
        const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int p = colon > 0 ? server.mid(colon + 1).toInt(&ok) : 0;
        if (ok && p > 0) {
            host = server.left(colon).toLocal8Bit();
            port = p;
        } else {
            host = server.toLocal8Bit();
        }
    }
    // Connects in blocking mode and waits up to 30000 ms. A null pointer means no connection, and
    // every caller treats it as failure.
    return HttpPtr(httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                30000, nullptr));
}

QByteArray printerUri(const QByteArray& name)
{
    char uri[HTTP_MAX_URI];
    // The name is percent-encoded into an ipp URI of the form /printers/<name>, which is how CUPS
    // addresses a queue.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", name.constData());
    return QByteArray(uri);
}

// Get-Printer-Attributes for one printer; null when it does not exist.
IppPtr printerAttributes(http_t* http, const QString& name, const char* const* attrs, int count)
{
    if (!http || name.isEmpty())
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const QByteArray uri = printerUri(name.toUtf8());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count,
                  nullptr, attrs);
    IppPtr response(cupsDoRequest(http, request, "/"));
    // Status codes above successful-ok-conflicting are errors, so an unknown queue name yields
    // null rather than a response.
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING)
        return {};
    return response;
}

// The document of a started job: what is written goes to the spooler in
// pieces of 64 KB as it comes, and a write the connection refuses fails
// this one and every later one.
class JobDevice final : public QIODevice
{
public:
    explicit JobDevice(http_t* http) : http_(http) { open(QIODevice::WriteOnly); }

    // Sends what is still held; false when any part did not reach the
    // spooler.
    bool finish() { return flushHeld() && ok_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (!ok_)
            return -1;
        // Held bytes go out before anything new, so the order of bytes is kept. For example, with
        // 60 KB held, a 10 KB write first sends the 60 KB and then holds the 10 KB.
        if (held_.size() + size > Piece && !flushHeld())
            return -1;
        // A write of a whole piece or more skips the buffer. With nothing held, flushHeld above
        // returns ok_ and sends nothing.
        if (size >= Piece)
            return send(data, size) ? size : -1;
        held_.append(data, size);
        return size;
    }

private:
    static constexpr qint64 Piece = 64 * 1024;

    bool send(const char* data, qint64 size)
    {
        // Once ok_ is false it stays false: later sends skip cupsWriteRequestData, and later
        // writes return -1.
        ok_ = ok_ &&
              cupsWriteRequestData(http_, data, static_cast<size_t>(size)) == HTTP_STATUS_CONTINUE;
        return ok_;
    }
    bool flushHeld()
    {
        // An empty buffer still reports an earlier failure, so finish fails after any refused
        // write.
        if (held_.isEmpty())
            return ok_;
        const bool sent = send(held_.constData(), held_.size());
        held_.clear();
        return sent;
    }

    http_t* http_;
    QByteArray held_;
    bool ok_ = true;
};

} // namespace

Spooler::Spooler(QString server) : server_(std::move(server)) {}

void Spooler::SendRawJob(const QString& printerName, const QString& title,
                         const QByteArray& data) const
{
    sendDocument(printerName, title, CUPS_FORMAT_RAW, [&data](QIODevice& job) { job.write(data); });
}

void Spooler::SendPdfJob(const QString& printerName, const QString& title,
                         const QByteArray& pdf) const
{
    sendDocument(printerName, title, CUPS_FORMAT_PDF, [&pdf](QIODevice& job) { job.write(pdf); });
}

void Spooler::SendPdfJob(const QString& printerName, const QString& title,
                         const std::function<void(QIODevice&)>& write) const
{
    sendDocument(printerName, title, CUPS_FORMAT_PDF, write);
}

void Spooler::sendDocument(const QString& printerName, const QString& title, const char* format,
                           const std::function<void(QIODevice&)>& write) const
{
    // When the name is empty, GetDefaultPrinterName throws "No default printer found." if there is
    // no default.
    const QString name = printerName.isEmpty() ? GetDefaultPrinterName() : printerName;
    // The name must match a queue exactly, checked on a separate connection before the job exists.
    if (!hasPrinter(name))
        throw ERAWPrintErrorPrinterName(
            QStringLiteral("The printer \"%1\" is not available.").arg(name));

    // The error is built once, so every failure from here on throws the same message naming the
    // title.
    const ERAWPrintError failed(QStringLiteral("Error printing the document \"%1\".").arg(title));
    HttpPtr http = connectTo(server_);
    if (!http)
        throw failed;
    const QByteArray queue = name.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    // cupsCreateJob returns 0 when the job could not be created, and no job then needs cancelling.
    const int job = cupsCreateJob(http.get(), queue.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        throw failed;
    // Once the job exists it is either completed or cancelled, so that a
    // half-written label never reaches the printer.
    const auto cancel = [&] { cupsCancelJob2(http.get(), queue.constData(), job, 0); };
    // The final 1 marks this as the last document of the job, so finishing it lets the job print.
    if (cupsStartDocument(http.get(), queue.constData(), job, jobTitle.constData(), format, 1) !=
        HTTP_STATUS_CONTINUE) {
        cancel();
        throw failed;
    }
    JobDevice device(http.get());
    try {
        // The writer may write to the device any number of times. An exception from it cancels the
        // job and is rethrown unchanged.
        write(device);
    } catch (...) {
        cancel();
        throw;
    }
    // cupsFinishDocument runs even when writing failed, and a failure of either step cancels the
    // job.
    const bool written = device.finish();
    const bool finished =
        cupsFinishDocument(http.get(), queue.constData()) <= IPP_STATUS_OK_CONFLICTING;
    if (!written || !finished) {
        cancel();
        throw failed;
    }
}

QString Spooler::GetDefaultPrinterName() const
{
    HttpPtr http = connectTo(server_);
    if (http) {
        // With a null name, cupsGetNamedDest returns the default destination, or null when there
        // is none.
        DestPtr dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
        if (dest && dest->name)
            return QString::fromUtf8(dest->name);
    }
    throw ERAWPrintErrorPrinterName(QStringLiteral("No default printer found."));
}

// Only the missing-default error becomes an empty name; any other exception passes on.
QString Spooler::defaultPrinterOrEmpty() const
{
    try {
        return GetDefaultPrinterName();
    } catch (const ERAWPrintErrorPrinterName&) {
        return {};
    }
}

QStringList Spooler::printers() const
{
    QStringList names;
    HttpPtr http = connectTo(server_);
    if (!http)
        return names;
    // CUPS-Get-Printers answers with one attribute group per printer. Only printer-name is
    // requested.
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const attrs[] = {"printer-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr,
                  attrs);
    IppPtr response(cupsDoRequest(http.get(), request, "/"));
    if (!response)
        return names;
    for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a;
         a = ippNextAttribute(response.get())) {
        // Only printer-group attributes named printer-name with a name value are taken, one per
        // printer, in the order returned.
        if (ippGetGroupTag(a) == IPP_TAG_PRINTER && ippGetValueTag(a) == IPP_TAG_NAME &&
            qstrcmp(ippGetName(a), "printer-name") == 0)
            names.append(QString::fromUtf8(ippGetString(a, 0, nullptr)));
    }
    return names;
}

bool Spooler::hasPrinter(const QString& printerName) const
{
    HttpPtr http = connectTo(server_);
    static const char* const attrs[] = {"printer-name"};
    // Any successful answer counts as present. A failed connection gives a null http, which
    // printerAttributes turns into false.
    return printerAttributes(http.get(), printerName, attrs, 1) != nullptr;
}

std::optional<QSizeF> Spooler::resolution(const QString& printerName) const
{
    HttpPtr http = connectTo(server_);
    static const char* const attrs[] = {"printer-resolution-default"};
    IppPtr response = printerAttributes(http.get(), printerName, attrs, 1);
    if (!response)
        return std::nullopt;
    ipp_attribute_t* a =
        ippFindAttribute(response.get(), "printer-resolution-default", IPP_TAG_RESOLUTION);
    if (!a)
        return std::nullopt;
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    // ippGetResolution returns the cross-feed value and fills in the feed value and the units.
    // Non-positive values count as no resolution.
    const int x = ippGetResolution(a, 0, &y, &units);
    if (x <= 0 || y <= 0)
        return std::nullopt;
    // Per-centimetre values become per inch: 118 dots/cm gives 299.72 dpi.
    const double factor = units == IPP_RES_PER_CM ? 2.54 : 1.0;
    return QSizeF(x * factor, y * factor);
}

QString Spooler::SelectPrinterByName(const QString& name) const
{
    if (!name.isEmpty()) {
        const QString wanted = name.toUpper();
        for (const QString& printer : printers()) {
            // This is a substring match: "label" selects "Office_Label_2" if it is listed first,
            // so the list order decides between several matches.
            if (printer.toUpper().contains(wanted)) {
                setCurrentPrinter(printer);
                return printer;
            }
        }
    }
    // Clearing the selection makes currentPrinter fall back to whatever the default printer is at
    // each call.
    setCurrentPrinter(QString());
    return defaultPrinterOrEmpty();
}

QString Spooler::currentPrinter() const
{
    const QString& chosen = selectedPrinter();
    return chosen.isEmpty() ? defaultPrinterOrEmpty() : chosen;
}

void Spooler::setCurrentPrinter(const QString& printerName)
{
    selectedPrinter() = printerName;
}
