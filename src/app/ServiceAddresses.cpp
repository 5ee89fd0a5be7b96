/*
 * Builds the start-up addresses: the check address is fixed under the repository server, WEB.DNS
 * falls back to the maker site's list file, and ServerUrl stays empty.
 */
#include "app/ServiceAddresses.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"

ServiceAddresses ServiceAddresses::read(const ConfigStore& config,
                                        const DeploymentSettings& deployment)
{
    ServiceAddresses a;
    a.AckUrl = deployment.repositoryServer + QStringLiteral("/veltran/qrx80z.dll/ack");
    a.DnsUrl = config.GetConfig(Config::WebDns,
                                deployment.makerSite + QStringLiteral("servers_dns_emp.ini"));
    a.LabDatabase = deployment.labDatabase;
    return a;
}
