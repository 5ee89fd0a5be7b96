#pragma once

#include <QObject>

class TDM;
class QSessionManager;
class QWidget;

// Keeps what is being typed when the program ends, whichever way it ends:
// the main window closed ("Close", its "x", the window manager), the
// desktop session ending, or a termination signal. Each stores the patient
// being edited first; when that fails, closing the window asks whether to
// close anyway (and stays open on No), while the session's end and a signal
// drop what cannot be stored.
class ClosingGuard : public QObject
{
    Q_OBJECT
public:
    // Watches the main window's close and the session's end.
    ClosingGuard(TDM& dm, QWidget* mainWindow);

    // A termination signal: stores what is being edited and ends the event
    // loop with exit code 0; the context closes the database as the program
    // returns.
    void endOnSignal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commitData(QSessionManager& manager);

    TDM& dm_;
    QWidget* mainWindow_;
};
