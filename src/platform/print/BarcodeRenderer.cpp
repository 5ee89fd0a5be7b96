/*
 * Wraps zint to encode data and draw barcodes with QPainter. encoded builds a zint_symbol from the
 * renderer's public settings and owns it through SymbolPtr. encode turns zint's vector output into
 * a BarcodeSymbol in module units, and draw, drawFitted and drawStretched scale those rectangles
 * onto a painter through drawBars. moduleImage takes zint's raster instead and packs it into a
 * one-bit image. Every path that encodes throws KestrovaError when zint reports an error.
 */
#include "platform/print/BarcodeRenderer.h"

#include "platform/core/Error.h"

#include <QFont>
#include <QPainter>
#include <QVarLengthArray>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <zint.h>

void BarcodeRenderer::SymbolDeleter::operator()(zint_symbol* s) const
{
    ZBarcode_Delete(s);
}

namespace {

int zintType(BarcodeSymbology symbology)
{
    switch (symbology) {
    case BarcodeSymbology::Code39:
        return BARCODE_CODE39;
    case BarcodeSymbology::Code128:
        return BARCODE_CODE128;
    case BarcodeSymbology::Interleaved2of5:
        return BARCODE_C25INTER;
    case BarcodeSymbology::Pdf417:
        return BARCODE_PDF417;
    }
    // Reached only for a value outside the enumerators, which falls back to Code 39.
    return BARCODE_CODE39;
}

// Gap between the bars and the text under them.
constexpr double kTextGapInches = 0.02;

// The data as an error names it: its beginning when it is long.
QString shownData(const QByteArray& data)
{
    const QString text = QString::fromUtf8(data);
    // A 50-character text is shown as its first 40 characters followed by "...".
    return text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
}

// The bars of a symbol, scaled from modules and placed at `origin`, in one
// call: a PDF gets them as one filled path, not a path per bar.
void drawBars(QPainter& painter, const BarcodeSymbol& symbol, QPointF origin, double scaleX,
              double scaleY)
{
    // Up to 128 bars fit without a heap allocation, and all of them go to a single drawRects call.
    QVarLengthArray<QRectF, 128> rects;
    rects.reserve(symbol.bars.size());
    for (const QRectF& bar : symbol.bars)
        rects.append(QRectF(origin.x() + bar.x() * scaleX, origin.y() + bar.y() * scaleY,
                            bar.width() * scaleX, bar.height() * scaleY));
    painter.drawRects(rects.constData(), int(rects.size()));
}

} // namespace

BarcodeRenderer::SymbolPtr BarcodeRenderer::encoded(const QByteArray& data) const
{
    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        throw KestrovaError(QStringLiteral("The barcode could not be created (out of memory)."));
    symbol->symbology = zintType(symbology);
    // No quiet zones, border, whitespace or zint text: the vector then spans exactly the bars,
    // which encode relies on, and draw adds the text itself.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    symbol->output_options = BARCODE_NO_QUIET_ZONES;
    // a check character only where asked for (never Interleaved 2 of 5)
    symbol->option_2 = symbology == BarcodeSymbology::Code39 && checkCharacter ? 1 : 0;
    if (symbology == BarcodeSymbology::Pdf417) {
        symbol->option_1 = 2; // error correction level 2
        // PDF417 reads the bytes as UTF-8 text; the other symbologies keep zint's default input
        // mode.
        symbol->input_mode = UNICODE_MODE;
    }
    const int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
    // Only errors stop here; a zint warning below ZINT_ERROR lets the symbol through.
    if (status >= ZINT_ERROR)
        throw KestrovaError(QStringLiteral("The barcode \"%1\" cannot be printed: %2")
                                .arg(shownData(data), QString::fromUtf8(symbol->errtxt)));
    return symbol;
}

BarcodeSymbol BarcodeRenderer::encode(const QByteArray& data) const
{
    const SymbolPtr symbol = encoded(data);
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector ||
        symbol->width <= 0)
        throw KestrovaError(QStringLiteral("The barcode \"%1\" cannot be drawn: %2")
                                .arg(shownData(data), QString::fromUtf8(symbol->errtxt)));

    // Vector coordinates are in zint's units; without quiet zones, border or
    // text the vector is exactly symbol->width modules wide.
    const double unit = symbol->vector->width / symbol->width;
    // A vector 200 units wide for 100 modules gives unit 2, so a zint rectangle at x 10 with width
    // 2 becomes module 5 with width 1. Heights are divided by the same unit.
    BarcodeSymbol out;
    out.widthModules = symbol->width;
    out.heightModules = symbol->vector->height / unit;
    out.rows = symbol->rows;
    out.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7)
            continue; // only foreground (black) shapes are bars
        out.bars.append(QRectF(r->x / unit, r->y / unit, r->width / unit, r->height / unit));
    }
    return out;
}

QRectF BarcodeRenderer::draw(QPainter& painter, const QByteArray& data, QPointF topLeftInches,
                             double heightInches, double dpiX, double dpiY) const
{
    return draw(painter, encode(data), topLeftInches, heightInches, dpiX, dpiY);
}

