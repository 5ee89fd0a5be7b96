#pragma once

#include "server/WebService.h"
#include "server/sync/ReferenceSync.h"

#include <QList>
#include <QString>

class PatientList;
class TDM;
class UserPrompts;

// What the synchronisations run by the start-up check and by hand work
// with: the laboratory's web service, the local database with its
// configuration store, the entry datasets they close and reopen, and where
// each call's outcome goes: a failure is shown to the user, and the server
// that answered is kept in the service addresses for the windows.
struct SyncParts
{
    WebService ws;
    Database& db;
    ConfigStore& config;
    PatientList& patients;
    UserPrompts& prompts;
    ServiceAddresses& addresses;
};

// The context's own parts; the web service as WebServiceOf gives it now.
SyncParts SyncPartsOf(TDM& dm);

// Shows the failure of the synchronisation's call (an empty "/SELECT"
// reply shows none) and keeps the server that answered as ServerUrl.
void FinishSyncCall(const SyncParts& parts, const SyncOutcome& out);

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

// Shows the status, runs the synchronisation (the catalogue's dataset
// closed meanwhile), finishes its call and hides the panel again, also
// when it fails. The *.LOCAL versions and PROCEDURES.COUNTER stay as they
// are: only the start-up check stores them.
SyncOutcome RunReferenceSync(const SyncParts& parts, SyncProgress& progress, ReferenceData data);

// Closes and opens the connection and the entry datasets so that the
// windows show refreshed data, on the patient that was current. The window
// stores a patient being typed first; when it could not, the typing stays,
// the connection stays open, only the catalogue is read again, and the
// result is false.
bool ReopenWorkingData(Database& db, PatientList& patients);

// The forced update: departments, catalogue and this account's counters,
// then the working data reopened. Returns what each did, in that order.
QList<SyncOutcome> ForcedUpdate(const SyncParts& parts, SyncProgress& progress);
