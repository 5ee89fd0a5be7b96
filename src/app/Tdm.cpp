#include "app/Tdm.h"

#include "app/BrowserLauncher.h"
#include "app/IniFile.h"
#include "app/SchemaUpgrade.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/UserPrompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

TDM::TDM(UserPrompts& prompts, Clock& clock, const QStringList& arguments)
    : script(prompts), prompts_(prompts), clock_(clock), arguments_(arguments), config_(ibdb)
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
    const QString serverTxt =
        IniFile::resolveCaseInsensitive(exeDir + QStringLiteral("SERVER.TXT"));
    QFile f(serverTxt);
    if (!f.exists())
        return exeDir + LocalDatabaseName();
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("Cannot read \"%1\": %2").arg(serverTxt, f.errorString()));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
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
    WorkstationNo = deployment_.workstationNo.trimmed();

    // 2. bring the database in use up to date: the local file, or the one
    //    SERVER.TXT names (then no local file is needed)
    {
        SchemaUpgrade upgrade(ChooseDatabase(ExeDir), deployment_.databaseUser,
                              deployment_.databasePassword);
        for (int step = 1; step <= 3; ++step)
            upgrade.UpgradeStep(step);
        SchemaUpgraded = upgrade.upgraded();
    }

    // 3. scratch lists and buffers start empty
    WorkLines.clear();
    ParamList.clear();
    ImportLines.clear();
    ServerList.clear();
    DebugLog.clear();
    ResponseStream.clear();
    PackedResponse.clear();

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

    // 7. account values
    AccountNo = GetConfig(QStringLiteral("USER.ACCOUNT"));
    AccountName = GetConfig(QStringLiteral("USER.NAME"));
    AccountPhone = GetConfig(QStringLiteral("USER.PHONE1"));
    AccountFax = GetConfig(QStringLiteral("USER.FAX1"));
    AccountId = GetConfig(QStringLiteral("USER.ACCOUNTID"));
    AccountEmail = GetConfig(QStringLiteral("USER.EMAIL1"));
    RemoteUser = GetConfig(QStringLiteral("USER.REMOTE_USER")).toUpper().trimmed();
    RemotePass = GetConfig(QStringLiteral("USER.REMOTE_PASS")).toUpper().trimmed();

    // 8. web-service addresses
    AckUrl = deployment_.repositoryServer + QStringLiteral("/veltran/qrx80z.dll/ack");
    ServicePath = GetConfig(QStringLiteral("WEB.SERVICE"), QStringLiteral("/veltran/qrx80z.dll"));
    UrlList = GetConfig(QStringLiteral("WEB.URLLIST"),
                        QStringLiteral("%1%2,%3%4")
                            .arg(deployment_.reportsServer, ServicePath,
                                 deployment_.repositoryServer, ServicePath));
    DnsUrl = GetConfig(QStringLiteral("WEB.DNS"),
                       deployment_.makerSite + QStringLiteral("servers_dns_emp.ini"));
    ServerUrl.clear();

    // 9. no order list pending
    OrderId = QStringLiteral("0000");

    // 10. validation library
    LoadValidationLibrary();

    // 11. the patient list, its procedure lines and the catalogue
    OpenEntryDatasets();

    // 12. proxy of the web-service client
    LoadProxySettings();

    // 13. insurance list
    LoadInsuranceList();

    // 14. the communication log is kept when a first argument was given
    DebugLogEnabled = !arguments_.isEmpty() && !arguments_.first().isEmpty();

    // 15. earlier log entries are kept, new ones follow them
    LoadDebugLog();
}

void TDM::DataModuleDestroy()
{
    CloseEntryDatasets();
}

void TDM::ShowNotice(const QString& instruction, const QString& content)
{
    prompts_.ShowNotice(instruction, content);
}

QString TDM::GetConfig(const QString& key, const QString& defaultValue)
{
    return config_.GetConfig(key, defaultValue);
}

QString TDM::GetConfigText(const QString& key)
{
    return config_.GetConfigText(key);
}

void TDM::AddConfig(const QString& key, const QString& value, const QString& text)
{
    config_.AddConfig(key, value, text);
}

namespace {
int portOrDefault(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 8080;
}
} // namespace

void TDM::LoadProxySettings()
{
    if (GetConfig(QStringLiteral("PROXY.USE")) != QStringLiteral("T"))
        return;
    WebProxy.enabled = true;
    WebProxy.server = GetConfig(QStringLiteral("PROXY.SERVER"));
    WebProxy.user = GetConfig(QStringLiteral("PROXY.USER"));
    WebProxy.password = GetConfig(QStringLiteral("PROXY.PASS"));
    WebProxy.port = portOrDefault(GetConfig(QStringLiteral("PROXY.PORT"), QStringLiteral("8080")));
}

void TDM::SaveProxySettings(const QString& server, const QString& user, bool use, bool show,
                            const QString& port, const QString& password)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("T") : QStringLiteral("F"); };
    AddConfig(QStringLiteral("PROXY.SERVER"), server);
    AddConfig(QStringLiteral("PROXY.USER"), user);
    AddConfig(QStringLiteral("PROXY.PASS"), password);
    AddConfig(QStringLiteral("PROXY.PORT"), QString::number(portOrDefault(port)));
    AddConfig(QStringLiteral("PROXY.SHOW"), flag(show));
    AddConfig(QStringLiteral("PROXY.USE"), flag(use));
    LoadProxySettings();
}

QString TDM::IniRead(const QString& shortName, const QString& section, const QString& key)
{
    return IniAccess(ExeDir + shortName + QStringLiteral(".INI"), section, key, 0).toString();
}

void TDM::IniWrite(const QString& shortName, const QString& section, const QString& key,
                   const QString& value)
{
    IniAccess(ExeDir + shortName + QStringLiteral(".INI"), section, key, 1, value);
}

void TDM::ShowWebPage(const QString& address)
{
    if (browser_)
        browser_->ShowWebPage(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

void TDM::OpenInBrowser(const QString& address)
{
    if (browser_)
        browser_->OpenInBrowser(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

void TDM::LoadInsuranceList()
{
    QStringList lines = GetConfigText(QStringLiteral("INSURANCE.LIST"))
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    lines.removeAll(QString());
    lines.sort(Qt::CaseInsensitive);
    lines.removeDuplicates();
    InsuranceList = lines;

    QSaveFile f(ExeDir + QStringLiteral("InsList.INI"));
    QByteArray bytes;
    for (const QString& l : InsuranceList)
        bytes += l.toUtf8() + "\r\n";
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        throw KestrovaError(
            QStringLiteral("Cannot write the file \"%1\": %2").arg(f.fileName(), f.errorString()));
}

void TDM::LoadDebugLog()
{
    DebugFileName = ExeDir + QStringLiteral("DebugFile.txt");
    QFile f(DebugFileName);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("Cannot read \"%1\": %2").arg(DebugFileName, f.errorString()));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    DebugLog = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}
