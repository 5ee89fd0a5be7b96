#pragma once

#include <QString>

// A key of the configuration table CONFIG, with the value its readers use
// when the stored value is missing or only blanks (empty for most keys).
struct ConfigKey
{
    const char* name;
    const char* defaultValue = "";

    QString text() const { return QString::fromLatin1(name); }
    QString fallback() const { return QString::fromLatin1(defaultValue); }
};

// The configuration catalogue: every key the program reads or writes. Code
// names these constants instead of spelling key names; ConfigStore takes
// them directly (GetConfig(Config::BarcodeSize) gives "2.25" when unset).
// Flags are "T" or "F" (ConfigStore::Flag / SetFlag).
namespace Config {

// The account, set up with the workstation and refreshed from the laboratory.
inline constexpr ConfigKey UserAccount{"USER.ACCOUNT"};
inline constexpr ConfigKey UserName{"USER.NAME"};
inline constexpr ConfigKey UserAccountId{"USER.ACCOUNTID"};
inline constexpr ConfigKey UserPhone1{"USER.PHONE1"};
inline constexpr ConfigKey UserFax1{"USER.FAX1"};
inline constexpr ConfigKey UserEmail1{"USER.EMAIL1"};
inline constexpr ConfigKey UserRemoteUser{"USER.REMOTE_USER"};
inline constexpr ConfigKey UserRemotePass{"USER.REMOTE_PASS"};
inline constexpr ConfigKey UserLabName{"USER.LABNAME"};
inline constexpr ConfigKey UserFax2{"USER.FAX2"};
inline constexpr ConfigKey UserPhone2{"USER.PHONE2"};
inline constexpr ConfigKey UserPhone3{"USER.PHONE3"};
inline constexpr ConfigKey UserEmail2{"USER.EMAIL2"};
inline constexpr ConfigKey UserEmail3{"USER.EMAIL3"};
inline constexpr ConfigKey UserContact{"USER.CONTACT"};
inline constexpr ConfigKey UserOwner{"USER.OWNER"};
inline constexpr ConfigKey UserKestrova{"USER.KESTROVA"};

// The web service. WEB.URLLIST and WEB.DNS default to addresses built from
// the deployment settings, so their defaults are given where they are read.
inline constexpr ConfigKey WebService{"WEB.SERVICE", "/veltran/qrx80z.dll"};
inline constexpr ConfigKey WebUrlList{"WEB.URLLIST"};
inline constexpr ConfigKey WebDns{"WEB.DNS"};

// The proxy of the web-service client.
inline constexpr ConfigKey ProxyUse{"PROXY.USE"}; // flag
inline constexpr ConfigKey ProxyServer{"PROXY.SERVER"};
inline constexpr ConfigKey ProxyUser{"PROXY.USER"};
inline constexpr ConfigKey ProxyPass{"PROXY.PASS"};
inline constexpr ConfigKey ProxyPort{"PROXY.PORT"}; // unset or not a number: 8080
inline constexpr ConfigKey ProxyShow{"PROXY.SHOW"}; // flag

// The catalogue, the departments and the usage counters.
inline constexpr ConfigKey ProceduresSort{"PROCEDURES.SORT", "F"}; // flag
inline constexpr ConfigKey ProceduresVersion{"PROCEDURES.VERSION"};
inline constexpr ConfigKey ProceduresLocal{"PROCEDURES.LOCAL"};
inline constexpr ConfigKey ProceduresCounter{"PROCEDURES.COUNTER"};
inline constexpr ConfigKey ProceduresUpdateDays{"PROCEDURES.UPDATEDAYS", "30"};
inline constexpr ConfigKey ProceduresForced{"PROCEDURES.FORCED"}; // flag
inline constexpr ConfigKey DeptsVersion{"DEPTS.VERSION"};
inline constexpr ConfigKey DeptsLocal{"DEPTS.LOCAL"};

// Program versions and the laboratory's pages.
inline constexpr ConfigKey ProgramVersion{"PROGRAM.VERSION"};
inline constexpr ConfigKey ProgramLocal{"PROGRAM.LOCAL"};
inline constexpr ConfigKey UpdateUrl{"UPDATE.URL"};
inline constexpr ConfigKey MessageBegin{"MESSAGE.BEGIN"};
inline constexpr ConfigKey MessageEnd{"MESSAGE.END"};
inline constexpr ConfigKey MessageAddr{"MESSAGE.ADDR"};

// Order import.
inline constexpr ConfigKey ImportDir{"IMPORT.DIR"};
// The largest order file the import reads, in bytes; larger files are left
// in the import folder with a reason.
inline constexpr ConfigKey ImportMaxFileSize{"IMPORT.MAXFILESIZE", "1048576"};
inline constexpr ConfigKey LabelsAutoPrint{"LABELS.AUTOPRINT"}; // flag

// Labels and reports.
inline constexpr ConfigKey BarcodePrinter{"BARCODE.PRINTER", "LABELS"};
inline constexpr ConfigKey BarcodeType{"BARCODE.TYPE", "39"};
inline constexpr ConfigKey BarcodeSize{"BARCODE.SIZE", "2.25"};
inline constexpr ConfigKey BarcodeTextMargin{"BARCODE.TEXTMARGIN", "20"};
inline constexpr ConfigKey BarcodeBcMargin{"BARCODE.BCMARGIN", "50"};
inline constexpr ConfigKey BarcodeDriver{"BARCODE.DRIVER", "E"};
inline constexpr ConfigKey BarcodePreview{"BARCODE.PREVIEW", "F"}; // flag
inline constexpr ConfigKey ReportPrinter{"REPORT.PRINTER"};

// The order list.
inline constexpr ConfigKey ListTime{"LIST.TIME"};
inline constexpr ConfigKey OrderId{"ORDERID"};
inline constexpr ConfigKey LastLabId{"LAST.LABID"};

// The row a workstation holds locked while it upgrades the database
// (UpgradeLock.h); its value says nothing.
inline constexpr ConfigKey UpgradeLock{"UPGRADE.LOCK"};

// Multi-line texts (GetConfigText).
inline constexpr ConfigKey InsuranceList{"INSURANCE.LIST"};
inline constexpr ConfigKey ValidCode{"VALID.CODE"};
inline constexpr ConfigKey HelpUrl{"HELP.URL"};

// The keys that describe one workstation rather than the account: its
// printers and label layout, its import folder with the import's settings,
// its proxy, and the specimen id it handed out last (written for every new
// patient, so workstations that share a database never write one row). Each
// workstation keeps its own values of these (WORKSTATION_CONFIG, by its
// number); every other key is the account's or the laboratory's and shared.
// The proxy password is the workstation's own too, but never lives in the
// database (SecretSettings.h).
inline constexpr ConfigKey WorkstationKeys[] = {
    BarcodePrinter, BarcodeType,   BarcodeSize, BarcodeTextMargin, BarcodeBcMargin, BarcodeDriver,
    BarcodePreview, ReportPrinter, ImportDir,   ImportMaxFileSize, LabelsAutoPrint, ProxyUse,
    ProxyServer,    ProxyUser,     ProxyPort,   ProxyShow,         LastLabId,
};

// Whether the key is one of WorkstationKeys (names compare exactly).
inline bool IsWorkstationKey(const QString& name)
{
    for (const ConfigKey& key : WorkstationKeys)
        if (name == QLatin1String(key.name))
            return true;
    return false;
}

} // namespace Config
