#pragma once

#include "ConsolePrompts.h"

// Questions asked on the terminal for the commands that need a person's
// Yes (the send, the new list): a line is read from standard input for each
// question. Everything else goes to stderr as with ConsolePrompts. At the
// end of the input a Yes/No question is answered No and an input box is
// cancelled.
class TerminalPrompts final : public UserPrompts
{
public:
    void ShowNotice(const QString& instruction, const QString& content) override;
    void ShowError(const QString& text) override;
    bool AskYesNo(const QString& caption, const QString& text) override;
    bool AskOkCancel(const QString& caption, const QString& text) override;
    void ShowInformation(const QString& caption, const QString& text) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QString> ChooseFolder(const QString& caption, const QString& start) override;
    std::optional<QString> ChooseSaveFile(const QString& caption, const QString& suggested,
                                          const QString& filter) override;
    int ScriptMessageBox(const QString& prompt, int buttons, const QString& title) override;

private:
    ConsolePrompts console_;
};
