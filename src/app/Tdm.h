#pragma once

#include "app/Account.h"
#include "app/CommunicationLog.h"
#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"
#include "app/OrderState.h"
#include "app/PatientList.h"
#include "app/RemoteState.h"
#include "app/ServiceAddresses.h"
#include "app/hl7/Thl7.h"
#include "app/labeldriver/Tagwell.h"
#include "app/validation/ValidationLibrary.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/net/HttpClient.h"
#include "platform/print/DocumentPrinter.h"

#include <QString>
#include <QStringList>

class BrowserLauncher;
class Clock;
class UserPrompts;

// The application context: one instance, created first and destroyed last.
// It owns the database connection and every shared component, and holds
// the values of the run in small parts named for what they hold (the
// account, the service addresses, the communication log, what the latest
// remote calls left, the order list being sent). Operations live in the
// subsystem folders; they take the context, or the parts they need.
class TDM
{
public:
    // Program version, shown on the login window and the order list.
    static QString ProgramVersion() { return QStringLiteral("10.0"); }

    TDM(UserPrompts& prompts, Clock& clock, const QStringList& arguments = {});
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Start-up in its fixed order. Throws KestrovaError at the first step
    // that fails; the steps before it stay done.
    void DataModuleCreate();
    // Closes the datasets; the connection closes with the context.
    void DataModuleDestroy();

    // The program's own message dialog.
    void ShowNotice(const QString& instruction, const QString& content);

    // Configuration store (GetConfig, GetConfigText, AddConfig; keys in
    // app/ConfigKeys.h).
    ConfigStore& config() { return config_; }
    const ConfigStore& config() const { return config_; }

    // The proxy of the web-service client: applied from the configuration
    // when PROXY.USE is "T" (otherwise the client keeps the proxy it has);
    // saving stores the settings and applies them.
    void LoadProxySettings();
    void SaveProxySettings(const ProxySettings& settings);

    // INI files of the program folder by short name ("IMPORT" → IMPORT.INI).
    QString IniRead(const QString& shortName, const QString& section, const QString& key) const;
    void IniWrite(const QString& shortName, const QString& section, const QString& key,
                  const QString& value);

    // Browser windows, through the windows layer when it is there, else the
    // desktop's browser. Only absolute http and https addresses are opened;
    // false when the address is refused or no browser opened.
    bool ShowWebPage(const QString& address);
    bool OpenInBrowser(const QString& address);
    void setBrowserLauncher(BrowserLauncher* launcher) { browser_ = launcher; }

    UserPrompts& prompts() { return prompts_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    const DeploymentSettings& deployment() const { return deployment_; }

    // ---- components
    Database ibdb;
    // The HL7 parser of the order import; its parse file lies in the program folder.
    THL7 Hl7Parser{programFolder()};
    // The label printer driver; the label operations set it up for every label.
    TTagwell LabelPrinter{programFolder()};
    // Where reports go: printed on the printer chosen when they were
    // produced, or shown in the preview the windows install.
    DocumentPrinter reportPrinter;
    // Order entry: the patient part with its rules (and the parameter
    // grid), and its datasets under the names the windows and operations use
    PatientList patients;
    Dataset& tbPats = patients.tbPats;         // the patient list
    Dataset& tbPatProcs = patients.tbPatProcs; // the current patient's procedure lines
    Dataset& tbProcs = patients.tbProcs;       // the procedure catalogue

    // Opens the patient list, the current patient's lines and the catalogue
    // in its default order; closes them again.
    void OpenEntryDatasets() { patients.Open(); }
    void CloseEntryDatasets() { patients.Close(); }
    // Reopens the current patient's procedure lines.
    void RefreshPatientProcedures() { patients.RefreshProcedureLines(); }

    // The script engine with the validation library (ApplyRule, templates).
    ValidationLibrary script;
    // The web service's client and the server-list downloader.
    HttpClient web2;
    Downloader download;

    // ---- context fields
    QString ExeDir;              // the program folder, ending in "/"
    QString ImportDir;           // ExeDir + "import/orders/", made at start
    bool SchemaUpgraded = false; // an upgrade step ran during this start
    Account account;
    ServiceAddresses addresses;
    CommunicationLog log;
    RemoteState remote;
    OrderState order;
    QStringList InsuranceList; // "CODE=payer id" lines, sorted, no duplicates
    QString ImportLog;         // the messages of the last import

    // The name of the local database file in the program folder.
    static QString LocalDatabaseName() { return QStringLiteral("WEBDAV_NEW.FDB"); }

    // The database the program works on: the SERVER line of SERVER.TXT when
    // that file exists (empty when it has no such line), else the local file.
    static QString ChooseDatabase(const QString& exeDir);

    // Reads the validation library into force: configuration text, else
    // IMPORT.DAT, else the built-in text (written to IMPORT.DAT when missing).
    void LoadValidationLibrary();
    // A key of IMPORT.INI; an empty or missing key gets the default, which
    // is written to the file.
    QString ReadImportSetting(const QString& section, const QString& key,
                              const QString& defaultText);

private:
    // Gives the client and the downloader their time-outs, the service
    // credentials (the web client only) and the laboratory's certificate
    // authority.
    void SetUpWebClients();
    void LoadInsuranceList();

    UserPrompts& prompts_;
    Clock& clock_;
    QStringList arguments_;
    DeploymentSettings deployment_;
    ConfigStore config_;
    BrowserLauncher* browser_ = nullptr;
};
