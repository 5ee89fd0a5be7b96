#pragma once

#include "platform/net/ProxySettings.h"

#include <QString>

class ConfigStore;

// The proxy settings in the configuration (the PROXY.* keys); the password
// is a secret and lives in the program folder's DEPLOYMENT.INI instead
// (app/SecretSettings.h).

// Reads the keys and the password; a port that is not a whole number reads
// as 8080.
ProxySettings ReadProxySettings(const ConfigStore& config, const QString& exeDir);
// Writes them in the order PROXY.SERVER, .USER, the password, .PORT (as a
// whole number), .SHOW, .USE.
void WriteProxySettings(ConfigStore& config, const QString& exeDir, const ProxySettings& settings);
