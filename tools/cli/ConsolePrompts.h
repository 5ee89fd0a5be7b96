#pragma once

#include "platform/core/UserPrompts.h"

// UserPrompts for the command-line tool: messages go to stderr; questions
// are answered with the default button, since nobody sits at a terminal
// running a batch command.
class ConsolePrompts final : public UserPrompts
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
};
