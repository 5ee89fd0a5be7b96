/*
 * Collects text and barcode items for one label and renders them to a PDF or an image. begin
 * resets the resolution, width and items, so it must precede the add calls; text positions are
 * printer pixels and barcode positions are inches. The page grows to hold every item plus margins,
 * and render draws the same items for either output.
 */
#include "printing/driver/LabelPage.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>
#include <algorithm>

namespace {

// Courier New bold at a point size, as a pixel size for a resolution, so
// that the text prints at its true size on any device.
QFont labelFont(int pointSize, double dpi)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    // Example: 7 points at 300 dpi is 7 * 300 / 72 = 29.17, so 29 pixels; sizes below 1 point are
    // taken as 1.
    font.setPixelSize(std::max(1, qRound(std::max(1, pointSize) * dpi / 72.0)));
    return font;
}

BarcodeRenderer rendererFor(BarcodeSymbology symbology)
{
    BarcodeRenderer renderer;
    renderer.symbology = symbology;
    return renderer;
}

} // namespace

void LabelPage::begin(double dpiX, double dpiY, double labelWidthInches, const QString& title)
{
    // A resolution or width that is not positive falls back to 300 dpi and 2.25 inches.
    dpiX_ = dpiX > 0 ? dpiX : 300;
    dpiY_ = dpiY > 0 ? dpiY : 300;
    widthInches_ = labelWidthInches > 0 ? labelWidthInches : 2.25;
    title_ = title;
    items_.clear();
}

void LabelPage::addText(int x, int y, const QString& text, int pointSize)
{
    Item item;
    item.kind = Item::Text;
    item.x = x;
    item.y = y;
    item.text = text;
    item.pointSize = pointSize;
    items_.append(item);
}

void LabelPage::addBarcode(BarcodeSymbology symbology, const QByteArray& code, double xInches,
                           double yInches, double heightInches)
{
    // Encode now, so that a code the symbology cannot hold fails the call
    // that added it rather than the printing.
    Item item;
    item.symbol = rendererFor(symbology).encode(code);
    item.kind = Item::Barcode;
    item.symbology = symbology;
    item.code = code;
    item.positionInches = QPointF(xInches, yInches);
    item.heightInches = heightInches;
    items_.append(item);
}

QRectF LabelPage::itemBoundsInches(const Item& item) const
{
    if (item.kind == Item::Text) {
        const QFontMetricsF metrics(labelFont(item.pointSize, dpiY_));
        // Text bounds come from the font's advance and height in pixels, converted to inches by
        // the resolution.
        return QRectF(item.x / dpiX_, item.y / dpiY_, metrics.horizontalAdvance(item.text) / dpiY_,
                      metrics.height() / dpiY_);
    }
    const BarcodeRenderer renderer = rendererFor(item.symbology);
    return QRectF(item.positionInches,
                  QSizeF(item.symbol.widthModules * renderer.moduleWidthInches, item.heightInches));
}

QSizeF LabelPage::sizeInches() const
{
    double right = widthInches_;
    double bottom = MinimumHeightInches;
    for (const Item& item : items_) {
        const QRectF r = itemBoundsInches(item);
        // The margin is added on both sides of an item, and the page never shrinks below the set
        // width or the minimum height.
        right = std::max(right, MarginLeftInches + r.right() + MarginLeftInches);
        bottom = std::max(bottom, MarginTopInches + r.bottom() + MarginTopInches);
    }
    return QSizeF(right, bottom);
}

void LabelPage::render(QPainter& painter, double dpi) const
{
    painter.save();
    // All items are drawn offset by the margins, matching the space sizeInches reserves.
    painter.translate(MarginLeftInches * dpi, MarginTopInches * dpi);
    painter.setPen(Qt::black);
    for (const Item& item : items_) {
        if (item.kind == Item::Text) {
            painter.save();
            // Text positions are printer pixels; draw them in that grid.
            painter.scale(dpi / dpiX_, dpi / dpiY_);
            const QFont font = labelFont(item.pointSize, dpiY_);
            painter.setFont(font);
            // The y is the top of the text; adding the ascent puts the baseline below it.
            painter.drawText(QPointF(item.x, item.y + QFontMetricsF(font).ascent()), item.text);
            painter.restore();
        } else {
            rendererFor(item.symbology)
                .draw(painter, item.symbol, item.positionInches, item.heightInches, dpi, dpi);
        }
    }
    painter.restore();
}

QByteArray LabelPage::toPdf() const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // The higher of the two resolutions is used for both axes.
        const int dpi = qRound(std::max(dpiX_, dpiY_));
        writer.setResolution(dpi);
        writer.setTitle(title_);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setPageLayout(
            QPageLayout(QPageSize(sizeInches(), QPageSize::Inch, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        render(painter, dpi);
    }
    return pdf;
}

QImage LabelPage::toImage(double dpi) const
{
    const QSizeF size = sizeInches();
    QImage image(qCeil(size.width() * dpi), qCeil(size.height() * dpi), QImage::Format_RGB32);
    // Dots per metre are dpi / 0.0254: 300 dpi gives 11811.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    render(painter, dpi);
    return image;
}
