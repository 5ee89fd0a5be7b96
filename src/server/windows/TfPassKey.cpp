/*
 * Builds a small frameless modal prompt whose one entry is masked and turned upper case. showEvent
 * resets it for each showing, and Edit1KeyPress decides the result with PassKeyMatches and ends
 * the dialog either way.
 */
#include "server/windows/TfPassKey.h"

#include "app/Tdm.h"
#include "platform/widgets/UpperCaseInput.h"
#include "server/account/PriceRights.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

TfPassKey::TfPassKey(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TfPassKey"));
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    setFixedSize(300, 110);
    auto* title = new QLabel(QStringLiteral("PassKey"), this);
    title->setObjectName(QStringLiteral("Label1"));
    title->setGeometry(16, 10, 268, 24);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    key_ = new QLineEdit(this);
    key_->setObjectName(QStringLiteral("Edit1"));
    key_->setGeometry(16, 38, 268, 28);
    key_->setEchoMode(QLineEdit::Password);
    key_->setStyleSheet(QStringLiteral("lineedit-password-character: 111;")); // "o"
    upperCaseInput(key_);
    auto* hint = new QLabel(QStringLiteral("Enter PassKey and press [ENTER]"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    hint->setGeometry(16, 74, 268, 24);
    connect(key_, &QLineEdit::returnPressed, this, &TfPassKey::Edit1KeyPress);
}

void TfPassKey::showEvent(QShowEvent* event)
{
    key_->clear();
    // Cleared on every showing, so keyAccepted never reports the key of an earlier showing.
    accepted_ = false;
    // Centred over the parent: the parent's centre in screen coordinates minus this box's own
    // centre, (149,54) for 300x110.
    if (const QWidget* over = parentWidget())
        move(over->mapToGlobal(over->rect().center()) - rect().center());
    QDialog::showEvent(event);
    // Focus is set after the base showEvent so the typed keys go straight into the entry.
    key_->setFocus();
}

void TfPassKey::Edit1KeyPress()
{
    // accepted_ is set before accept or reject, so keyAccepted is already right when exec returns.
    accepted_ = PassKeyMatches(key_->text(), dm_.account.PassKey);
    if (accepted_) {
        accept();
        return;
    }
    // a mistyped key closes the box too, but not without a word
    dm_.ShowNotice(QStringLiteral("Wrong PassKey"),
                   QStringLiteral("The pass key does not match: the prices stay closed."));
    reject();
}

void TfPassKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Being frameless, the box draws its own background and border; the rectangle is inset one
    // pixel so the 2-pixel pen stays inside the window.
    p.fillRect(rect(), QColor(245, 247, 250));
    p.setPen(QPen(QColor(31, 78, 140), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
}
