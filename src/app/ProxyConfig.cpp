/*
 * Moves the proxy settings between the configuration store and a ProxySettings value; the password
 * alone bypasses the store and goes through the secret-settings helpers.
 */
#include "app/ProxyConfig.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/SecretSettings.h"

ProxySettings ReadProxySettings(const ConfigStore& config, const QString& exeDir)
{
    ProxySettings s;
    s.use = config.Flag(Config::ProxyUse);
    s.server = config.GetConfig(Config::ProxyServer);
    s.user = config.GetConfig(Config::ProxyUser);
    // The password comes from the file under exeDir, not from a configuration key, so the store
    // never holds it.
    s.password = ReadProxyPassword(exeDir);
    s.port = ProxySettings::portFrom(config.GetConfig(Config::ProxyPort));
    s.showPassword = config.Flag(Config::ProxyShow);
    return s;
}

void WriteProxySettings(ConfigStore& config, const QString& exeDir, const ProxySettings& s)
{
    config.AddConfig(Config::ProxyServer, s.server);
    config.AddConfig(Config::ProxyUser, s.user);
    WriteProxyPassword(exeDir, s.password);
    config.AddConfig(Config::ProxyPort, QString::number(s.port));
    config.SetFlag(Config::ProxyShow, s.showPassword);
    config.SetFlag(Config::ProxyUse, s.use);
}
