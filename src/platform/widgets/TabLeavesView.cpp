#include "platform/widgets/TabLeavesView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {
bool isTabKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

bool forwards(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
}

// Hands the focus on as a plain Tab or Shift+Tab on the view does: the
// view (without tab-key navigation) passes it to the window's focus chain.
void leave(QAbstractItemView* view, bool next)
{
    QKeyEvent plain(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                    next ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &plain);
}

// On the view itself: Ctrl+Tab and Ctrl+Shift+Tab, which Qt's widgets do
// not take as focus keys.
class CtrlTabFilter final : public QObject
{
public:
    explicit CtrlTabFilter(QAbstractItemView* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view_ && isTabKey(event) &&
            (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier)) {
            leave(view_, forwards(event));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* view_;
};

// On a cell's editor: any Tab stores the value, closes the editor and
// leaves the view.
class LeavingDelegate final : public QStyledItemDelegate
{
public:
    explicit LeavingDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && isTabKey(event)) {
            const bool next = forwards(event);
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            leave(view_, next);
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QAbstractItemView* view_;
};
} // namespace

void tabLeavesView(QAbstractItemView* view)
{
    view->setTabKeyNavigation(false);
    view->installEventFilter(new CtrlTabFilter(view));
    view->setItemDelegate(new LeavingDelegate(view));
}
