#pragma once

#include "platform/core/UserPrompts.h"

class QWidget;

// UserPrompts with real dialogs, owned by the windows layer.
class WidgetPrompts final : public UserPrompts
{
public:
    // parent: the window the dialogs are centred on (may change later)
    explicit WidgetPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void ShowNotice(const QString& instruction, const QString& content) override;
    void ShowError(const QString& text) override;
    bool AskYesNo(const QString& caption, const QString& text) override;
    bool AskOkCancel(const QString& caption, const QString& text) override;
    void ShowInformation(const QString& caption, const QString& text) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
    std::optional<QString> InputPassword(const QString& caption, const QString& prompt) override;
    std::optional<QString> ChooseFolder(const QString& caption, const QString& start) override;
    std::optional<QString> ChooseSaveFile(const QString& caption, const QString& suggested,
                                          const QString& filter) override;
    int ScriptMessageBox(const QString& prompt, int buttons, const QString& title) override;

    // The address shown in the footer of the notice dialog.
    static QString makerAddress() { return QStringLiteral("www.velmora-systems.com"); }

private:
    QWidget* dialogParent() const;

    QWidget* parent_;
};
