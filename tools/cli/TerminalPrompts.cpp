/*
 * Asks questions on the terminal by writing them to stderr and reading one trimmed line from
 * stdin. Yes/No and OK/Cancel questions share answeredYes, and the input box takes an empty line
 * as its initial value. Every other call is forwarded to the ConsolePrompts member, so notices and
 * pickers behave exactly as in batch runs.
 */
#include "TerminalPrompts.h"

#include "StdinLine.h"

#include <cstdio>
#include <string>

namespace {
// Shows the question on stderr and reads one line of the answer; nothing at
// the end of the input.
std::optional<QString> readAnswer(const QString& question)
{
    std::fputs(question.toUtf8().constData(), stderr);
    std::fflush(stderr);
    const std::optional<QString> line = ReadStdinLine();
    if (!line)
        return std::nullopt;
    // Trimming means " Yes " still counts as yes, and a line of blanks counts as empty in
    // InputBox.
    return line->trimmed();
}

bool answeredYes(const QString& caption, const QString& text, const char* choices)
{
    QString question = text;
    // CR LF in the text becomes LF, so a multi-line question prints with plain line ends on the
    // terminal.
    question.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const std::optional<QString> answer =
        readAnswer(QStringLiteral("%1: %2 %3 ").arg(caption, question, QLatin1String(choices)));
    // Only y, yes or ok, in any case, give true. "n", "cancel", a bare Enter and end of input (no
    // answer) all give false; "OK" gives true.
    return answer && (answer->compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 ||
                      answer->compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                      answer->compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0);
}
} // namespace

void TerminalPrompts::ShowNotice(const QString& instruction, const QString& content)
{
    console_.ShowNotice(instruction, content);
}

void TerminalPrompts::ShowError(const QString& text)
{
    console_.ShowError(text);
}

bool TerminalPrompts::AskYesNo(const QString& caption, const QString& text)
{
    // The choices text is only shown; whatever is typed is judged by answeredYes.
    return answeredYes(caption, text, "[y/N]");
}

bool TerminalPrompts::AskOkCancel(const QString& caption, const QString& text)
{
    return answeredYes(caption, text, "[ok/Cancel]");
}

void TerminalPrompts::ShowInformation(const QString& caption, const QString& text)
{
    console_.ShowInformation(caption, text);
}

std::optional<QString> TerminalPrompts::InputBox(const QString& caption, const QString& prompt,
                                                 const QString& initial)
{
    const std::optional<QString> answer =
        readAnswer(QStringLiteral("%1: %2 [%3] ").arg(caption, prompt, initial));
    // Enter alone accepts the initial value: with initial "5", an empty line returns "5". End of
    // input still returns no value, which cancels.
    if (answer && answer->isEmpty())
        return initial;
    return answer;
}

std::optional<QString> TerminalPrompts::ChooseFolder(const QString& caption, const QString& start)
{
    return console_.ChooseFolder(caption, start);
}

std::optional<QString> TerminalPrompts::ChooseSaveFile(const QString& caption,
                                                       const QString& suggested,
                                                       const QString& filter)
{
    return console_.ChooseSaveFile(caption, suggested, filter);
}

int TerminalPrompts::ScriptMessageBox(const QString& prompt, int buttons, const QString& title)
{
    return console_.ScriptMessageBox(prompt, buttons, title);
}
