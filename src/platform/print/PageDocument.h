#pragma once

#include "platform/print/BarcodeRenderer.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <memory>
#include <variant>

class QFont;
class QIODevice;
class QPainter;
struct ShapedText;

// A face and size of the text on a page.
struct PageFont
{
    QString family = QStringLiteral("Courier New");
    double pointSize = 10;
    bool bold = false;

    bool operator==(const PageFont& other) const = default;
};

// What is recorded on a page, placed in inches from the paper's top-left
// corner.
struct PageText // one line of text, its top-left corner at topLeft
{
    QPointF topLeft;
    QString text;
    PageFont font;
    // the text shaped in its font when it was laid out (TextShaper), drawn
    // from that shape; without one it is shaped as it is drawn
    std::shared_ptr<const ShapedText> shaped = nullptr;
};
struct PageLine // a thin black rule
{
    QPointF from;
    QPointF to;
};
struct PageImage // a picture stretched into the rectangle
{
    QRectF rect;
    QImage image;
    bool sharp = false; // pixels stay hard-edged when scaled (2-D codes)
};
struct PageBarcode // a linear code drawn by its renderer
{
    BarcodeRenderer renderer;
    BarcodeSymbol symbol;
    QPointF topLeft;
    double heightInches = 0;
};
using PageItem = std::variant<PageText, PageLine, PageImage, PageBarcode>;

struct RecordedPage
{
    QVector<PageItem> items;
};

// A finished document: pages recorded once, when the document was
// produced, and drawn from that record every time they are shown, saved or
// printed, so that what prints is what was produced (whatever the program
// did since). It also keeps the printer and the job title chosen then.
class PageDocument
{
public:
    QString title;          // the print job's title and the PDF's
    QString printer;        // the queue it prints on; empty: the default printer
    QString printerCaption; // how the printer is named to the user
    QSizeF paperInches{8.5, 11};
    QVector<RecordedPage> pages;

    int pageCount() const { return int(pages.size()); }

    // Draws a page on a painter whose coordinates are pixels at `dpi` from
    // the paper's corner.
    void renderPage(int index, QPainter& painter, double dpi) const;
    // A page as a white picture at `dpi`.
    QImage pageImage(int index, double dpi) const;

    // Every page as one PDF document.
    QByteArray toPdf() const;
    // The same written to an open device as it is produced (a print job's
    // connection), without the whole file held in memory. A write the
    // device refuses is the device's to report.
    void writePdf(QIODevice& device) const;
    // The PDF written to a file, replacing it in one step; throws
    // KestrovaError with the reason when it cannot be written.
    void savePdf(const QString& path) const;
};

// Text measures and the face that draws a PageFont. A page is drawn in
// units of 1/216 inch (a point is 3 units) and its fonts are sized in those
// units, so that a page is laid out once and draws alike at every
// resolution. The unit keeps the type of reports (up to 21 points) within
// the sizes whose glyphs the font engine keeps measured, which makes
// laying out and drawing text many times faster than at a finer unit.
namespace PageUnits {
constexpr double PerInch = 216;
// The font in page units, as drawn and measured.
const QFont& font(const PageFont& font);
// Measures in inches.
double textWidth(const PageFont& font, const QString& text);
double ascent(const PageFont& font);
double height(const PageFont& font); // ascent and descent
} // namespace PageUnits
