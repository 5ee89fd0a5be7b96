#pragma once

#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"
#include "app/ProxySettings.h"
#include "import/hl7/Thl7.h"
#include "import/validation/ValidationLibrary.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "printing/driver/Tagwell.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/data/MemTable.h"
#include "platform/net/HttpClient.h"

class BrowserLauncher;
class Clock;
class UserPrompts;

// The application context: one instance, created first and destroyed last.
// It owns the database connection and every shared component, holds the
// values read at start, and is the place every operation reaches them from.
// Operations themselves live in the subsystem folders and take a TDM&.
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

    // Configuration store.
    QString GetConfig(const QString& key, const QString& defaultValue = QString());
    QString GetConfigText(const QString& key);
    void AddConfig(const QString& key, const QString& value, const QString& text = QString());
    ConfigStore& config() { return config_; }

    // Proxy of the web-service client.
    void LoadProxySettings();
    void SaveProxySettings(const QString& server, const QString& user, bool use, bool show,
                           const QString& port, const QString& password);

    // INI files of the program folder by short name ("IMPORT" → IMPORT.INI).
    QString IniRead(const QString& shortName, const QString& section, const QString& key);
    void IniWrite(const QString& shortName, const QString& section, const QString& key,
                  const QString& value);

    // Browser windows, through the windows layer when it is there.
    void ShowWebPage(const QString& address);
    void OpenInBrowser(const QString& address);
    void setBrowserLauncher(BrowserLauncher* launcher) { browser_ = launcher; }

    UserPrompts& prompts() { return prompts_; }
    Clock& clock() { return clock_; }
    const DeploymentSettings& deployment() const { return deployment_; }

    // Components
    Database ibdb;
    // The HL7 parser of the order import; its parse file lies in the program folder.
    THL7 Hl7Parser{programFolder()};
    // The label printer driver; the label operations set it up for every label.
    TTagwell LabelPrinter{programFolder()};
    // Order entry's datasets (statements in TdmEntryData.cpp; the rules
    // that run on them are installed by the entry subsystem).
    Dataset tbPats{ibdb};      // the patient list
    Dataset tbPatProcs{ibdb};  // the current patient's procedure lines
    Dataset tbProcs{ibdb};     // the procedure catalogue
    // Opens the patient list, the current patient's lines and the catalogue
    // in its default order; closes them again.
    void OpenEntryDatasets();
    void CloseEntryDatasets();
    // Reopens the current patient's procedure lines.
    void RefreshPatientProcedures();
    QStringList ParamValues; // the parameter grid's nine value cells

    // Context fields
    QString ExeDir;
    QString ImportDir;
    QString AccountNo;
    QString AccountName;
    QString AccountPhone;
    QString AccountFax;
    QString AccountId;
    QString AccountEmail;
    QString RemoteUser;
    QString RemotePass;
    QString AckUrl;
    QString ServicePath;
    QString UrlList;
    QString DnsUrl;
    QString ServerUrl;
    QString OrderId;
    QString WorkstationNo;
    bool SchemaUpgraded = false;
    bool DebugLogEnabled = false;
    QString DebugFileName;
    QStringList DebugLog;
    QStringList InsuranceList; // sorted, no duplicates
    QStringList ParamList;
    QStringList WorkLines;
    QStringList ServerList;
    QStringList ImportLines;
    QByteArray ResponseStream;
    QByteArray PackedResponse;
    bool LastRequestOk = false;
    bool DownloadOk = false;
    QString PassKey;
    QString ConfirmationText;
    QString ImportLog;
    ProxySettings WebProxy;
    QString ValidationCode; // the validation library's text in force
    // The script engine with the validation library (ApplyRule, templates).
    ValidationLibrary script;

    // The web service's client and the server-list downloader, and the
    // in-memory tables that receive the laboratory's result sets.
    HttpClient web2;
    Downloader download;
    MemTable vt;
    MemTable vt2;
    // Gives both clients their time-outs, the service credentials (the web
    // client only) and the laboratory's certificate authority.
    void SetUpWebClients();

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
    void LoadInsuranceList();
    void LoadDebugLog();

    UserPrompts& prompts_;
    Clock& clock_;
    QStringList arguments_;
    DeploymentSettings deployment_;
    ConfigStore config_;
    BrowserLauncher* browser_ = nullptr;
};
