#include "printing/windows/LabelPageView.h"

#include <QPainter>

LabelPageView::LabelPageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void LabelPageView::setPage(const LabelPage& page)
{
    page_ = page;
    setFixedSize(sizeHint());
    update();
}

void LabelPageView::setZoom(int percent)
{
    zoom_ = percent > 0 ? percent : 100;
    setFixedSize(sizeHint());
    update();
}

double LabelPageView::pixelsPerInch() const
{
    return logicalDpiX() * zoom_ / 100.0;
}

QSize LabelPageView::sizeHint() const
{
    const QSizeF inches = page_.sizeInches();
    return QSize(qCeil(inches.width() * pixelsPerInch()), qCeil(inches.height() * pixelsPerInch()));
}

void LabelPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    page_.render(painter, pixelsPerInch());
}
