#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace script {

// What the engine asks of the program that runs it: message boxes and input
// boxes shown to the user, and the current time (so dates in scripts are
// testable). Without a host MsgBox answers OK and InputBox cancels.
class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    // MsgBox: buttons and the result use the language's numbers
    // (vbOKOnly = 0 ...; vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7).
    virtual int MessageBox(const QString& prompt, int buttons, const QString& title) = 0;
    // InputBox: empty when cancelled.
    virtual std::optional<QString> InputText(const QString& prompt, const QString& title,
                                             const QString& initial)
    {
        (void)prompt;
        (void)title;
        (void)initial;
        return std::nullopt;
    }
    virtual QDateTime Now() const { return QDateTime::currentDateTime(); }
};

} // namespace script
