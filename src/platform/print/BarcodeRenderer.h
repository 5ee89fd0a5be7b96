#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QVector>
#include <memory>

class QPainter;
struct zint_symbol;

enum class BarcodeSymbology
{
    Code39,
    Code128,
    Interleaved2of5,
    Pdf417
};

// One encoded symbol: its dark bars (or PDF417 modules) as rectangles in
// module units, with the symbol's size in modules.
struct BarcodeSymbol
{
    double widthModules = 0;
    double heightModules = 0;
    int rows = 0;
    QVector<QRectF> bars;
    // The human-readable text of a linear code (Code 39 with its start and
    // stop characters and check character, as zint writes it).
    QString text;
};

// Barcodes through zint, drawn as vectors with QPainter: Code 39 (check
// character and human-readable line on request), Code 128, Interleaved 2
// of 5 (no check digit) and PDF417 (from UTF-8 text: Latin-1 text is
// encoded as Latin-1, any other with an ECI that names UTF-8).
class BarcodeRenderer
{
public:
    BarcodeSymbology symbology = BarcodeSymbology::Code39;
    // Width of the narrowest bar (one module).
    double moduleWidthInches = 0.012;
    // Code 39: a modulo-43 check character after the data.
    bool checkCharacter = false;
    // Linear codes: the human-readable text drawn centred under the bars,
    // in a sans-serif face of this size.
    bool showText = false;
    double textPointSize = 8;

    // Encodes the data; throws KestrovaError with zint's text when the data
    // does not fit the symbology (a lower-case letter in Code 39, a letter
    // in Interleaved 2 of 5, ...).
    BarcodeSymbol encode(const QByteArray& data) const;

    // Draws a linear code with its top-left corner at `topLeftInches` and
    // bars `heightInches` high, on a painter whose coordinates are pixels of
    // the given resolution, with the text under the bars when showText is
    // set. Returns the drawn rectangle in pixels (text included).
    QRectF draw(QPainter& painter, const QByteArray& data, QPointF topLeftInches,
                double heightInches, double dpiX, double dpiY) const;
    // The same for a symbol encoded before.
    QRectF draw(QPainter& painter, const BarcodeSymbol& symbol, QPointF topLeftInches,
                double heightInches, double dpiX, double dpiY) const;

    // Draws the code scaled to fit `target` (painter coordinates), keeping
    // its proportions (a PDF417 symbol's rows are three modules high).
    void drawFitted(QPainter& painter, const QByteArray& data, const QRectF& target) const;
    // Draws the code stretched over the whole of `target` (a PDF417 symbol
    // filling a fixed rectangle of a page).
    void drawStretched(QPainter& painter, const QByteArray& data, const QRectF& target) const;

    // The code drawn black on white into an image of the given size.
    QImage toImage(const QByteArray& data, QSize size) const;

    // The code as a one-bit picture of one pixel per module (a PDF417 row
    // is as many pixels high as it is modules high), black on white: the
    // form in which a 2-D symbol is stretched into a rectangle of a page.
    // Throws KestrovaError as encode does.
    QImage moduleImage(const QByteArray& data) const;

    // The height of the text line under the bars, in inches (0 without text).
    double textHeightInches() const;

private:
    struct SymbolDeleter
    {
        void operator()(zint_symbol* s) const;
    };
    using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;
    // The data encoded with the renderer's settings; throws KestrovaError
    // when the symbology cannot hold it.
    SymbolPtr encoded(const QByteArray& data) const;
};
