#pragma once

#include "platform/core/UserPrompts.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <deque>

// UserPrompts for tests and unattended runs: records every prompt shown and
// answers from a queue. With the queue empty it answers as if the user had
// pressed the default button (OK / No / Cancel). A test gives the same
// object to the context and to the windows (UseWindowPrompts), so every
// message and question of a case is queued and read back here.
class ScriptedPrompts final : public UserPrompts
{
public:
    struct Shown
    {
        QString kind; // "notice", "error", "yesno", "okcancel", "info", "input", "folder",
                      // "savefile", "msgbox"
        QString first;
        QString second;
    };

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

    // Queue an answer: bool for Yes/No and OK/Cancel, QString for an input
    // box, a folder or a file (an invalid QVariant cancels), int for a script
    // message box.
    void queueAnswer(const QVariant& answer) { answers_.push_back(answer); }

    const QList<Shown>& shown() const { return shown_; }
    QList<Shown> shownOfKind(const QString& kind) const;
    void clear()
    {
        shown_.clear();
        answers_.clear();
    }

private:
    QVariant nextAnswer();

    QList<Shown> shown_;
    std::deque<QVariant> answers_;
};
