#include "app/Tdm.h"

#include "app/BrowserLauncher.h"
#include "app/IniFile.h"
#include "app/ProxyConfig.h"
#include "app/RemotePassword.h"
#include "app/SchemaUpgrade.h"
#include "app/SecretSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextLines.h"
#include "platform/core/UserPrompts.h"
#include "platform/net/WebAddress.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

TDM::TDM(UserPrompts& prompts, Clock& clock, const QStringList& arguments)
    : // the patient part keeps references to members made after it; it reads
      // them only once the context has started
      patients(ibdb, config_, account, clock, InsuranceList, ExeDir), script(prompts),
      prompts_(prompts), clock_(clock), arguments_(arguments), config_(ibdb)
{}

TDM::~TDM()
{
    try {
        DataModuleDestroy();
    } catch (...) {
        // closing never reports: the process is ending
    }
}

QString TDM::ChooseDatabase(const QString& exeDir)
{
    const QString serverTxt = resolveCaseInsensitive(exeDir + QStringLiteral("SERVER.TXT"));
    QFile f(serverTxt);
    if (!f.exists())
        return exeDir + LocalDatabaseName();
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("Cannot read \"%1\": %2").arg(serverTxt, f.errorString()));
    for (const QString& line : splitLines(decodeText(f.readAll()).text)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            line.left(eq).trimmed().compare(QStringLiteral("SERVER"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

void TDM::DataModuleCreate()
{
    // 1. the program folder, and the deployment values kept there
    ExeDir = programFolder();
    deployment_ = DeploymentSettings::load(ExeDir);
    config_.setWorkstation(deployment_.workstationNo);

    // 2. bring the database in use up to date: the local file, or the one
    //    SERVER.TXT names (then no local file is needed); workstations that
    //    share it take turns
    SchemaUpgraded =
        !SchemaUpgrade::UpgradeDatabase(ChooseDatabase(ExeDir), deployment_.databaseUser,
                                        deployment_.databasePassword)
             .isEmpty();

    // 3. the values of an earlier start are gone
    log = CommunicationLog();

    // 4. the folder that receives processed order files
    ImportDir = ExeDir + QStringLiteral("import/orders/");
    if (!QDir().mkpath(ImportDir))
        throw KestrovaError(QStringLiteral("Cannot create the folder \"%1\".").arg(ImportDir));

    // 5. the database to work on
    ibdb.setDatabaseName(ChooseDatabase(ExeDir));
    ibdb.setCredentials(deployment_.databaseUser, deployment_.databasePassword);
    ibdb.open();

    // 6. the web-service client and the downloader
    SetUpWebClients();

    // 7. account values; a login password stored in clear is hashed first,
    // and a proxy password stored by an older version leaves the database.
    // A workstation new to the database first takes the shared values of
    // its own keys (printers, import folder, proxy) as its own.
    config_.TakeSharedSettings();
    HashClearRemotePassword(config_);
    MoveProxyPasswordOutOfDatabase(config_, ExeDir);
    account = Account::read(config_, deployment_.workstationNo);

    // 8. web-service addresses (no server has answered yet)
    addresses = ServiceAddresses::read(config_, deployment_);

    // 10. validation library
    LoadValidationLibrary();

    // 11. the patient list, its procedure lines and the catalogue
    OpenEntryDatasets();

    // 12. proxy of the web-service client
    LoadProxySettings();

    // 13. insurance list
    LoadInsuranceList();

    // 14, 15. the communication log is kept when a first argument was given;
    // earlier entries are kept, new ones follow them
    log.load(ExeDir + QStringLiteral("DebugFile.txt"),
             !arguments_.isEmpty() && !arguments_.first().isEmpty());
}

void TDM::DataModuleDestroy()
{
    CloseEntryDatasets();
}

void TDM::ShowNotice(const QString& instruction, const QString& content)
{
    prompts_.ShowNotice(instruction, content);
}

void TDM::LoadProxySettings()
{
    const ProxySettings settings = ReadProxySettings(config_, ExeDir);
    if (settings.use)
        web2.setProxy(settings);
}

void TDM::SaveProxySettings(const ProxySettings& settings)
{
    WriteProxySettings(config_, ExeDir, settings);
    LoadProxySettings();
}

QString TDM::IniRead(const QString& shortName, const QString& section, const QString& key) const
{
    return IniAccess(ExeDir + shortName + QStringLiteral(".INI"), section, key, 0).toString();
}

void TDM::IniWrite(const QString& shortName, const QString& section, const QString& key,
                   const QString& value)
{
    IniAccess(ExeDir + shortName + QStringLiteral(".INI"), section, key, 1, value);
}

bool TDM::ShowWebPage(const QString& address)
{
    if (!IsWebAddress(address))
        return false;
    if (browser_)
        return browser_->ShowWebPage(address.trimmed());
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

bool TDM::OpenInBrowser(const QString& address)
{
    if (!IsWebAddress(address))
        return false;
    if (browser_)
        return browser_->OpenInBrowser(address.trimmed());
    return QDesktopServices::openUrl(QUrl(address.trimmed()));
}

void TDM::LoadInsuranceList()
{
    QStringList lines = splitLines(config_.GetConfigText(Config::InsuranceList));
    lines.removeAll(QString());
    lines.sort(Qt::CaseInsensitive);
    lines.removeDuplicates();
    InsuranceList = lines;
    writeCrLfFile(ExeDir + QStringLiteral("InsList.INI"), InsuranceList);
}
