#pragma once

#include <QString>

class ConfigStore;
struct DeploymentSettings;

// Where the laboratory's web service is reached.
struct ServiceAddresses
{
    // The connectivity check's fixed address: the repository server followed
    // by "/veltran/qrx80z.dll/ack".
    QString AckUrl;
    // WEB.DNS: where the server-list file is fetched when it is missing or
    // none of its servers answers.
    QString DnsUrl;
    // The server that answered the latest call; empty at start and after a
    // call that found no server.
    QString ServerUrl;
    // The laboratory's database as every query and script names it in the
    // field DB: its server, a colon and the alias VELTRAN.
    QString LabDatabase;

    // The addresses at start: the configuration, with defaults built from the
    // deployment's server addresses.
    static ServiceAddresses read(const ConfigStore& config, const DeploymentSettings& deployment);
};
