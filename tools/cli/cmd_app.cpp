// Program folder set-up and configuration: init, upgrade, config.
#include "CliCommand.h"
#include "CliDatabase.h"
#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"
#include "app/SchemaUpgrade.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"

#include <QFileInfo>

namespace {
QString localDatabase()
{
    return programFolder() + TDM::LocalDatabaseName();
}

DeploymentSettings deployment()
{
    return DeploymentSettings::load(programFolder());
}

int runInit(const QCommandLineParser&, const QStringList&)
{
    const QString path = localDatabase();
    if (QFileInfo::exists(path)) {
        cliOut(QStringLiteral("%1 exists; nothing to do").arg(path));
        return 0;
    }
    const DeploymentSettings d = deployment();
    SchemaUpgrade::CreateDatabase(path, d.databaseUser, d.databasePassword);
    cliOut(QStringLiteral("created %1").arg(path));
    return 0;
}

int runUpgrade(const QCommandLineParser&, const QStringList&)
{
    const QString path = localDatabase();
    if (!QFileInfo::exists(path))
        throw KestrovaError(QStringLiteral("%1 does not exist (run init first)").arg(path));
    const DeploymentSettings d = deployment();
    int ran = 0;
    for (int step = 1; step <= 3; ++step) {
        SchemaUpgrade upgrade(path, d.databaseUser, d.databasePassword);
        upgrade.UpgradeStep(step);
        if (upgrade.upgraded()) {
            cliOut(QStringLiteral("step %1 ran").arg(step));
            ++ran;
        }
    }
    if (ran == 0)
        cliOut(QStringLiteral("no step ran: the database is up to date"));
    return 0;
}

int runConfig(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    const QString usage =
        QStringLiteral("usage: config get KEY [DEFAULT] | config set KEY VALUE | config text KEY");
    if (args.size() < 2)
        throw KestrovaError(usage);
    const QString verb = args[0];
    const std::unique_ptr<Database> db = openProgramDatabase();
    ConfigStore config(*db);
    if (verb == QStringLiteral("get") && args.size() <= 3) {
        cliOut(config.GetConfig(args[1], args.value(2)));
        return 0;
    }
    if (verb == QStringLiteral("set") && args.size() == 3) {
        config.AddConfig(args[1], args[2]);
        return 0;
    }
    if (verb == QStringLiteral("text") && args.size() == 2) {
        cliOut(config.GetConfigText(args[1]));
        return 0;
    }
    throw KestrovaError(usage);
}

CliRegistration init(QStringLiteral("init"),
                     {QStringLiteral("init"),
                      QStringLiteral("create the program folder's database when it is missing"),
                      runInit});
CliRegistration upgrade(QStringLiteral("upgrade"),
                        {QStringLiteral("upgrade"),
                         QStringLiteral("run the schema upgrade steps; prints which ran"),
                         runUpgrade});
CliRegistration config(QStringLiteral("config"),
                       {QStringLiteral("config get KEY [DEFAULT] | set KEY VALUE | text KEY"),
                        QStringLiteral("read or write the configuration store"), runConfig,
                        [](QCommandLineParser& p) {
                            p.addPositionalArgument(QStringLiteral("ACTION"),
                                                    QStringLiteral("get: read a value (with a "
                                                                   "default for a missing one); "
                                                                   "set: write a value; text: "
                                                                   "read a multi-line text"),
                                                    QStringLiteral("get|set|text"));
                            p.addPositionalArgument(QStringLiteral("KEY"),
                                                    QStringLiteral("the key, e.g. USER.ACCOUNT"));
                            p.addPositionalArgument(QStringLiteral("VALUE"),
                                                    QStringLiteral("set: the value; get: the "
                                                                   "default"),
                                                    QStringLiteral("[VALUE]"));
                        }});
} // namespace
