/*
 * Paints a floating panel: a light rounded body with a blue outline and a blue title bar across
 * its top 26 pixels. The title label and the body widget are children laid out by hand on every
 * resize, and the panel starts hidden.
 */
#include "platform/widgets/RoundedPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kTitleHeight = 26;
}

RoundedPanel::RoundedPanel(const QString& name, const QString& title, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground, false);
    title_ = new QLabel(title, this);
    title_->setObjectName(name + QStringLiteral("Title"));
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    title_->setStyleSheet(QStringLiteral("color: white;"));
    body_ = new QWidget(this);
    body_->setObjectName(name + QStringLiteral("Body"));
    // Hidden until its owner shows it.
    hide();
}

QString RoundedPanel::title() const
{
    return title_->text();
}

void RoundedPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // For a panel 300 wide and 200 high, the title is at (10, 2) sized 280 by 22 and the body at
    // (6, 30) sized 288 by 164.
    title_->setGeometry(10, 2, width() - 20, kTitleHeight - 4);
    body_->setGeometry(6, kTitleHeight + 4, width() - 12, height() - kTitleHeight - 10);
}

void RoundedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(outline, QColor(245, 247, 250));
    QPainterPath titleBar;
    // The bar is drawn 34 high with rounded corners and clipped to 26, so only its top corners are
    // round and its lower edge is straight.
    titleBar.addRoundedRect(QRectF(1, 1, width() - 2, kTitleHeight + 8), 10, 10);
    p.save();
    p.setClipRect(QRect(0, 0, width(), kTitleHeight));
    p.fillPath(titleBar, QColor(31, 78, 140));
    p.restore();
    p.setPen(QPen(QColor(31, 78, 140), 2));
    p.drawPath(outline);
}

void centreInParent(QWidget* panel)
{
    if (!panel->parentWidget())
        return;
    const QWidget* w = panel->parentWidget();
    // A panel larger than its parent gets a negative left or top.
    panel->move((w->width() - panel->width()) / 2, (w->height() - panel->height()) / 2);
}
