#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class QWidget;

// The platform's error box: shows the text of an error that ended the
// action in progress.
void showErrorBox(const QString& text, QWidget* parent = nullptr);
// Replaces the box (tests record the texts instead); an empty function
// restores it.
void setErrorBoxHandler(std::function<void(const QString&)> handler);

// Runs an action of a window handler; an error it throws is shown in the
// error box instead of travelling through the toolkit. Returns false when
// the action failed.
template <typename F> bool reportErrors(F&& action, QWidget* parent = nullptr);

// The application object of the program: every error that reaches the event
// loop is shown with its text in the error box, never swallowed silently.
class ReportingApplication : public QApplication
{
public:
    ReportingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

#include "platform/core/Error.h"

#include <exception>

template <typename F> bool reportErrors(F&& action, QWidget* parent)
{
    try {
        action();
        return true;
    } catch (const KestrovaError& e) {
        showErrorBox(e.text(), parent);
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()), parent);
    }
    return false;
}
