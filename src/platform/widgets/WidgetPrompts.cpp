/*
 * Implements the prompt interface with modal Qt dialogs: each call opens a dialog, waits in its
 * own event loop and turns the button pressed or the text entered into the return value. The
 * notice, error, OK/Cancel and save-file prompts are parented by dialogParent, the active window
 * when there is one and otherwise the stored parent; the yes/no, information, text, folder and
 * script prompts use the stored parent directly. Text, folder and file prompts return no value
 * when cancelled.
 */
#include "platform/widgets/WidgetPrompts.h"

#include "platform/widgets/NoticeDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

void WidgetPrompts::ShowNotice(const QString& instruction, const QString& content)
{
    // Blocks until the notice is closed.
    NoticeDialog dlg(instruction, content, makerAddress(), dialogParent());
    dlg.exec();
}

QWidget* WidgetPrompts::dialogParent() const
{
    // over the window the user works in, a modal one included
    QWidget* active = QApplication::activeWindow();
    // With no active window the stored parent is used, which may itself be null.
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
    // No is the default button, so Enter without a choice answers false.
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

namespace {
std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& prompt,
                               QLineEdit::EchoMode echo, const QString& initial)
{
    bool ok = false;
    // An accepted empty entry gives an empty string, not nullopt; only a cancel leaves ok false.
    const QString text = QInputDialog::getText(parent, caption, prompt, echo, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}
} // namespace

std::optional<QString> WidgetPrompts::InputBox(const QString& caption, const QString& prompt,
                                               const QString& initial)
{
    return askText(parent_, caption, prompt, QLineEdit::Normal, initial);
}

std::optional<QString> WidgetPrompts::InputPassword(const QString& caption, const QString& prompt)
{
    return askText(parent_, caption, prompt, QLineEdit::Password, QString());
}

std::optional<QString> WidgetPrompts::ChooseFolder(const QString& caption, const QString& start)
{
    const QString dir = QFileDialog::getExistingDirectory(parent_, caption, start);
    // The dialog returns an empty path when cancelled, which becomes nullopt.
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
    // Only the low three bits choose the set: buttons 9 gives kind 1, OK/Cancel, while kinds 6 and
    // 7 have no set and fall back to OK alone.
    const int kind = buttons & 0x7;
    const QList<Pair>& set = sets.value(kind < sets.size() ? kind : 0);
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("Kestrova") : title);
    box.setText(prompt);
    QMessageBox::StandardButtons standard;
    for (const Pair& p : set)
        standard |= p.button;
    box.setStandardButtons(standard);
    // exec returns the pressed standard button; a value matching no pair gives the set's first
    // result, for example 1 for OK/Cancel.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Pair& p : set)
        if (p.button == pressed)
            return p.result;
    return set.first().result;
}
