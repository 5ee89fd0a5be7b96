/*
 * A white paper-like widget that draws one page of a PageDocument. Its size is fixed to the paper
 * size times the zoomed screen resolution. Changing the document or the zoom resizes the widget,
 * and changing the page only repaints.
 */
#include "platform/widgets/DocumentPageView.h"

#include <QPainter>
#include <QtMath>

DocumentPageView::DocumentPageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resizeToPage();
}

void DocumentPageView::setDocument(const PageDocument& document)
{
    document_ = document;
    // A new document always starts at the first page.
    page_ = 0;
    resizeToPage();
}

void DocumentPageView::setPage(int index)
{
    // With 5 pages, 9 becomes 4 and -2 becomes 0. A document with no pages keeps page 0.
    page_ = std::clamp(index, 0, std::max(0, document_.pageCount() - 1));
    update();
}

void DocumentPageView::setZoom(int percent)
{
    // Zero or negative zoom falls back to 100 per cent.
    zoom_ = percent > 0 ? percent : 100;
    resizeToPage();
}

double DocumentPageView::pixelsPerInch() const
{
    // At a logical 96 dpi and a zoom of 150, a page inch spans 144 pixels.
    return logicalDpiX() * zoom_ / 100.0;
}

QSize DocumentPageView::sizeHint() const
{
    // An 8.5 by 11 inch page at 144 pixels per inch gives 1224 by 1584, rounded up.
    return QSize(qCeil(document_.paperInches.width() * pixelsPerInch()),
                 qCeil(document_.paperInches.height() * pixelsPerInch()));
}

void DocumentPageView::resizeToPage()
{
    setFixedSize(sizeHint());
    update();
}

void DocumentPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    document_.renderPage(page_, painter, pixelsPerInch());
}
