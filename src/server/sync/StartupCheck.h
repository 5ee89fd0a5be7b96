#pragma once

#include "server/sync/ReferenceSync.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDM;

// How the start-up check and the manual synchronisations show what they
// do: the program shows its communication panel, the command-line tool
// prints. The panel is shown while remote work runs.
class SyncProgress
{
public:
    virtual ~SyncProgress() = default;
    virtual void showPanel() = 0;
    virtual void setStatus(const QString& status) = 0;
    virtual void hidePanel() = 0;
};

// The synchronisations that can also be started by hand.
enum class ReferenceData
{
    Departments,     // "Update Depts Information"
    Procedures,      // "Update Procedure Info"
    AccountCounters, // "Update Old Lab Count": this account's usage counters
    AllCounters,     // "Update New Lab Count": the counters of all accounts
};

// The status line shown while it runs.
QString SyncStatusText(ReferenceData data);

// Shows the status, runs the synchronisation and hides the panel again,
// also when it fails. The *.LOCAL versions and PROCEDURES.COUNTER stay as
// they are: only the start-up check stores them.
SyncOutcome RunReferenceSync(TDM& dm, SyncProgress& progress, ReferenceData data);

// Closes and opens the connection and the entry datasets so that the
// windows show refreshed data, on the patient that was current. A patient
// being typed is saved first; when it cannot be saved, the connection stays
// open, only the catalogue is read again, and the result is false.
bool ReopenWorkingData(TDM& dm);

// The forced update: departments, catalogue and this account's counters,
// then the working data reopened. Returns what each did, in that order.
QList<SyncOutcome> ForcedUpdate(TDM& dm, SyncProgress& progress);

// What the start-up check did.
struct StartupCheckReport
{
    bool connected = false; // the ack address answered
    bool webConfig = false; // the configuration section "WEB" arrived
    QStringList stored;     // what was brought up to date, one line each
    QStringList failed;     // what failed, one line each
    // The second line of the new-version panel when a newer version is
    // offered with a download address; nothing otherwise.
    std::optional<QString> newVersion;
    bool priceRight = false; // the account may see prices
    QString messageAddress;  // a message page to show now; empty: none

    bool ok() const { return connected && failed.isEmpty(); }
};

// The check that runs once after the login: connectivity, the laboratory's
// configuration, the access report, the account's data, then departments,
// catalogue and usage counters when their versions or dates ask for it
// (each stored version or date only after its synchronisation succeeded,
// so a failed one runs again at the next start), the new version, the
// working data reopened (or the forced update), the price right and the
// message page. A remote failure is shown by its call and the next steps
// run; a local error is shown with ShowError and recorded, and the check
// goes on.
StartupCheckReport RunStartupCheck(TDM& dm, SyncProgress& progress);
