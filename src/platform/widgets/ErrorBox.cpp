/*
 * Chooses which UserPrompts the program's dialogs go through, and routes exceptions from event
 * delivery through reportErrors.
 */
#include "platform/widgets/ErrorBox.h"

#include "platform/widgets/WidgetPrompts.h"

namespace {
UserPrompts*& current()
{
    static UserPrompts* prompts = nullptr;
    return prompts;
}
} // namespace

UserPrompts& windowPrompts()
{
    static WidgetPrompts fallback;
    // With no prompts installed, a process-wide WidgetPrompts is used.
    return current() ? *current() : fallback;
}

UseWindowPrompts::UseWindowPrompts(UserPrompts& prompts) : previous_(current())
{
    current() = &prompts;
}

UseWindowPrompts::~UseWindowPrompts()
{
    // Restoring the previous pointer lets nested scopes unwind in reverse order back to the
    // fallback.
    current() = previous_;
}

ReportingApplication::ReportingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ReportingApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // When delivery throws, handled stays false and is returned as the event's result.
    reportErrors([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
