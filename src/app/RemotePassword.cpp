/*
 * Keeps USER.REMOTE_PASS as a hash: StoredRemotePassword gives the form to store, and
 * HashClearRemotePassword applies it to the configuration.
 */
#include "app/RemotePassword.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/LoginCheck.h"

QString StoredRemotePassword(const QString& received)
{
    const QString password = received.trimmed();
    if (password.isEmpty() || IsPasswordHash(password))
        return password;
    return MakePasswordHash(password);
}

bool HashClearRemotePassword(ConfigStore& config)
{
    const QString stored = config.GetConfig(Config::UserRemotePass);
    const QString wanted = StoredRemotePassword(stored);
    // Equal means empty or already a hash, so nothing is written.
    if (wanted == stored)
        return false;
    config.AddConfig(Config::UserRemotePass, wanted);
    return true;
}
