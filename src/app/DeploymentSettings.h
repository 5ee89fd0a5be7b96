#pragma once

#include <QString>
#include <QStringList>

// The values that differ between deployments and must never be built into
// the program: credentials, the laboratory's addresses, this workstation's
// number. They live in DEPLOYMENT.INI in the program folder; the file that
// ships with the program holds the laboratory's values.
struct DeploymentSettings
{
    // [Database]
    QString databaseUser;     // User
    QString databasePassword; // Password
    // [WebService]
    QString serviceUser;      // User
    QString servicePassword;  // Password
    QString reportsServer;    // ReportsServer: "https://host", no trailing slash
    QString repositoryServer; // RepositoryServer: "https://host"; the ack address is built on it
    QString makerSite;        // MakerSite: "https://host/...", ending in "/"
    QString labDatabase;      // LabDatabase: "host:VELTRAN", sent in the field DB
    QString caFile;           // CaFile: extra certificate authority for TLS, may be empty
    // AllowedHosts: further host names, comma-separated, to which the web
    // service's login and data may go besides the hosts of the three
    // addresses above (a laboratory's standby servers); may be empty.
    QStringList allowedHosts;
    // [Workstation]
    QString workstationNo; // Number: decimal digits or empty

    static QString fileName() { return QStringLiteral("DEPLOYMENT.INI"); }

    // Reads the file in the folder; a missing file gives empty values.
    static DeploymentSettings load(const QString& folder);

    // The only hosts the web service's clients call: those of
    // ReportsServer, RepositoryServer and MakerSite, and AllowedHosts, in
    // lower case. Whatever the laboratory's settings, its server list or a
    // redirect name, no other host receives the login or an order.
    QStringList serviceHosts() const;
};
