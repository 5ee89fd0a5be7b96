#include "platform/widgets/WidgetPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

void WidgetPrompts::ShowNotice(const QString& instruction, const QString& content)
{
    // A task dialog: information icon, bold main line, content under it,
    // a footer with the maker's address, one OK button.
    QDialog dlg(parent_);
    dlg.setObjectName(QStringLiteral("dlg"));
    dlg.setWindowTitle(QStringLiteral("Velmora"));
    dlg.setModal(true);
    auto* layout = new QVBoxLayout(&dlg);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* main = new QLabel(instruction);
    main->setObjectName(QStringLiteral("instruction"));
    QFont bold = main->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    main->setFont(bold);
    main->setWordWrap(true);
    auto* body = new QLabel(content);
    body->setObjectName(QStringLiteral("content"));
    body->setWordWrap(true);
    texts->addWidget(main);
    texts->addWidget(body);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    layout->addWidget(buttons);
    auto* footer = new QHBoxLayout;
    auto* shield = new QLabel;
    shield->setPixmap(dlg.style()->standardIcon(QStyle::SP_VistaShield).pixmap(16, 16));
    footer->addWidget(shield);
    footer->addWidget(new QLabel(makerAddress()), 1);
    layout->addLayout(footer);
    dlg.setMinimumWidth(360);
    dlg.exec();
}

QWidget* WidgetPrompts::dialogParent() const
{
    // over the window the user works in, a modal one included
    QWidget* active = QApplication::activeWindow();
    return active ? active : parent_;
}

void WidgetPrompts::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, dialogParent());
    box.setObjectName(QStringLiteral("errorBox"));
    box.exec();
}

bool WidgetPrompts::AskYesNo(const QString& caption, const QString& text)
{
    return QMessageBox::question(parent_, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool WidgetPrompts::AskOkCancel(const QString& caption, const QString& text)
{
    return QMessageBox::question(dialogParent(), caption, text,
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel) == QMessageBox::Ok;
}

void WidgetPrompts::ShowInformation(const QString& caption, const QString& text)
{
    QMessageBox::information(parent_, caption, text);
}

std::optional<QString> WidgetPrompts::InputBox(const QString& caption, const QString& prompt,
                                               const QString& initial)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WidgetPrompts::ChooseFolder(const QString& caption, const QString& start)
{
    const QString dir = QFileDialog::getExistingDirectory(parent_, caption, start);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QString> WidgetPrompts::ChooseSaveFile(const QString& caption,
                                                     const QString& suggested,
                                                     const QString& filter)
{
    const QString path = QFileDialog::getSaveFileName(dialogParent(), caption, suggested, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

int WidgetPrompts::ScriptMessageBox(const QString& prompt, int buttons, const QString& title)
{
    // the script's button sets: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore,
    // 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; results as the script knows them
    struct Pair
    {
        QMessageBox::StandardButton button;
        int result;
    };
    static const QList<QList<Pair>> sets = {
        {{QMessageBox::Ok, 1}},
        {{QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2}},
        {{QMessageBox::Abort, 3}, {QMessageBox::Retry, 4}, {QMessageBox::Ignore, 5}},
        {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}, {QMessageBox::Cancel, 2}},
        {{QMessageBox::Yes, 6}, {QMessageBox::No, 7}},
        {{QMessageBox::Retry, 4}, {QMessageBox::Cancel, 2}},
    };
    const int kind = buttons & 0x7;
    const QList<Pair>& set = sets.value(kind < sets.size() ? kind : 0);
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Kestrova") : title);
    box.setText(prompt);
    QMessageBox::StandardButtons standard;
    for (const Pair& p : set)
        standard |= p.button;
    box.setStandardButtons(standard);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Pair& p : set)
        if (p.button == pressed)
            return p.result;
    return set.first().result;
}
