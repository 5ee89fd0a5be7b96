#pragma once

#include <QString>

class ConfigStore;

// The configuration values that are secrets: the account's login password
// (USER.REMOTE_PASS) and the proxy password (PROXY.PASS). No secret is ever
// written in clear into the database file: the login password is stored as
// its salted hash, and the proxy password, which the client must send as it
// is, lives in the program folder's DEPLOYMENT.INI (section [Proxy], key
// Password) beside the web-service password, a file readable by its owner
// alone.

// Whether the key names a secret (and so is set only through SetSecret).
bool IsSecretKey(const QString& key);

// Stores a secret: USER.REMOTE_PASS as its hash (an empty value clears
// it), PROXY.PASS in DEPLOYMENT.INI. Throws KestrovaError for a key that
// is not a secret or when the file cannot be written.
void SetSecret(ConfigStore& config, const QString& exeDir, const QString& key,
               const QString& value);

// The proxy password of the program folder; empty when none is set.
QString ReadProxyPassword(const QString& exeDir);
// Writes it into DEPLOYMENT.INI, which is made readable by its owner alone
// before the secret goes in.
void WriteProxyPassword(const QString& exeDir, const QString& password);

// A proxy password left in the database by an older version is moved to
// DEPLOYMENT.INI and its database value emptied; true when one was moved.
// Runs at every start before the proxy settings are read.
bool MoveProxyPasswordOutOfDatabase(ConfigStore& config, const QString& exeDir);
