// Program folder set-up and configuration: init, upgrade, config.
#include "CliCommand.h"
#include "CliDatabase.h"
#include "SecretInput.h"
#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"
#include "app/SchemaUpgrade.h"
#include "app/SecretSettings.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"

#include <QFileInfo>

namespace {
// The database the program works on: the local file, or the one SERVER.TXT
// names.
QString programDatabase()
{
    // An empty spec is turned into an error naming the program folder, so no command goes on
    // without a database name.
    const QString spec = TDM::ChooseDatabase(programFolder());
    if (spec.isEmpty())
        throw KestrovaError(
            QStringLiteral("SERVER.TXT in %1 names no SERVER").arg(programFolder()));
    return spec;
}

DeploymentSettings deployment()
{
    return DeploymentSettings::load(programFolder());
}

// Tries one open with the deployment login. A KestrovaError from open means "does not open" and is
// swallowed, so init can go on to its --local-only check or to creation.
bool serverDatabaseOpens(const QString& spec, const DeploymentSettings& d)
{
    Database db;
    db.setDatabaseName(spec);
    db.setCredentials(d.databaseUser, d.databasePassword);
    try {
        db.open();
        return true;
    } catch (const KestrovaError&) {
        return false;
    }
}

int runInit(const QCommandLineParser& parser, const QStringList&)
{
    const QString spec = programDatabase();
    const DeploymentSettings d = deployment();
    // A server database counts as present only if it opens with the login; a local one counts if
    // its file exists. Either way init changes nothing and returns 0, so repeated runs are
    // harmless.
    if (Database::namesServer(spec) ? serverDatabaseOpens(spec, d) : QFileInfo::exists(spec)) {
        cliOut(QStringLiteral("%1 exists; nothing to do").arg(spec));
        return 0;
    }
    // The launcher prepares the program folder at every start: a database
    // on a server that does not open is then a mistake to report (a
    // mistyped SERVER.TXT, a server that is down), never one to make anew.
    if (parser.isSet(QStringLiteral("local-only")) && Database::namesServer(spec))
        throw KestrovaError(
            QStringLiteral("The database \"%1\" that SERVER.TXT in %2 names cannot be opened; "
                           "no database is made on a server here. Check the SERVER line of "
                           "SERVER.TXT (host/port:path), that the Firebird server runs and that "
                           "DEPLOYMENT.INI holds its login; the server's database is made once, "
                           "with \"kestrova-cli init\" run by hand.")
                .arg(spec, programFolder()));
    // Reached for a missing local file, or for a server database that did not open when
    // --local-only is not set.
    SchemaUpgrade::CreateDatabase(spec, d.databaseUser, d.databasePassword);
    cliOut(QStringLiteral("created %1").arg(spec));
    return 0;
}

int runUpgrade(const QCommandLineParser&, const QStringList&)
{
    const QString spec = programDatabase();
    // programDatabaseExists runs the same CheckProgramDatabase, which also fails when this user
    // may not open the database. In either case upgrade stops before any step and reports the
    // spec.
    if (!programDatabaseExists())
        throw KestrovaError(QStringLiteral("%1 does not exist (run init first)").arg(spec));
    const DeploymentSettings d = deployment();
    // another workstation's upgrade of the same database is waited for
    const QList<int> ran = SchemaUpgrade::UpgradeDatabase(spec, d.databaseUser, d.databasePassword);
    // One line per step number returned, in the order the list gives.
    for (const int step : ran)
        cliOut(QStringLiteral("step %1 ran").arg(step));
    if (ran.isEmpty())
        cliOut(QStringLiteral("no step ran: the database is up to date"));
    return 0;
}

int runConfig(const QCommandLineParser& parser, const QStringList&)
{
    // config keeps freeText true, so a VALUE beginning with "-" stays text here: "config set KEY
    // -1" stores "-1".
    const QStringList args = parser.positionalArguments();
    const QString usage = QStringLiteral("usage: config get KEY [DEFAULT] | config set KEY VALUE | "
                                         "config set-secret KEY | config text KEY");
    // Fewer than two arguments cannot name a key, so the usage error comes before anything is
    // opened.
    if (args.size() < 2)
        throw KestrovaError(usage);
    const QString verb = args[0];
    // a secret on the command line would show in the process list and the
    // shell's history: it is neither taken nor shown here
    if ((verb == QStringLiteral("set") || verb == QStringLiteral("get")) && IsSecretKey(args[1]))
        throw KestrovaError(
            QStringLiteral("%1 is a secret: set it with \"config set-secret %1\", which reads it "
                           "from the terminal or standard input; nothing was changed")
                .arg(args[1]));
    // set-secret with extra arguments skips this branch, opens the database below and ends in the
    // usage error at the bottom.
    if (verb == QStringLiteral("set-secret") && args.size() == 2) {
        if (!IsSecretKey(args[1]))
            throw KestrovaError(
                QStringLiteral("%1 is not a secret: set it with \"config set\"").arg(args[1]));
        // read before the database is opened: nothing is changed without a value
        const std::optional<QString> value =
            ReadSecret(QStringLiteral("New value of %1: ").arg(args[1]));
        // Both end of input and an empty line refuse, so a secret is never set to an empty value.
        if (!value || value->isEmpty())
            throw KestrovaError(
                QStringLiteral("no value was given for %1; nothing was changed").arg(args[1]));
        const std::unique_ptr<Database> db = openProgramDatabase();
        ConfigStore config(*db);
        SetSecret(config, programFolder(), args[1], *value);
        cliOut(QStringLiteral("%1 is set").arg(args[1]));
        return 0;
    }
    const std::unique_ptr<Database> db = openProgramDatabase();
    ConfigStore config(*db);
    // Without a DEFAULT, args.value(2) is an empty QString: "config get USER.ACCOUNT" passes "" as
    // the default.
    if (verb == QStringLiteral("get") && args.size() <= 3) {
        cliOut(config.GetConfig(args[1], args.value(2)));
        return 0;
    }
    // Needs exactly KEY VALUE and prints nothing; success shows only as exit code 0.
    if (verb == QStringLiteral("set") && args.size() == 3) {
        config.AddConfig(args[1], args[2]);
        return 0;
    }
    if (verb == QStringLiteral("text") && args.size() == 2) {
        cliOut(config.GetConfigText(args[1]));
        return 0;
    }
    // Any other verb or count, such as "config set KEY" or "config get K D X", ends here after the
    // database was opened.
    throw KestrovaError(usage);
}

// freeText is false, so --local-only is parsed as an option rather than taken as text.
CliRegistration init(QStringLiteral("init"),
                     {QStringLiteral("init [--local-only]"),
                      QStringLiteral("create the program's database (the local file, or the "
                                     "one SERVER.TXT names) when it is missing; with "
                                     "--local-only a database on a server is never made, and "
                                     "one that does not open is an error"),
                      runInit,
                      [](QCommandLineParser& p) {
                          p.addOption({QStringLiteral("local-only"),
                                       QStringLiteral("make only a local database file")});
                      },
                      false});
// Declares nothing, so any arguments given are ignored by runUpgrade.
CliRegistration upgrade(QStringLiteral("upgrade"),
                        {QStringLiteral("upgrade"),
                         QStringLiteral("run the schema upgrade steps; prints which ran"),
                         runUpgrade});
CliRegistration config(QStringLiteral("config"),
                       {QStringLiteral("config get KEY [DEFAULT] | set KEY VALUE | set-secret KEY "
                                       "| text KEY"),
                        QStringLiteral("read or write the configuration store; secrets "
                                       "(USER.REMOTE_PASS, PROXY.PASS) only through set-secret, "
                                       "which reads the value from the terminal without echo or "
                                       "from standard input"),
                        runConfig, [](QCommandLineParser& p) {
                            // These declarations serve --help; runConfig reads the positional list
                            // itself and checks its counts.
                            p.addPositionalArgument(QStringLiteral("ACTION"),
                                                    QStringLiteral("get: read a value (with a "
                                                                   "default for a missing one); "
                                                                   "set: write a value; "
                                                                   "set-secret: write a secret "
                                                                   "read from the terminal or "
                                                                   "standard input; text: "
                                                                   "read a multi-line text"),
                                                    QStringLiteral("get|set|set-secret|text"));
                            p.addPositionalArgument(QStringLiteral("KEY"),
                                                    QStringLiteral("the key, e.g. USER.ACCOUNT"));
                            p.addPositionalArgument(QStringLiteral("VALUE"),
                                                    QStringLiteral("set: the value; get: the "
                                                                   "default"),
                                                    QStringLiteral("[VALUE]"));
                        }});
} // namespace
