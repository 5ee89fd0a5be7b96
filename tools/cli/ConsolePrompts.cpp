/*
 * Answers every UserPrompts call without waiting for input. Each message goes to stderr as
 * "caption: text", with no colon when the text is empty. Questions get their negative answer, an
 * input box gets its initial value, and both file pickers give no value.
 */
#include "ConsolePrompts.h"

#include <cstdio>

namespace {
void say(const QString& a, const QString& b)
{
    std::fprintf(stderr, "%s%s%s\n", qPrintable(a), b.isEmpty() ? "" : ": ", qPrintable(b));
}
} // namespace

void ConsolePrompts::ShowNotice(const QString& instruction, const QString& content)
{
    say(instruction, content);
}

void ConsolePrompts::ShowError(const QString& text)
{
    say(QStringLiteral("error"), text);
}

bool ConsolePrompts::AskYesNo(const QString& caption, const QString& text)
{
    // The question is printed together with the answer it was given, so a log shows that No was
    // chosen without anyone being asked.
    say(caption, text + QStringLiteral(" [answered No]"));
    return false;
}

bool ConsolePrompts::AskOkCancel(const QString& caption, const QString& text)
{
    say(caption, text + QStringLiteral(" [answered Cancel]"));
    return false;
}

void ConsolePrompts::ShowInformation(const QString& caption, const QString& text)
{
    say(caption, text);
}

std::optional<QString> ConsolePrompts::InputBox(const QString& caption, const QString& prompt,
                                                const QString& initial)
{
    say(caption, prompt);
    // The caller goes on with its own default as if it had been accepted.
    return initial;
}

std::optional<QString> ConsolePrompts::ChooseFolder(const QString&, const QString&)
{
    return std::nullopt;
}

std::optional<QString> ConsolePrompts::ChooseSaveFile(const QString&, const QString&,
                                                      const QString&)
{
    return std::nullopt;
}

int ConsolePrompts::ScriptMessageBox(const QString& prompt, int buttons, const QString& title)
{
    say(title, prompt);
    // Only the low three bits choose the answer: kinds 3 and 4 return 7, and any other kind
    // returns 1. For example, buttons 0x24 gives kind 4, so the result is 7.
    const int kind = buttons & 0x7;
    return (kind == 3 || kind == 4) ? 7 : 1;
}
