#pragma once

#include <QString>

class TDM;
struct RemoteResult;

// The reference data the laboratory owns, copied into the local database:
// its configuration section "WEB", the departments, the procedure
// catalogue, the usage counters and the account's own data. Each operation
// runs one query through RemoteSelect (which shows a failed call to the
// user), stores what arrived in one transaction, and returns what it did.
// None of them touches the *.LOCAL versions or PROCEDURES.COUNTER: the
// start-up check stores those when the operation succeeded.

// What one synchronisation did.
struct SyncOutcome
{
    bool ok = false; // the laboratory answered and what it sent is stored
    int stored = 0;  // rows stored (keys, departments, procedures, counters)
    int skipped = 0; // rows the local database refused; the others are kept
    QString problem; // why it failed; empty when ok

    static SyncOutcome failed(const QString& problem);
    // A call that did not bring a result.
    static SyncOutcome failed(const RemoteResult& call);
};

// The laboratory's configuration section "WEB" into the local configuration
// (ADD_CONFIG of VARNAME, VARVALUE, VARINI for every row); ok also for no
// rows. A row the local store refuses is skipped.
SyncOutcome SyncWebConfig(TDM& dm);

// The department list into DEPTS through DEPT_UPDATE; rows without a
// PVT_CODE are left out, departments the laboratory no longer lists stay.
SyncOutcome SyncDepartments(TDM& dm);

// Replaces the local catalogue PROCEDURES with the laboratory's in one
// transaction: columns are matched by name, a row the table refuses
// (a duplicate code, a value too long) is skipped. An empty download, or
// one of which no row could be stored, keeps the old catalogue and fails.
// When the catalogue was replaced, MODIFIED_PROCEDURES.XML collects the
// procedures changed since the catalogue version's date.
SyncOutcome SyncProcedures(TDM& dm);

// The usage counters of the catalogue from the laboratory's orders of the
// last 90 days, of this account or of all accounts. With rows, every
// counter is cleared and the counted ones set, in one transaction; an
// empty result leaves them as they were. The result is kept as procs.xml.
SyncOutcome SyncUsageCounters(TDM& dm, bool allAccounts);

// The account's row of LABACCOUNTS into the USER.* keys (the 15 columns
// asked for, trimmed), all or none; the login password is stored as a
// salted hash. Fails when no row arrives. The account must be a whole
// number (KestrovaError otherwise).
SyncOutcome SyncAccountData(TDM& dm, const QString& account);

// Reports this start of the program to the laboratory (WEB_ACCESS with the
// account, the version, the computer, the user and the workstation).
SyncOutcome ReportAccess(TDM& dm);

// MESSAGE.ADDR while now lies in the days from MESSAGE.BEGIN up to (not
// into) MESSAGE.END (a date that is not valid counts as 01/01/1900); else
// empty. Only absolute http and https addresses are given.
QString MessageAddress(const TDM& dm);

inline QString ModifiedProceduresFileName()
{
    return QStringLiteral("MODIFIED_PROCEDURES.XML");
}

inline QString UsageCountsFileName()
{
    return QStringLiteral("procs.xml");
}
