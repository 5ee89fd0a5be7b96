/*
 * Routes the three ways the program ends through SaveBeforeClosing: a close filter on the main
 * window, the session's commit request, and endOnSignal. Only an outcome of Stay keeps anything
 * running.
 */
#include "shell/ClosingGuard.h"

#include "app/Tdm.h"
#include "entry/ClosingSave.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QWidget>

ClosingGuard::ClosingGuard(TDM& dm, QWidget* mainWindow)
    : QObject(mainWindow), dm_(dm), mainWindow_(mainWindow)
{
    mainWindow->installEventFilter(this);
    // commitDataRequest belongs to QGuiApplication, so it is connected only when the application
    // is one.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, &ClosingGuard::commitData);
}

bool ClosingGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mainWindow_ && event->type() == QEvent::Close &&
        SaveBeforeClosing(dm_, true) == ClosingOutcome::Stay) {
        // Ignoring and consuming the close event keeps the main window open.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ClosingGuard::commitData(QSessionManager& manager)
{
    // The session is ending: a question is asked only when the session
    // manager lets the program talk to the user now.
    const bool mayAsk = manager.allowsInteraction();
    const ClosingOutcome outcome = SaveBeforeClosing(dm_, mayAsk);
    // release lets the session manager go on once any question is answered; cancel asks it to
    // abort the session's end.
    if (mayAsk)
        manager.release();
    if (outcome == ClosingOutcome::Stay)
        manager.cancel();
}

void ClosingGuard::endOnSignal()
{
    SaveBeforeClosing(dm_, false);
    QCoreApplication::exit(0);
}
