#pragma once

#include <QString>

class ConfigStore;

// The account's login password (USER.REMOTE_PASS) is kept only as a salted
// hash (LoginCheck.h), never in clear: the laboratory sends it in clear with
// the account's data, and older workstations stored it so.

// The form to store for a password received in clear: its hash; an empty
// password stays empty (a workstation without a login yet), and a value
// that already is a hash is kept as it is.
QString StoredRemotePassword(const QString& received);

// Replaces a clear-text USER.REMOTE_PASS of the configuration with its
// hash; true when it did. Runs at every start before the login is read.
bool HashClearRemotePassword(ConfigStore& config);
