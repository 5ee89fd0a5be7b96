#include "app/labeldriver/LabelPage.h"

#include <algorithm>

namespace {

// Courier New bold at a point size: the face of the label texts.
PageFont labelFont(double pointSize)
{
    // Sizes of zero or below are raised to one point, so every font can be measured.
    return PageFont{QStringLiteral("Courier New"), std::max(1.0, pointSize), true};
}

// The smallest type drawn; below it a text is not made any smaller.
constexpr double SmallestPointSize = 2;

BarcodeRenderer rendererFor(BarcodeSymbology symbology)
{
    BarcodeRenderer renderer;
    renderer.symbology = symbology;
    return renderer;
}

} // namespace

void LabelPage::begin(double dpiX, double dpiY, double labelWidthInches, const QString& title)
{
    // A resolution or width of zero or below falls back to 300 dpi and 2.25 inches, so the
    // pixel-to-inch divisions below never divide by zero.
    dpiX_ = dpiX > 0 ? dpiX : 300;
    dpiY_ = dpiY > 0 ? dpiY : 300;
    widthInches_ = labelWidthInches > 0 ? labelWidthInches : 2.25;
    title_ = title;
    // Each `begin` discards the items of the previous label.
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

double LabelPage::drawnPointSize(qsizetype index) const
{
    const Item& item = items_[index];
    if (item.kind != Item::Text)
        return item.pointSize;
    // Pixels become inches per axis: x = 150 at 300 dpi gives 0.5 inch.
    const double top = item.y / dpiY_;
    const double left = item.x / dpiX_;
    // the drawable width of the label: everything right of the text's corner
    const double right = widthInches_ - 2 * MarginLeftInches;
    double roomDown = -1; // none below: no limit
    for (qsizetype other = 0; other < items_.size(); ++other) {
        if (other == index)
            continue;
        const Item& below = items_[other];
        double belowTop = 0;
        double belowLeft = 0;
        double belowRight = right; // a text may reach the right edge
        if (below.kind == Item::Text) {
            belowTop = below.y / dpiY_;
            belowLeft = below.x / dpiX_;
        } else {
            const QRectF r = itemBoundsInches(other);
            belowTop = r.top();
            belowLeft = r.left();
            belowRight = r.right();
        }
        // Only items that overlap the text horizontally and start lower limit its height; the
        // nearest one sets `roomDown`.
        const bool sideBySide = belowRight <= left || belowLeft >= right;
        if (belowTop > top && !sideBySide && (roomDown < 0 || belowTop - top < roomDown))
            roomDown = belowTop - top;
    }
    // With a 2.25 inch label and a text at 0.5 inch, right is 1.75 and the text gets 1.25 inches
    // of width; zero or less switches the width test off.
    const double roomRight = right - left;
    const auto fits = [&](double size) {
        const PageFont font = labelFont(size);
        const double height = PageUnits::height(font);
        const double width = PageUnits::textWidth(font, item.text);
        // The height must stay strictly below the room, while the width may fill it exactly.
        return (roomDown < 0 || height < roomDown) && (roomRight <= 0 || width <= roomRight);
    };
    // The size shrinks in quarter points and stops at `SmallestPointSize` even when it still does
    // not fit. A 10 point text tries 9.75, 9.5 and so on, while a size already at 2 or below is
    // returned as it is.
    double size = std::max(1, item.pointSize);
    while (size > SmallestPointSize && !fits(size))
        size -= 0.25;
    return size;
}

QRectF LabelPage::itemBoundsInches(qsizetype index) const
{
    const Item& item = items_[index];
    if (item.kind == Item::Text) {
        const PageFont font = labelFont(drawnPointSize(index));
        return QRectF(item.x / dpiX_, item.y / dpiY_, PageUnits::textWidth(font, item.text),
                      PageUnits::height(font));
    }
    const BarcodeRenderer renderer = rendererFor(item.symbology);
    // The barcode width is its module count times the renderer's module width.
    return QRectF(item.positionInches, QSizeF(item.symbol.widthModules * renderer.moduleWidthInches,
                                              drawnBarcodeHeight(index)));
}

double LabelPage::drawnBarcodeHeight(qsizetype index) const
{
    const Item& bar = items_[index];
    const double top = bar.positionInches.y();
    const double left = bar.positionInches.x();
    const double right =
        left + bar.symbol.widthModules * rendererFor(bar.symbology).moduleWidthInches;
    double height = bar.heightInches;
    // a text line that starts within the bars cuts them short: bars and text never overlap
    for (const Item& text : items_) {
        if (text.kind != Item::Text)
            continue;
        const double textTop = text.y / dpiY_;
        const double textLeft = text.x / dpiX_;
        // Each match lowers height, so the result is the distance to the nearest text below. For
        // bars at 0.5 inch, 0.4 high, texts at 0.8 and 0.7 give 0.3 and then 0.2.
        if (textTop > top && textTop < top + height && textLeft < right)
            height = textTop - top;
    }
    return height;
}

QSizeF LabelPage::sizeInches() const
{
    double right = widthInches_;
    double bottom = MinimumHeightInches;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QRectF r = itemBoundsInches(i);
        // Margins are added on both sides, and the page never gets smaller than the label width or
        // `MinimumHeightInches`.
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
    // Items are placed in the drawable area, so every position is shifted by the margins.
    const QPointF margins(MarginLeftInches, MarginTopInches);
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.kind == Item::Text)
            page.items.append(PageText{margins + QPointF(item.x / dpiX_, item.y / dpiY_), item.text,
                                       labelFont(drawnPointSize(i))});
        else
            page.items.append(PageBarcode{rendererFor(item.symbology), item.symbol,
                                          margins + item.positionInches, drawnBarcodeHeight(i)});
    }
    doc.pages.append(page);
    return doc;
}

void LabelPage::render(QPainter& painter, double dpi) const
{
    // The document is rebuilt on each call; page 0 is its only page.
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