QRectF BarcodeRenderer::draw(QPainter& painter, const BarcodeSymbol& symbol, QPointF topLeftInches,
                             double heightInches, double dpiX, double dpiY) const
{
    // The horizontal scale is fixed by the module width: 0.012 in at 600 dpi gives 7.2 pixels a
    // module. The vertical scale stretches the symbol to heightInches, whatever its height in
    // modules.
    const double moduleX = moduleWidthInches * dpiX;
    const double left = topLeftInches.x() * dpiX;
    const double top = topLeftInches.y() * dpiY;
    const double height = heightInches * dpiY;
    // A symbol with no height in modules gets scale 0, and its bars are drawn with no height
    // instead of dividing by zero.
    const double scaleY = symbol.heightModules > 0 ? height / symbol.heightModules : 0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    drawBars(painter, symbol, QPointF(left, top), moduleX, scaleY);
    const double width = symbol.widthModules * moduleX;
    const double textHeight = showText && !symbol.text.isEmpty() ? textHeightInches() * dpiY : 0;
    if (textHeight > 0) {
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        // Points to pixels: 8 pt at 300 dpi is 8 * 300 / 72 = 33.3, rounded to 33, and never below
        // 1.
        font.setPixelSize(std::max(1, qRound(textPointSize * dpiY / 72.0)));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double textTop = top + height + kTextGapInches * dpiY;
        // The box is three bar-widths wide and starts one width to the left, so the text stays
        // centred under the bars even when it is wider than they are. TextDontClip lets longer
        // text spill past the box.
        painter.drawText(QRectF(left - width, textTop, 3 * width, textHeight),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, symbol.text);
    }
    painter.restore();
    // The height returned adds textHeight, which is 0 when no text is drawn.
    return QRectF(left, top, width, height + textHeight);
}

double BarcodeRenderer::textHeightInches() const
{
    // The gap plus a line of 1.25 times the point size: at 8 pt, 0.02 + 8 / 72 * 1.25 = 0.159 in.
    return showText ? kTextGapInches + textPointSize / 72.0 * 1.25 : 0;
}

void BarcodeRenderer::drawFitted(QPainter& painter, const QByteArray& data,
                                 const QRectF& target) const
{
    const BarcodeSymbol symbol = encode(data);
    if (symbol.widthModules <= 0 || symbol.heightModules <= 0)
        return;
    // One scale for both axes keeps the proportions. For 100 x 30 modules in a 200 x 100 target,
    // min(2, 3.33) = 2, so 200 x 60 is drawn at the top-left corner, not centred.
    const double scale =
        std::min(target.width() / symbol.widthModules, target.height() / symbol.heightModules);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    drawBars(painter, symbol, target.topLeft(), scale, scale);
    painter.restore();
}

void BarcodeRenderer::drawStretched(QPainter& painter, const QByteArray& data,
                                    const QRectF& target) const
{
    const BarcodeSymbol symbol = encode(data);
    if (symbol.widthModules <= 0 || symbol.heightModules <= 0)
        return;
    // Separate scales fill the target exactly, whatever the symbol's proportions.
    const double sx = target.width() / symbol.widthModules;
    const double sy = target.height() / symbol.heightModules;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    drawBars(painter, symbol, target.topLeft(), sx, sy);
    painter.restore();
}

QImage BarcodeRenderer::toImage(const QByteArray& data, QSize size) const
{
    // Filled white first, since the painter draws only the black bars.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawFitted(painter, data, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage BarcodeRenderer::moduleImage(const QByteArray& data) const
{
    const SymbolPtr symbol = encoded(data);
    // zint's raster at half scale has one pixel a module; the intermediate
    // form gives each pixel as '1' (dark) or '0'
    symbol->scale = 0.5f;
    // The intermediate buffer gives one character per pixel, which the loop below reads as exactly
    // width characters per row, row after row.
    symbol->output_options |= OUT_BUFFER_INTERMEDIATE;
    if (ZBarcode_Buffer(symbol.get(), 0) >= ZINT_ERROR || !symbol->bitmap ||
        symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0)
        throw KestrovaError(QStringLiteral("The barcode \"%1\" cannot be drawn: %2")
                                .arg(shownData(data), QString::fromUtf8(symbol->errtxt)));
    // one bit a module: small in a PDF and never blurred by compression;
    // the bits are set a line at a time (colour 1 white, 0 black, the
    // leftmost pixel in the highest bit)
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const unsigned char* pixel = symbol->bitmap;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = symbol->bitmap_width;
    const int height = symbol->bitmap_height;
    for (int y = 0; y < height; ++y) {
        uchar* line = bits + y * stride;
        // The whole line, padding bits included, starts white, and each dark pixel then clears its
        // own bit: x 10 clears mask 0x20 in byte 1.
        std::fill(line, line + stride, uchar(0xff));
        for (int x = 0; x < width; ++x)
            if (*pixel++ == '1')
                line[x >> 3] &= uchar(~(0x80u >> (x & 7)));
    }
    return image;
}
