/*
 * Collects printable keys into typed_ once the whole text is selected, and sets the time each time
 * the collected text reads as one; settingTyped_ lets the timeChanged handler tell that setting
 * from outside changes.
 */
#include "entry/windows/WholeTimeEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

WholeTimeEdit::WholeTimeEdit(QWidget* parent) : QTimeEdit(parent)
{
    // a time set from elsewhere ends the typing of a whole one
    connect(this, &QTimeEdit::timeChanged, this, [this] {
        // takeTyped raises settingTyped_ around its own setTime, so only a time set from elsewhere
        // ends whole typing.
        if (!settingTyped_)
            typingWhole_ = false;
    });
}

void WholeTimeEdit::takeTyped()
{
    const QTime typed = readTyped(typed_);
    if (!typed.isValid())
        return;
    settingTyped_ = true;
    setTime(typed);
    settingTyped_ = false;
}

QTime WholeTimeEdit::readTyped(const QString& typed)
{
    const QString text = typed.simplified().toUpper();
    // The text is trimmed and upper-cased first, so "8:15 pm" matches "h:mm AP" and "14:30" falls
    // through to "H:mm"; a partial text such as "8:1" matches none and the time shown stays.
    for (const char* format : {"h:mm:ss AP", "h:mm AP", "h:mm:ssAP", "h:mmAP", "H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(text, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return {};
}

void WholeTimeEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only Shift and keypad modifiers are let through, so shortcuts such as Ctrl+A still reach the
    // time box.
    const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool allSelected =
        lineEdit()->hasSelectedText() && lineEdit()->selectedText() == lineEdit()->text();
    if (printable && (typingWhole_ || allSelected)) {
        if (!typingWhole_) {
            typingWhole_ = true;
            typed_.clear();
        }
        typed_ += text;
        // the time follows the typing whenever it reads as one
        takeTyped();
        event->accept();
        return;
    }
    // Backspace edits the collected text; chopping it to nothing reads as no time, so the time
    // stays.
    if (typingWhole_ && event->key() == Qt::Key_Backspace) {
        typed_.chop(1);
        takeTyped();
        event->accept();
        return;
    }
    typingWhole_ = false; // any other key ends the typing of a whole time
    QTimeEdit::keyPressEvent(event);
}

void WholeTimeEdit::focusOutEvent(QFocusEvent* event)
{
    typingWhole_ = false;
    QTimeEdit::focusOutEvent(event);
}
