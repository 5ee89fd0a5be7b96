/*
 * A row of seven tool buttons that drive a Dataset. The constructor builds the buttons from one
 * table, indexed by the Button enum. setDataset connects the dataset's change signals to
 * updateButtons, which enables each button from the open state, current row and record count.
 * press runs the chosen action through reportErrors and refreshes the buttons. It emits clicked
 * only when the action reports success, so the window can follow up.
 */
#include "platform/widgets/DatasetNavigator.h"

#include "platform/db/Dataset.h"
#include "platform/widgets/ErrorBox.h"

#include <QHBoxLayout>
#include <QStyle>

DatasetNavigator::DatasetNavigator(QWidget* parent) : QWidget(parent)
{
    struct Spec
    {
        const char* name;
        const char* text;
        const char* tip;
        QStyle::StandardPixmap icon;
    };
    // The order of these entries must match the Button enum, since the loop stores button i in
    // buttons_[i] and casts i to Button.
    static const Spec specs[] = {
        {"btFirst", "|<", "First record", QStyle::SP_MediaSkipBackward},
        {"btPrior", "<", "Prior record", QStyle::SP_MediaSeekBackward},
        {"btNext", ">", "Next record", QStyle::SP_MediaSeekForward},
        {"btLast", ">|", "Last record", QStyle::SP_MediaSkipForward},
        {"btInsert", "+", "Insert record", QStyle::SP_CustomBase},
        {"btDelete", "-", "Delete record", QStyle::SP_CustomBase},
        {"btSearch", "?", "Search", QStyle::SP_FileDialogContentsView},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < 7; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(specs[i].name));
        b->setToolTip(QString::fromLatin1(specs[i].tip));
        // SP_CustomBase marks entries without a standard icon. Insert and Delete therefore show
        // "+" and "-" as text instead.
        if (specs[i].icon != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(specs[i].icon));
        else
            b->setText(QString::fromLatin1(specs[i].text));
        b->setAutoRaise(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        buttons_[i] = b;
        const auto which = Button(i);
        // The button is captured by value, so each connection calls press with its own button.
        connect(b, &QToolButton::clicked, this, [this, which] { press(which); });
    }
    updateButtons();
}

void DatasetNavigator::setDataset(Dataset* ds)
{
    // All connections from the previous dataset to this widget are dropped, so its signals no
    // longer update these buttons. ds_ is a QPointer and reads null once the dataset is destroyed.
    if (ds_)
        disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds) {
        connect(ds, &Dataset::reset, this, &DatasetNavigator::updateButtons);
        connect(ds, &Dataset::currentChanged, this, &DatasetNavigator::updateButtons);
        connect(ds, &Dataset::stateChanged, this, &DatasetNavigator::updateButtons);
        connect(ds, &Dataset::rowRemoved, this, &DatasetNavigator::updateButtons);
        connect(ds, &Dataset::rowsReloaded, this, &DatasetNavigator::updateButtons);
    }
    updateButtons();
}

void DatasetNavigator::press(Button b)
{
    // A closed or missing dataset ignores every button, so neither the refresh nor the signal
    // happens.
    if (!ds_ || !ds_->isOpen())
        return;
    bool done = true;
    switch (b) {
    case First:
        done = reportErrors([this] { ds_->first(); }, this);
        break;
    case Prior:
        done = reportErrors([this] { ds_->prior(); }, this);
        break;
    case Next:
        done = reportErrors([this] { ds_->next(); }, this);
        break;
    case Last:
        done = reportErrors([this] { ds_->last(); }, this);
        break;
    case Insert:
        done = reportErrors([this] { ds_->insert(); }, this);
        break;
    case Delete:
        // Deleting from an empty dataset, or cancelling the question, returns without refreshing
        // the buttons or emitting clicked.
        if (ds_->isEmpty())
            return;
        // setDeleteQuestion can supply text that names the row. Without it the fixed question is
        // asked.
        if (!windowPrompts().AskOkCancel(QApplication::applicationDisplayName(),
                                         deleteQuestion_ ? deleteQuestion_()
                                                         : QStringLiteral("Delete record?")))
            return;
        done = reportErrors([this] { ds_->remove(); }, this);
        break;
    // Search performs no dataset action, so done stays true and it only emits clicked.
    case Search:
        break;
    }
    updateButtons();
    // done is what reportErrors returned, so clicked is not emitted when it reports failure.
    if (done)
        Q_EMIT clicked(b);
}

void DatasetNavigator::updateButtons()
{
    const bool open = ds_ && ds_->isOpen();
    const int row = open ? ds_->currentRow() : -1;
    const int count = open ? ds_->recordCount() : 0;
    // With 3 records at row 0, First and Prior are off and Next and Last are on. At row 2 the
    // reverse holds. With 0 records and row -1, every move button is off.
    buttons_[First]->setEnabled(open && row > 0);
    buttons_[Prior]->setEnabled(open && row > 0);
    buttons_[Next]->setEnabled(open && row >= 0 && row < count - 1);
    buttons_[Last]->setEnabled(open && row >= 0 && row < count - 1);
    buttons_[Insert]->setEnabled(open);
    // Insert needs only an open dataset, while Delete also needs at least one record.
    buttons_[Delete]->setEnabled(open && count > 0);
    buttons_[Search]->setEnabled(open);
}
