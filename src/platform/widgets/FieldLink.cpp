/*
 * Keeps form controls and grids in step with a dataset's current row. A FieldLink shows the
 * field's value whenever the dataset resets, moves to another row, changes the current row with
 * nothing pending, or leaves edit or insert mode. On user input it calls edit() and either stores
 * the text at once (text fields) or marks it pending until the box is left or a post begins. The
 * updating_ flag is raised while a link writes into its control or the dataset, so the signals
 * those writes raise do not come back as typing. ViewLink does the same between a view's selection
 * model and the dataset's current row.
 */
#include "platform/widgets/FieldLink.h"

#include "platform/db/Dataset.h"
#include "platform/widgets/ErrorBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace {
// Multi-line texts are stored with CR LF line ends; the box works with LF.
QString toStored(QString text)
{
    // Line ends are first folded to LF so text already in stored form is not doubled: "a\r\nb"
    // becomes "a\nb" and then "a\r\nb" again, never "a\r\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// The reverse of toStored for the box; a lone CR is left as it is.
QString toShown(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
} // namespace

// The link is a child of the control, so it is deleted together with the control.
FieldLink::FieldLink(QWidget* control, Dataset* ds, const QString& field)
    : QObject(control), control_(control), ds_(ds), field_(field)
{
    // Another row (or none) discards input not yet taken; a change of the
    // same row leaves input that is still being typed alone.
    connect(ds, &Dataset::reset, this, &FieldLink::showValue);
    connect(ds, &Dataset::currentChanged, this, &FieldLink::showValue);
    connect(ds, &Dataset::rowChanged, this, [this](int row) {
        if (ds_ && row == ds_->currentRow() && !pending_)
            showValue();
    });
    // Leaving edit or insert mode (a post or a cancel) shows the stored value, which drops any
    // input that was not taken.
    connect(ds, &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s != Dataset::State::Edit && s != Dataset::State::Insert)
            showValue();
    });
    // Pending input is stored before a post so that the post includes it.
    connect(ds, &Dataset::aboutToPost, this, &FieldLink::flush);
}

FieldLink* FieldLink::bind(QLineEdit* box, Dataset* ds, const QString& field, Options options)
{
    auto* link = new FieldLink(box, ds, field);
    // Options are set before showValue and before any signal can reach userTyped, which reads
    // them.
    link->options_ = std::move(options);
    if (link->options_.maxLength > 0)
        box->setMaxLength(link->options_.maxLength);
    // textEdited comes only from the user, not from setText, so the link's own writes are never
    // taken as typing.
    connect(box, &QLineEdit::textEdited, link, &FieldLink::userTyped);
    // Return or focus loss stores pending input; a conversion error is shown in a box instead of
    // leaving the signal as an exception.
    connect(box, &QLineEdit::editingFinished, link,
            [link] { reportErrors([link] { link->flush(); }); });
    link->showValue();
    return link;
}

FieldLink* FieldLink::bind(QPlainTextEdit* box, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(box, ds, field);
    // textChanged also fires on setPlainText, so the updating_ test drops the link's own writes.
    connect(box, &QPlainTextEdit::textChanged, link, [link] {
        if (!link->updating_)
            link->userTyped();
    });
    link->showValue();
    return link;
}

FieldLink* FieldLink::bind(QComboBox* box, Dataset* ds, const QString& field)
{
    auto* link = new FieldLink(box, ds, field);
    // Not editable, so the user can only pick one of the items.
    box->setEditable(false);
    connect(box, &QComboBox::activated, link, [link](int) { link->userTyped(); });
    link->showValue();
    return link;
}

FieldLink* FieldLink::bind(QLabel* label, Dataset* ds, const QString& field)
{
    // A label only shows the value; it has no input to take back.
    auto* link = new FieldLink(label, ds, field);
    link->showValue();
    return link;
}

// The text of a QPlainTextEdit comes back in stored CR LF form; a label or any other control gives
// an empty string.
QString FieldLink::controlText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(control_))
        return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(control_))
        return toStored(p->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(control_))
        return c->currentText();
    return {};
}

