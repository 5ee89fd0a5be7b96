#pragma once

#include "server/RemoteResult.h"

#include <QString>
#include <optional>

class Clock;
class ConfigStore;
class Database;
struct WebService;

// The reference data the laboratory owns, copied into the local database:
// its configuration section "WEB", the departments, the procedure
// catalogue, the usage counters and the account's own data. Each operation
// runs one query on the laboratory's web service, stores what arrived in
// one transaction on the local database, and returns what it did; it shows
// nothing (its caller shows a failed call, see ReferenceSyncRun.h). None
// of them touches the *.LOCAL versions or PROCEDURES.COUNTER: the start-up
// check stores those when the operation succeeded.

// What one synchronisation did.
struct SyncOutcome
{
    bool ok = false; // the laboratory answered and what it sent is stored
    int stored = 0;  // rows stored (keys, departments, procedures, counters)
    int skipped = 0; // rows the local database refused; the others are kept
    QString error;   // why it failed, for messages and the check's report
    // The laboratory's call without its reply: the caller shows its failure
    // and keeps the server that answered.
    std::optional<RemoteResult> call;

    // What came of the call; ok when it brought a result.
    static SyncOutcome after(const RemoteResult& call);
    // What was brought could not be stored.
    static SyncOutcome failed(const QString& error);
    static SyncOutcome failed(const RemoteResult& call, const QString& error);
};

// The laboratory's configuration section "WEB" into the local configuration
// (ADD_CONFIG of VARNAME, VARVALUE, VARINI for every row); ok also for no
// rows. A row the local store refuses is skipped.
SyncOutcome SyncWebConfig(const WebService& ws, Database& db, ConfigStore& config);

// The department list into DEPTS through DEPT_UPDATE; rows without a
// PVT_CODE are left out, departments the laboratory no longer lists stay.
SyncOutcome SyncDepartments(const WebService& ws, Database& db);

// Replaces the local catalogue PROCEDURES with the laboratory's in one
// transaction: columns are matched by name, a row the table refuses
// (a duplicate code, a value too long) is skipped. An empty download, or
// one of which no row could be stored, keeps the old catalogue and fails.
// When the catalogue was replaced, MODIFIED_PROCEDURES.XML in the program
// folder collects the procedures changed since the catalogue version's
// date. The catalogue's dataset must be closed meanwhile.
SyncOutcome SyncProcedures(const WebService& ws, Database& db, const ConfigStore& config);

// The usage counters of the catalogue from the laboratory's orders of the
// last 90 days, of this account or of all accounts. With rows, every
// counter is cleared and the counted ones set, in one transaction; an
// empty result leaves them as they were. The result is kept as procs.xml.
// The catalogue's dataset must be closed meanwhile.
SyncOutcome SyncUsageCounters(const WebService& ws, Database& db, bool allAccounts);

// The account's row of LABACCOUNTS into the USER.* keys (the 15 columns
// asked for, trimmed), all or none; the login password is stored as a
// salted hash. Fails when no row arrives. The account must be a whole
// number (KestrovaError otherwise).
SyncOutcome SyncAccountData(const WebService& ws, Database& db, ConfigStore& config,
                            const QString& account);

// Reports this start of the program to the laboratory (WEB_ACCESS with the
// account, the version, the computer, the user and the workstation).
SyncOutcome ReportAccess(const WebService& ws, const QString& workstationNo);

// MESSAGE.ADDR while now lies in the days from MESSAGE.BEGIN up to (not
// into) MESSAGE.END (a date that is not valid counts as 01/01/1900); else
// empty. Only absolute http and https addresses are given.
QString MessageAddress(const ConfigStore& config, const Clock& clock);

inline QString ModifiedProceduresFileName()
{
    return QStringLiteral("MODIFIED_PROCEDURES.XML");
}

inline QString UsageCountsFileName()
{
    return QStringLiteral("procs.xml");
}
