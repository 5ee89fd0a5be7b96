#pragma once

#include <QString>
#include <optional>

// The one way operations and windows talk to the user. The program
// implements it with dialogs (the windows reach the same object through
// windowPrompts(), platform/widgets/ErrorBox.h); tests use ScriptedPrompts,
// which answers from a queue; the command-line tool writes to the terminal.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // The program's own message: modal, title "Velmora", a bold instruction,
    // the content under it and one OK button.
    virtual void ShowNotice(const QString& instruction, const QString& content) = 0;

    // The platform's error box for an error that ends the action in progress.
    virtual void ShowError(const QString& text) = 0;

    // A Yes/No confirmation; true for Yes.
    virtual bool AskYesNo(const QString& caption, const QString& text) = 0;

    // An OK/Cancel confirmation; true for OK.
    virtual bool AskOkCancel(const QString& caption, const QString& text) = 0;

    // An information box with one OK button.
    virtual void ShowInformation(const QString& caption, const QString& text) = 0;

    // An input box; empty optional when cancelled.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;
    // The same for a password, which the box does not show as it is typed.
    virtual std::optional<QString> InputPassword(const QString& caption, const QString& prompt)
    {
        return InputBox(caption, prompt, QString());
    }

    // A folder choice; empty optional when cancelled.
    virtual std::optional<QString> ChooseFolder(const QString& caption, const QString& start) = 0;

    // The name of a file to write, suggested name and filter as a file
    // dialog takes them ("PDF documents (*.pdf)"); empty optional when
    // cancelled.
    virtual std::optional<QString> ChooseSaveFile(const QString& caption, const QString& suggested,
                                                  const QString& filter) = 0;

    // A script's MsgBox: buttons and the result use the scripting language's
    // numbers (vbOKOnly = 0 ... ; vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7).
    virtual int ScriptMessageBox(const QString& prompt, int buttons, const QString& title) = 0;
};
