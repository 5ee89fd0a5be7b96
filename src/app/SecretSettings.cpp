/*
 * Routes the two secret keys to where they are kept: the login password into the configuration as
 * its hash, and the proxy password into DEPLOYMENT.INI, whose permissions WriteProxyPassword
 * narrows around each save.
 */
#include "app/SecretSettings.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"
#include "app/IniFile.h"
#include "app/RemotePassword.h"
#include "platform/core/Error.h"

#include <QFile>

namespace {
const QString kProxySection = QStringLiteral("Proxy");
const QString kPasswordKey = QStringLiteral("Password");
} // namespace

bool IsSecretKey(const QString& key)
{
    // Keys are compared after trimming but with case kept, so " PROXY.PASS " counts as secret and
    // "proxy.pass" does not.
    const QString k = key.trimmed();
    return k == Config::UserRemotePass.text() || k == Config::ProxyPass.text();
}

void SetSecret(ConfigStore& config, const QString& exeDir, const QString& key, const QString& value)
{
    const QString k = key.trimmed();
    if (k == Config::UserRemotePass.text())
        config.AddConfig(Config::UserRemotePass, StoredRemotePassword(value));
    else if (k == Config::ProxyPass.text())
        WriteProxyPassword(exeDir, value);
    else
        throw KestrovaError(QStringLiteral("%1 is not a secret key").arg(key));
}

QString ReadProxyPassword(const QString& exeDir)
{
    return IniFile(exeDir + DeploymentSettings::fileName()).value(kProxySection, kPasswordKey);
}

void WriteProxyPassword(const QString& exeDir, const QString& password)
{
    IniFile ini(exeDir + DeploymentSettings::fileName());
    // The write is skipped only when the file already holds this same non-empty password; an empty
    // one always goes on, so a leftover key is removed.
    if (ini.value(kProxySection, kPasswordKey) == password && !password.isEmpty())
        return;
    // the file keeps its permissions when it is replaced: narrow them first
    if (QFile::exists(ini.path()) &&
        !QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner))
        throw KestrovaError(
            QStringLiteral("Cannot make \"%1\" readable by its owner alone.").arg(ini.path()));
    if (password.isEmpty())
        ini.removeKey(kProxySection, kPasswordKey);
    else
        ini.setValue(kProxySection, kPasswordKey, password);
    ini.save();
    // This is set again after saving because a file created by this save did not exist at the
    // first call.
    QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner);
}

bool MoveProxyPasswordOutOfDatabase(ConfigStore& config, const QString& exeDir)
{
    const QString stored = config.GetConfig(Config::ProxyPass);
    if (stored.isEmpty())
        return false;
    // only an older version writes it there, so it is the newest value
    WriteProxyPassword(exeDir, stored);
    // The database value is cleared only once the file write has returned; a write that throws
    // leaves it for the next start to move.
    config.AddConfig(Config::ProxyPass, QString());
    return true;
}