void FieldLink::showValue()
{
    if (!control_ || !ds_ || updating_)
        return;
    QString text;
    // A closed dataset, no current row or an unknown field shows an empty text.
    if (ds_->isOpen() && ds_->currentRow() >= 0 && ds_->hasField(field_))
        text = ds_->text(field_);
    // updating_ stays set until the method returns, so the change signals of the writes below are
    // ignored. pending_ is cleared because the shown value replaces any untaken input.
    const QScopedValueRollback updating(updating_, true);
    pending_ = false;
    if (auto* e = qobject_cast<QLineEdit*>(control_)) {
        if (e->text() != text) {
            // an input mask shows its blanks for an empty value
            e->setText(text);
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(control_)) {
        // Compared in stored form, so a value that differs only in its line ends does not reset
        // the box.
        if (toStored(p->toPlainText()) != toStored(text))
            p->setPlainText(toShown(text));
    } else if (auto* c = qobject_cast<QComboBox*>(control_)) {
        // findText gives -1 for a value that is not among the items, which leaves the box with no
        // current item.
        c->setCurrentIndex(c->findText(text));
    } else if (auto* l = qobject_cast<QLabel*>(control_)) {
        l->setText(text);
    }
}

void FieldLink::userTyped()
{
    if (!control_ || !ds_ || updating_)
        return;
    if (auto* e = qobject_cast<QLineEdit*>(control_)) {
        // Upper-casing and the filter run on every keystroke and are written back into the box.
        // The cursor stays where it was, or at the new end when the text got shorter: cursor 5 in
        // a text cut to 3 characters goes to 3.
        QString text = e->text();
        if (options_.upperCase)
            text = text.toUpper();
        if (options_.filter)
            text = options_.filter(text);
        if (text != e->text()) {
            const int cursor = e->cursorPosition();
            const QScopedValueRollback updating(updating_, true);
            e->setText(text);
            e->setCursorPosition(qMin(cursor, int(text.size())));
        }
    }
    // Text fields take every keystroke; dates, numbers and fields the dataset does not know wait
    // for flush.
    const bool immediate = ds_->hasField(field_) && ds_->field(field_).kind == Dataset::Kind::Text;
    reportErrors(
        [&] {
            if (!ds_->isOpen())
                return;
            // edit() may refresh the control and wipe the keystroke, so the typed text is read
            // first and written back afterwards.
            if (!ds_->isEditing()) {
                const QString typed = controlText();
                ds_->edit(); // may show the row's values again (or a new row's)
                const QScopedValueRollback updating(updating_, true);
                if (auto* e = qobject_cast<QLineEdit*>(control_); e && e->text() != typed)
                    e->setText(typed);
                else if (auto* p = qobject_cast<QPlainTextEdit*>(control_);
                         p && toStored(p->toPlainText()) != typed)
                    p->setPlainText(toShown(typed));
            }
            if (immediate)
                store(controlText());
            else
                pending_ = true;
        },
        control_);
}

// pending_ is cleared before storing; store sets it again if setValue throws.
void FieldLink::flush()
{
    if (!pending_ || !ds_ || !control_)
        return;
    pending_ = false;
    store(controlText());
}

void FieldLink::store(const QString& text)
{
    // Nothing is written outside edit or insert mode, for example after edit() failed.
    if (!ds_ || !ds_->isEditing())
        return;
    QString value = text;
    if (ds_->field(field_).kind == Dataset::Kind::Date) {
        // a masked date box with nothing typed holds only its separators
        QString digits = value;
        // "  /  /    " has no digits and is stored as empty; "12/  /    " keeps its text and goes
        // to setValue as typed.
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (digits.isEmpty())
            value.clear();
    }
    // While the value is set, the rowChanged refresh sees updating_ and leaves the control alone.
    const QScopedValueRollback updating(updating_, true);
    try {
        ds_->setValue(field_, value);
    } catch (...) {
        pending_ = true; // the typing stays to be taken again
        // Rethrown so that reportErrors in the caller shows the error.
        throw;
    }
}

// ---------------------------------------------------------------------------

ViewLink::ViewLink(QAbstractItemView* view, Dataset* ds) : QObject(view), view_(view), ds_(ds)
{
    // Any change of the dataset's current row or of its rows selects its row in the view again.
    connect(ds, &Dataset::currentChanged, this, &ViewLink::selectCurrent);
    connect(ds, &Dataset::reset, this, &ViewLink::selectCurrent);
    connect(ds, &Dataset::rowInserted, this, &ViewLink::selectCurrent);
    connect(ds, &Dataset::rowRemoved, this, &ViewLink::selectCurrent);
    connect(ds, &Dataset::rowsReloaded, this, &ViewLink::selectCurrent);
}

ViewLink* ViewLink::bind(QAbstractItemView* view, Dataset* ds)
{
    auto* link = new ViewLink(view, ds);
    // The model may be replaced later; follow the selection model of the moment.
    auto connectSelection = [link, view] {
        // A view without a selection model gets no connection, so a click never moves the dataset.
        if (!view->selectionModel())
            return;
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, link,
                [link](const QModelIndex& current) {
                    // updating_ is set while selectCurrent moves the view, so those moves do not
                    // move the dataset back.
                    if (link->updating_ || !link->ds_ || !current.isValid())
                        return;
                    if (current.row() == link->ds_->currentRow())
                        return;
                    bool ok = false;
                    {
                        const QScopedValueRollback updating(link->updating_, true);
                        ok = reportErrors([&] { link->ds_->moveTo(current.row()); }, link->view_);
                    }
                    // When moveTo fails, the error has been shown and the view goes back to the
                    // dataset's row.
                    if (!ok)
                        link->selectCurrent();
                });
    };
    connectSelection();
    link->selectCurrent();
    return link;
}

void ViewLink::selectCurrent()
{
    if (!view_ || !ds_ || !view_->model() || updating_)
        return;
    const QScopedValueRollback updating(updating_, true);
    const int row = ds_->currentRow();
    if (row >= 0 && row < view_->model()->rowCount()) {
        // The view's column is kept; with no current index (column -1) it is 0. A row outside the
        // model clears the current index.
        const int column = qMax(0, view_->currentIndex().column());
        const QModelIndex index = view_->model()->index(row, column);
        view_->setCurrentIndex(index);
        view_->scrollTo(index);
    } else {
        view_->setCurrentIndex({});
    }
}
