/*
 * Builds a modal notice laid out top to bottom: an information icon beside a bold instruction and
 * its content, one OK button, a separating line, and a footer with a shield icon. All three texts
 * are plain labels kept as members, so the getters return exactly what is shown.
 */
#include "platform/widgets/NoticeDialog.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

NoticeDialog::NoticeDialog(const QString& instruction, const QString& content,
                           const QString& footer, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg"));
    setWindowTitle(QStringLiteral("Velmora"));
    setModal(true);
    setMinimumWidth(380);

    auto* icon = new QLabel(this);
    // The icon takes the size the style gives message boxes.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);

    instruction_ = new QLabel(instruction, this);
    instruction_->setObjectName(QStringLiteral("instruction"));
    QFont bold = instruction_->font();
    bold.setBold(true);
    // The instruction is bold and 1.2 times the label's own size, for example 9 points becomes
    // 10.8.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    instruction_->setFont(bold);
    // Plain text, so the texts are shown literally.
    instruction_->setTextFormat(Qt::PlainText);
    instruction_->setWordWrap(true);

    content_ = new QLabel(content, this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setTextFormat(Qt::PlainText);
    content_->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(instruction_);
    texts->addWidget(content_);
    // The stretch keeps both texts at the top when the icon side is taller.
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    // Stretch 1 gives the texts all the width the icon leaves.
    top->addLayout(texts, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* shield = new QLabel(this);
    QIcon shieldIcon = style()->standardIcon(QStyle::SP_VistaShield);
    // A style without a shield icon shows its apply icon instead.
    if (shieldIcon.isNull())
        shieldIcon = style()->standardIcon(QStyle::SP_DialogApplyButton);
    shield->setPixmap(shieldIcon.pixmap(16, 16));
    footer_ = new QLabel(footer, this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->setTextFormat(Qt::PlainText);
    // The footer can be selected with the mouse, so its text can be copied.
    footer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* foot = new QHBoxLayout;
    foot->addWidget(shield);
    foot->addWidget(footer_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    layout->addWidget(line);
    layout->addLayout(foot);
    // OK is the default button, so Enter closes the dialog.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

QString NoticeDialog::instruction() const
{
    return instruction_->text();
}

QString NoticeDialog::content() const
{
    return content_->text();
}

QString NoticeDialog::footer() const
{
    return footer_->text();
}
