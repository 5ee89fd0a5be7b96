#pragma once

#include <QString>

class ConfigStore;

// The laboratory account this workstation works for, and its login. Read
// from the configuration at start; the start-up synchronisation refreshes
// the configuration from the laboratory.
struct Account
{
    QString AccountNo;     // USER.ACCOUNT: the account number in every exchange
    QString AccountName;   // USER.NAME: on the main window, labels and reports
    QString AccountPhone;  // USER.PHONE1
    QString AccountFax;    // USER.FAX1
    QString AccountId;     // USER.ACCOUNTID
    QString AccountEmail;  // USER.EMAIL1
    QString RemoteUser;    // USER.REMOTE_USER, upper-cased, then trimmed: the login
    QString RemotePass;    // USER.REMOTE_PASS, the same
    QString WorkstationNo; // this workstation among the account's (deployment value)
    QString PassKey;       // the pass key for viewing prices

    // The account values of the configuration; the workstation number comes
    // from the deployment settings.
    static Account read(const ConfigStore& config, const QString& workstationNo);
};
