/*
 * Each method appends a Shown record of its kind and two texts to shown_, then the asking methods
 * take the front of the answer queue through nextAnswer. A missing or invalid answer becomes the
 * default choice: false for Yes/No and OK/Cancel, no value for folder and file choices, and OK or
 * No for a script message box. Only the input box answers with its initial text when the queue is
 * empty.
 */
#include "platform/core/ScriptedPrompts.h"

QVariant ScriptedPrompts::nextAnswer()
{
    if (answers_.empty())
        return {};
    QVariant v = answers_.front();
    answers_.pop_front();
    return v;
}

void ScriptedPrompts::ShowNotice(const QString& instruction, const QString& content)
{
    shown_.append({QStringLiteral("notice"), instruction, content});
}

void ScriptedPrompts::ShowError(const QString& text)
{
    shown_.append({QStringLiteral("error"), text, {}});
}

bool ScriptedPrompts::AskYesNo(const QString& caption, const QString& text)
{
    shown_.append({QStringLiteral("yesno"), caption, text});
    const QVariant a = nextAnswer();
    return a.isValid() && a.toBool();
}

bool ScriptedPrompts::AskOkCancel(const QString& caption, const QString& text)
{
    shown_.append({QStringLiteral("okcancel"), caption, text});
    const QVariant a = nextAnswer();
    return a.isValid() && a.toBool();
}

void ScriptedPrompts::ShowInformation(const QString& caption, const QString& text)
{
    shown_.append({QStringLiteral("info"), caption, text});
}

std::optional<QString> ScriptedPrompts::InputBox(const QString& caption, const QString& prompt,
                                                 const QString& initial)
{
    shown_.append({QStringLiteral("input"), caption, prompt});
    // The queue is checked before nextAnswer: an empty queue means OK with the text unchanged,
    // while a queued invalid QVariant means Cancel.
    if (answers_.empty())
        return initial;
    const QVariant a = nextAnswer();
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

std::optional<QString> ScriptedPrompts::ChooseFolder(const QString& caption, const QString& start)
{
    shown_.append({QStringLiteral("folder"), caption, start});
    const QVariant a = nextAnswer();
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

std::optional<QString> ScriptedPrompts::ChooseSaveFile(const QString& caption,
                                                       const QString& suggested, const QString&)
{
    shown_.append({QStringLiteral("savefile"), caption, suggested});
    const QVariant a = nextAnswer();
    if (!a.isValid())
        return std::nullopt;
    return a.toString();
}

int ScriptedPrompts::ScriptMessageBox(const QString& prompt, int buttons, const QString& title)
{
    shown_.append({QStringLiteral("msgbox"), prompt, title});
    const QVariant a = nextAnswer();
    if (a.isValid())
        return a.toInt();
    // vbOKOnly and vbOKCancel answer OK; Yes/No kinds answer No
    const int kind = buttons & 0x7;
    return (kind == 3 || kind == 4) ? 7 : 1;
}

QList<ScriptedPrompts::Shown> ScriptedPrompts::shownOfKind(const QString& kind) const
{
    QList<Shown> out;
    for (const Shown& s : shown_)
        if (s.kind == kind)
            out.append(s);
    return out;
}
