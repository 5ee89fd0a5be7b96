#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, the session or terminal
// ending) delivered as a Qt signal on the event loop, so that the program
// can end as it does when its window is closed. The handler itself only
// writes the signal's number to a pipe (a self-pipe); a socket notifier
// reads it on the event loop. A second signal while the first is handled
// gets the system's default action, ending the process at once.
//
// The embedded database engine installs handlers of its own when it
// starts: make this object after the database is open.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
