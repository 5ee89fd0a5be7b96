#include "platform/widgets/ScreenFit.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace {
const char* const CanvasName = "screenFitCanvas";

// Moves the window's controls onto a canvas of the designed size inside a
// scroll area that fills the window.
void scrollContents(QWidget* window, const QSize& designed)
{
    auto* canvas = new QWidget;
    canvas->setObjectName(QString::fromLatin1(CanvasName));
    canvas->setFixedSize(designed);
    const QList<QWidget*> controls =
        window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
        if (control->isWindow())
            continue; // dialogs owned by the window stay windows
        const bool hidden = control->isHidden();
        const QRect where = control->geometry();
        control->setParent(canvas);
        control->setGeometry(where);
        control->setVisible(!hidden);
    }
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("screenFitScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(canvas);
    // the window's own background shows through
    scroll->viewport()->setAutoFillBackground(false);
    canvas->setAutoFillBackground(false);
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(scroll);
}
} // namespace

QRect UsableArea(const QRect& screenGeometry, const QRect& availableGeometry, int panelHeight)
{
    if (availableGeometry.height() <= screenGeometry.height() - panelHeight)
        return availableGeometry;
    return availableGeometry.adjusted(0, 0, 0, -panelHeight);
}

void FitWindowToArea(QWidget* window, const QSize& area)
{
    const QSize designed = window->size();
    // a maximized window gets its area from the desktop
    if (window->windowState().testFlag(Qt::WindowMaximized) ||
        (designed.width() <= area.width() && designed.height() <= area.height()))
        return;
    QSize fitted = designed.boundedTo(area);
    // room for the scroll bar that the cut side brings, where the area has it
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (designed.height() > area.height())
        fitted.setWidth(qMin(designed.width() + bar, area.width()));
    if (designed.width() > area.width())
        fitted.setHeight(qMin(designed.height() + bar, area.height()));
    const bool fixed = window->minimumSize() == window->maximumSize();
    // a window that lays itself out for any size (property "screenFit" set
    // to "resize") is only made smaller
    const bool resizes = window->property("screenFit").toString() == QLatin1String("resize");
    if (!window->layout() && !resizes) {
        window->setMinimumSize(0, 0);
        scrollContents(window, designed);
    }
    if (fixed)
        window->setFixedSize(fitted);
    else {
        window->setMaximumSize(designed.expandedTo(fitted));
        window->resize(fitted);
    }
}

void FitWindowToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect usable = UsableArea(screen->geometry(), screen->availableGeometry());
    // the window manager's frame takes its share too
    const QSize frame = window->frameGeometry().size() - window->size();
    FitWindowToArea(window, usable.size() - frame);
    QRect placed = window->frameGeometry();
    if (!usable.contains(placed)) {
        placed.moveLeft(qBound(usable.left(), placed.left(), usable.right() - placed.width() + 1));
        placed.moveTop(qBound(usable.top(), placed.top(), usable.bottom() - placed.height() + 1));
        window->move(placed.topLeft());
    }
}

bool ScreenFitter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
            type != Qt::SplashScreen)
            FitWindowToScreen(window);
    }
    return QObject::eventFilter(watched, event);
}
