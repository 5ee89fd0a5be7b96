#include "app/labeldriver/LabelPage.h"

#include <algorithm>

namespace {

// Courier New bold at a point size: the face of the label texts.
PageFont labelFont(int pointSize)
{
    return PageFont{QStringLiteral("Courier New"), double(std::max(1, pointSize)), true};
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
        const PageFont font = labelFont(item.pointSize);
        return QRectF(item.x / dpiX_, item.y / dpiY_, PageUnits::textWidth(font, item.text),
                      PageUnits::height(font));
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
        right = std::max(right, MarginLeftInches + r.right() + MarginLeftInches);
        bottom = std::max(bottom, MarginTopInches + r.bottom() + MarginTopInches);
    }
    return QSizeF(right, bottom);
}

PageDocument LabelPage::toDocument() const
{
    PageDocument doc;
    doc.title = title_;
    doc.paperInches = sizeInches();
    RecordedPage page;
    const QPointF margins(MarginLeftInches, MarginTopInches);
    for (const Item& item : items_) {
        if (item.kind == Item::Text)
            page.items.append(PageText{margins + QPointF(item.x / dpiX_, item.y / dpiY_), item.text,
                                       labelFont(item.pointSize)});
        else
            page.items.append(PageBarcode{rendererFor(item.symbology), item.symbol,
                                          margins + item.positionInches, item.heightInches});
    }
    doc.pages.append(page);
    return doc;
}

void LabelPage::render(QPainter& painter, double dpi) const
{
    toDocument().renderPage(0, painter, dpi);
}

QByteArray LabelPage::toPdf() const
{
    return toDocument().toPdf();
}

QImage LabelPage::toImage(double dpi) const
{
    return toDocument().pageImage(0, dpi);
}
