#pragma once

#include "platform/widgets/RoundedPanel.h"

#include <QDateTime>
#include <QString>

class Clock;
class QLabel;
class QTimer;

// The communication panel (" Connecting..."): shown in the middle of the
// main window while remote work runs, with a status line, a spinning
// indicator, a live clock refreshed every 500 ms and the line "Please wait
// until this message is gone". Remote calls block the window, but the wait
// loop lets the spinner and the clock move.
class CommunicationPanel : public RoundedPanel
{
    Q_OBJECT
public:
    CommunicationPanel(const Clock& clock, QWidget* parent);

    // Shows the panel on top with this status line and paints it at once,
    // before the work that follows blocks the window.
    void showStatus(const QString& status);
    // Changes the status line (painted at once while shown).
    void setStatus(const QString& status);
    QString status() const;

    // The clock line: "dddd, mmmm/dd/yyyy hh:nn:ss am/pm".
    static QString clockText(const QDateTime& at);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();

    const Clock& clock_;
    QLabel* status_;     // ComStatus
    QLabel* time_;       // lbClock
    QWidget* spinner_;   // spinner
    QTimer* clockTimer_; // every 500 ms while shown
};
