/*
 * Reads DEPLOYMENT.INI into DeploymentSettings and derives from it the host names the web service
 * may call.
 */
#include "app/DeploymentSettings.h"

#include "app/IniFile.h"

#include <QUrl>

DeploymentSettings DeploymentSettings::load(const QString& folder)
{
    // The folder is joined to the file name as given, so it must end in a separator.
    const IniFile ini(folder + fileName());
    DeploymentSettings s;
    const QString db = QStringLiteral("Database");
    const QString web = QStringLiteral("WebService");
    s.databaseUser = ini.value(db, QStringLiteral("User"));
    s.databasePassword = ini.value(db, QStringLiteral("Password"));
    s.serviceUser = ini.value(web, QStringLiteral("User"));
    s.servicePassword = ini.value(web, QStringLiteral("Password"));
    s.reportsServer = ini.value(web, QStringLiteral("ReportsServer"));
    s.repositoryServer = ini.value(web, QStringLiteral("RepositoryServer"));
    s.makerSite = ini.value(web, QStringLiteral("MakerSite"));
    s.labDatabase = ini.value(web, QStringLiteral("LabDatabase"));
    s.caFile = ini.value(web, QStringLiteral("CaFile"));
    // Entries are trimmed and empty ones dropped, so "a, ,b" gives a and b; case is kept here and
    // lowered only in serviceHosts.
    for (const QString& host :
         ini.value(web, QStringLiteral("AllowedHosts")).split(QLatin1Char(',')))
        if (!host.trimmed().isEmpty())
            s.allowedHosts << host.trimmed();
    s.workstationNo = ini.value(QStringLiteral("Workstation"), QStringLiteral("Number"));
    return s;
}

QStringList DeploymentSettings::serviceHosts() const
{
    QStringList hosts;
    for (const QString& address : {reportsServer, repositoryServer, makerSite}) {
        // An address whose URL yields no host adds nothing; duplicates are removed after
        // lower-casing, keeping the first of each, so "HOST" and "host" count once.
        const QString host = QUrl(address.trimmed()).host();
        if (!host.isEmpty())
            hosts << host.toLower();
    }
    for (const QString& host : allowedHosts)
        hosts << host.toLower();
    hosts.removeDuplicates();
    return hosts;
}
