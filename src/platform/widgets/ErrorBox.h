#pragma once

#include "platform/core/Error.h"
#include "platform/core/UserPrompts.h"

#include <QApplication>
#include <QString>
#include <exception>

class QWidget;

// The prompts of the windows layer: errors that end an action, the
// confirmations and file choices of the platform's widgets. They are the
// program's WidgetPrompts, the same object the context shows its messages
// with, so there is one way to show an error; a test puts its
// ScriptedPrompts here and answers every prompt of the context and of the
// windows in one place. Without prompts set, dialogs of their own are used.
UserPrompts& windowPrompts();

// Makes the prompts the windows' prompts while it lives (the program for its
// whole run, a test for one case); the earlier ones come back afterwards.
class UseWindowPrompts
{
public:
    explicit UseWindowPrompts(UserPrompts& prompts);
    ~UseWindowPrompts();
    UseWindowPrompts(const UseWindowPrompts&) = delete;
    UseWindowPrompts& operator=(const UseWindowPrompts&) = delete;

private:
    UserPrompts* previous_;
};

// Runs an action of a window handler; an error it throws is shown with
// windowPrompts().ShowError instead of travelling through the toolkit.
// Returns false when the action failed. The box appears over the active
// window, which is the handler's own window (parent) or a modal one above it.
template <typename F> bool reportErrors(F&& action, QWidget* parent = nullptr)
{
    Q_UNUSED(parent)
    try {
        action();
        return true;
    } catch (const KestrovaError& e) {
        windowPrompts().ShowError(e.text());
    } catch (const std::exception& e) {
        windowPrompts().ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// The application object of the program: every error that reaches the event
// loop is shown with its text, never swallowed silently.
class ReportingApplication : public QApplication
{
public:
    ReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
