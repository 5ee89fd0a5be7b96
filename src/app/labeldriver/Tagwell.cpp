#include "app/labeldriver/Tagwell.h"

#include "platform/core/Error.h"
#include "platform/core/SettingValues.h"
#include "platform/core/TextLines.h"

#include <QDir>
#include <QGuiApplication>
#include <cmath>

namespace {

const QLatin1Char LF('\n');

// A text with a font selector: "n|text". Returns whether a prefix is
// present; `selector` gets the trimmed part before the first "|" and `text`
// the part after it.
bool splitFontPrefix(const QString& input, QString& selector, QString& text)
{
    const qsizetype bar = input.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        text = input;
        return false;
    }
    selector = input.left(bar).trimmed();
    text = input.mid(bar + 1);
    return true;
}

// A line break inside a field would end the printer command and start a
// new one with the rest of the text: every break (CR LF, CR or LF) becomes
// one blank.
QString withoutLineBreaks(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// EPL data between double quotes: a quote or a backslash inside it is
// written with a backslash before it, so that a name such as JOHN "JACK" DOE
// prints whole instead of ending the field early.
QString eplData(const QString& field)
{
    const QString text = withoutLineBreaks(field);
    if (!text.contains(QLatin1Char('\\')) && !text.contains(QLatin1Char('"')))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return out;
}

// ZPL field data: a caret or tilde would start a printer command, so data
// holding one is sent hexadecimal-escaped (^FH, "_5E"); other data is sent
// as it is.
QString zplField(const QString& field)
{
    const QString text = withoutLineBreaks(field);
    if (!text.contains(QLatin1Char('^')) && !text.contains(QLatin1Char('~')))
        return QStringLiteral("^FD") + text;
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('^') || c == QLatin1Char('~') || c == QLatin1Char('_'))
            out += QStringLiteral("_%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return QStringLiteral("^FH^FD") + out;
}

int eplFontForSize(int fontSize)
{
    switch (fontSize) {
    case 6:
        return 1;
    case 7:
        return 2;
    case 10:
        return 3;
    case 12:
        return 4;
    case 24:
        return 5;
    default:
        return 1;
    }
}

} // namespace

TTagwell::TTagwell(const QString& programFolder, Spooler spooler)
    : programFolder_(programFolder), spooler_(std::move(spooler))
{
    if (!programFolder_.isEmpty() && !programFolder_.endsWith(QLatin1Char('/')))
        programFolder_ += QLatin1Char('/');
    QDir().mkpath(debugLabelsFolder());
    StartLabel();
}

QChar TTagwell::mode() const
{
    return PrinterType.isEmpty() ? QChar() : PrinterType.at(0);
}

int TTagwell::labelWidthDots() const
{
    // 200 dots per inch, truncated; the small allowance keeps widths such
    // as 2.3 inches (459.99999... in binary) at the intended 460 dots.
    return static_cast<int>(std::floor(LabelDpi * BarCodeWidth + 1e-7));
}

BarcodeSymbology TTagwell::graphicSymbology(const QString& barCodeType)
{
    if (barCodeType == QStringLiteral("128") || barCodeType == QStringLiteral("128A") ||
        barCodeType == QStringLiteral("128B") || barCodeType == QStringLiteral("128C"))
        return BarcodeSymbology::Code128;
    if (barCodeType == QStringLiteral("ITF"))
        return BarcodeSymbology::Interleaved2of5;
    return BarcodeSymbology::Code39;
}

void TTagwell::StartLabel()
{
    const QString width = QString::number(labelWidthDots());
    switch (mode().unicode()) {
    case 'E':
        commandBuffer_ = LF + QStringLiteral("N") + LF + QStringLiteral("q") + width + LF +
                         QStringLiteral("D") + Density + LF;
        break;
    case 'Z':
        commandBuffer_ = QStringLiteral("^XA^PW") + width + QStringLiteral("~SD") + Density +
                         QStringLiteral("^PR3^LH1,1");
        break;
    case 'G': {
        // Drawing text needs the fonts of a GUI application; a process
        // without one (a command-line run) gets an error instead of a crash.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw KestrovaError(QStringLiteral(
                "Graphic labels can only be drawn by the program itself; use the E or Z driver."));
        const QString printer = spooler_.SelectPrinterByName(PrinterName);
        const std::optional<QSizeF> dpi =
            printer.isEmpty() ? std::nullopt : spooler_.resolution(printer);
        // A queue that reports no resolution (a raw or PDF queue) is taken to
        // be the label printer the layout's dot positions are made for;
        // anything finer would squeeze the label's lines into each other.
        pageDpiX_ = dpi ? dpi->width() : LabelDpi;
        pageDpiY_ = dpi ? dpi->height() : LabelDpi;
        page_.begin(pageDpiX_, pageDpiY_, BarCodeWidth, QStringLiteral("Veltran Tagwell v2"));
        break;
    }
    default:
        break;
    }
}

