/*
 * Builds an Account from the configuration's account values and the given workstation number;
 * PassKey is not read here and stays empty.
 */
#include "app/Account.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"

Account Account::read(const ConfigStore& config, const QString& workstationNo)
{
    Account a;
    a.AccountNo = config.GetConfig(Config::UserAccount);
    a.AccountName = config.GetConfig(Config::UserName);
    a.AccountPhone = config.GetConfig(Config::UserPhone1);
    a.AccountFax = config.GetConfig(Config::UserFax1);
    a.AccountId = config.GetConfig(Config::UserAccountId);
    a.AccountEmail = config.GetConfig(Config::UserEmail1);
    // Login and password are upper-cased, then trimmed, so a stored lower-case or padded value
    // gives the same login.
    a.RemoteUser = config.GetConfig(Config::UserRemoteUser).toUpper().trimmed();
    a.RemotePass = config.GetConfig(Config::UserRemotePass).toUpper().trimmed();
    a.WorkstationNo = workstationNo.trimmed();
    return a;
}
