/*
 * Frames the focused control of one window. Every focus change in the application goes to
 * follow(), which moves the event filter from the old control to the new one; moves, resizes,
 * shows and hides of that control go to place(). place() sets the frame, a child of the window
 * raised above its siblings, 3 pixels outside the control in window coordinates, and hides it
 * while inactive or when the control is not visible.
 */
#include "platform/widgets/FocusHighlighter.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace {
// A frame drawn over the window, transparent to the mouse.
class Frame : public QWidget
{
public:
    Frame(QWidget* parent, QColor colour) : QWidget(parent), colour_(colour)
    {
        // Clicks pass through the frame to the controls under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("focusFrame"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(colour_, 2));
        // A pen 2 wide inset by 1 lies fully inside the widget, so no part is clipped.
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }

private:
    QColor colour_;
};
} // namespace

FocusHighlighter::FocusHighlighter(QWidget* window, QColor colour)
    : QObject(window), window_(window), frame_(new Frame(window, colour))
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusHighlighter::setActive(bool active)
{
    active_ = active;
    if (!active)
        frame_->hide();
    else
        follow(QApplication::focusWidget());
}

void FocusHighlighter::follow(QWidget* widget)
{
    // The filter is removed first so that only one control is watched at a time.
    if (target_)
        target_->removeEventFilter(this);
    target_ = nullptr;
    // Focus on the window itself or on a control of another window hides the frame.
    if (!widget || !window_ || widget == window_ || !window_->isAncestorOf(widget)) {
        frame_->hide();
        return;
    }
    target_ = widget;
    target_->installEventFilter(this);
    place();
}

void FocusHighlighter::place()
{
    if (!active_ || !target_ || !target_->isVisible()) {
        frame_->hide();
        return;
    }
    const QPoint topLeft = target_->mapTo(window_, QPoint(0, 0));
    frame_->setGeometry(QRect(topLeft, target_->size()).adjusted(-3, -3, 3, 3));
    frame_->raise();
    frame_->show();
}

bool FocusHighlighter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