void TTagwell::AddText(int x, int y, const QString& input)
{
    QString selector;
    QString text;
    const bool hasPrefix = splitFontPrefix(input, selector, text);
    switch (mode().unicode()) {
    case 'E': {
        int font = eplFontForSize(FontSize);
        if (hasPrefix) {
            bool ok = false;
            const int chosen = selector.toInt(&ok);
            if (ok && chosen >= 1 && chosen <= 5)
                font = chosen;
        }
        commandBuffer_ += QLatin1Char('A') % QString::number(x) % QLatin1Char(',') %
                          QString::number(y) % QLatin1String(",0,") % QString::number(font) %
                          QLatin1String(",1,1,N,\"") % eplData(text.left(35)) % QLatin1Char('"') %
                          LF;
        break;
    }
    case 'Z': {
        const int h = static_cast<int>(FontSize * 2.5);
        const int w = h / 2;
        commandBuffer_ += QLatin1String("^FO") % QString::number(x) % QLatin1Char(',') %
                          QString::number(y) % QLatin1String("^ADN,") % QString::number(h) %
                          QLatin1Char(',') % QString::number(w) % zplField(text) %
                          QLatin1String("^FS");
        break;
    }
    case 'G': {
        if (hasPrefix) {
            bool ok = false;
            const int size = selector.toInt(&ok);
            if (ok)
                FontSize = size;
        }
        page_.addText(x, y, text, FontSize);
        break;
    }
    default:
        break;
    }
}

void TTagwell::AddBarCode(int x, int y, const QString& code)
{
    switch (mode().unicode()) {
    case 'E':
        commandBuffer_ += QLatin1Char('B') % QString::number(x) % QLatin1Char(',') %
                          QString::number(y) % QLatin1String(",0,") % BarCodeType %
                          QLatin1String(",2,4,") % QString::number(BarCodeHeight) %
                          QLatin1String(",N,\"") % eplData(code) % QLatin1Char('"') % LF;
        break;
    case 'Z':
        commandBuffer_ += QLatin1String("^FO") % QString::number(x) % QLatin1Char(',') %
                          QString::number(y) % QLatin1String("^BCN,") %
                          QString::number(BarCodeHeight) % zplField(code) % QLatin1String("^FS");
        break;
    case 'G': {
        // 1/32 inch lower and 1/64 inch shorter than the raw position.
        const double left = x / pageDpiX_;
        const double top = y / pageDpiY_ + 0.03125;
        const double height = BarCodeHeight / pageDpiY_ - 0.015625;
        page_.addBarcode(graphicSymbology(BarCodeType), code.toLatin1(), left, top,
                         std::max(height, 0.0));
        break;
    }
    default:
        break;
    }
}

void TTagwell::PrintLabel()
{
    switch (mode().unicode()) {
    case 'E':
        sendAndLog(commandBuffer_ + QStringLiteral("P1") + LF);
        break;
    case 'Z':
        sendAndLog(commandBuffer_ + QStringLiteral("^XZ"));
        break;
    case 'G':
        if (IsFlagSet(ShowForm) && preview_) {
            preview_->showLabel(page_, spooler_.currentPrinter());
        } else {
            spooler_.SendPdfJob(spooler_.currentPrinter(), page_.title(), page_.toPdf());
        }
        break;
    default:
        break;
    }
}

void TTagwell::sendAndLog(const QString& job)
{
    spooler_.SendRawJob(PrinterName, QStringLiteral("Corvane Tagwell"), job.toLatin1());
    writeLog(job);
}

void TTagwell::writeLog(const QString& job) const
{
    // Written as lines with CR LF ends: every line break becomes CR LF and
    // the last line ends with one too.
    const QString text = QStringLiteral("Printer:(") + PrinterName +
                         QStringLiteral(") PRINTER MODE:(") + PrinterType + QStringLiteral(")") +
                         LF + QStringLiteral("Command:") + LF + job;
    try {
        writeCrLfFile(logFilePath(), splitLines(text), TextEncoding::Latin1);
    } catch (const KestrovaError&) {
        // The label has been printed: a log that cannot be written is not an
        // error of the label.
    }
}
