#pragma once

#include "platform/print/BarcodeRenderer.h"
#include "platform/print/PageDocument.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVector>

class QPainter;

// The page of a label drawn by the graphic driver: texts and barcodes placed
// in pixels of the selected printer, kept as a list so that the same page
// can be printed (as PDF), previewed at any zoom or saved.
//
// The drawable area starts at the page margins (0.25 inch left and right,
// 0.175 inch top and bottom); the page is as wide as the label and grows
// to hold everything drawn on it.
class LabelPage
{
public:
    static constexpr double MarginLeftInches = 0.25;
    static constexpr double MarginTopInches = 0.175;
    static constexpr double MinimumHeightInches = 1.25;

    // Starts an empty page for a printer of the given resolution.
    void begin(double dpiX, double dpiY, double labelWidthInches, const QString& title);

    // Text with its top-left corner at pixel (x, y), Courier New bold.
    void addText(int x, int y, const QString& text, int pointSize);
    // A linear barcode placed in inches from the drawable area's corner.
    void addBarcode(BarcodeSymbology symbology, const QByteArray& code, double xInches,
                    double yInches, double heightInches);

    bool isEmpty() const { return items_.isEmpty(); }
    double dpiX() const { return dpiX_; }
    double dpiY() const { return dpiY_; }
    const QString& title() const { return title_; }
    QSizeF sizeInches() const;

    // The page as a one-page document, as large as the label (margins
    // included), titled with the page's title: the one form in which it is
    // drawn, previewed and printed.
    PageDocument toDocument() const;

    // Draws the page on a painter whose coordinates are pixels at `dpi`
    // from the page's top-left corner (margins included).
    void render(QPainter& painter, double dpi) const;

    // The page as a one-page PDF document titled with the page's title.
    QByteArray toPdf() const;
    // The page rasterised at `dpi`, black on white.
    QImage toImage(double dpi) const;

    struct Item
    {
        enum Kind
        {
            Text,
            Barcode
        } kind = Text;
        int x = 0;
        int y = 0;
        int pointSize = 10;
        QString text;
        BarcodeSymbology symbology = BarcodeSymbology::Code39;
        QByteArray code;
        BarcodeSymbol symbol; // the code, encoded when it was added
        QPointF positionInches;
        double heightInches = 0;
    };
    const QVector<Item>& items() const { return items_; }

    // The point size a text item is drawn at: its own, or smaller where the
    // text would reach the next item below it or the label's right edge.
    // Positions never move; a text only shrinks to fit its line.
    double drawnPointSize(qsizetype index) const;
    // The height a barcode item is drawn at: its own, or shorter where a
    // text line begins within its bars.
    double drawnBarcodeHeight(qsizetype index) const;

private:
    QRectF itemBoundsInches(qsizetype index) const;

    double dpiX_ = 300;
    double dpiY_ = 300;
    double widthInches_ = 2.25;
    QString title_;
    QVector<Item> items_;
};
