#pragma once

#include <QString>

struct Account;
class Clock;
class ConfigStore;
class Database;
class Spooler;
class TDM;

// What the reports read: the local database, the configuration (afresh for
// every report), the account, the clock that stamps the saved list, the
// program folder with the report files, and the spooler that knows the
// printers.
struct ReportSources
{
    Database& db;
    ConfigStore& config;
    const Account& account;
    const Clock& clock;
    QString programFolder; // ending in "/"
    const Spooler& spooler;
};

// The same from the application context.
ReportSources ReportSourcesOf(TDM& dm);
