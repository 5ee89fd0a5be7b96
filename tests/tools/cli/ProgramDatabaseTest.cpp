// kestrova-cli on the program's database: made by init, shared with a
// running program.
#include "RigServer.h"
#include "TestFolder.h"
#include "app/ConfigKeys.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the tool on the folder; `limit` is a shell prefix such as
// "ulimit -f 800;" that constrains the run.
CliRun runCli(const TestFolder& folder, const QStringList& args, const QString& limit = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_HOME"), folder.path());
    p.setProcessEnvironment(env);
    const QString tool = QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli");
    p.start(QStringLiteral("/bin/bash"),
            QStringList{QStringLiteral("-c"), limit + QStringLiteral(" exec \"$0\" \"$@\""), tool} +
                args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    CliRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

void writeDeployment(const TestFolder& folder)
{
    folder.write(QStringLiteral("DEPLOYMENT.INI"), "[Database]\nUser=SYSDBA\nPassword=x\n");
}

} // namespace

// An init that dies while it builds the file (here: the file size limit
// stops it half-way) leaves no file under the database's name, so the next
// init builds a whole one instead of taking the broken one for done.
TEST(ProgramDatabase, InitAfterAnInterruptedInitBuildsTheDatabase)
{
    TestFolder folder;
    writeDeployment(folder);
    const CliRun stopped =
        runCli(folder, {QStringLiteral("init")}, QStringLiteral("ulimit -f 1750;"));
    EXPECT_NE(stopped.exitCode, 0) << stopped.out.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));

    const CliRun init = runCli(folder, {QStringLiteral("init")});
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.startsWith(QStringLiteral("created"))) << init.out.toStdString();
    const CliRun upgrade = runCli(folder, {QStringLiteral("upgrade")});
    EXPECT_EQ(upgrade.out.toStdString(), "no step ran: the database is up to date")
        << upgrade.err.toStdString();
    // the dead build's file is cleared away
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.building-*")}), QStringList{});
}

// The program keeps its database open while it runs; the tool works on the
// same file at the same time, both ways.
TEST(ProgramDatabase, ToolWorksWhileTheProgramRuns)
{
    TestFolder folder;
    writeDeployment(folder);
    folder.installDatabase();
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    const auto started = StartedContext(prompts, clock);
    TDM& dm = *started;
    dm.config().AddConfig(Config::UserName, QStringLiteral("Riverside Clinic"));

    const CliRun get = runCli(
        folder, {QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("USER.NAME")});
    EXPECT_EQ(get.exitCode, 0) << get.err.toStdString();
    EXPECT_EQ(get.out.toStdString(), "Riverside Clinic");

    const CliRun set = runCli(folder, {QStringLiteral("config"), QStringLiteral("set"),
                                       QStringLiteral("USER.PHONE1"), QStringLiteral("555-0100")});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(dm.config().GetConfig(Config::UserPhone1).toStdString(), "555-0100");
}

// With SERVER.TXT naming a database on a server, init makes it there and
// upgrade works on it; no local file is made.
TEST(ProgramDatabase, InitAndUpgradeWorkOnTheServerDatabase)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    TestFolder folder;
    RigServer::useIn(folder, RigServer::databaseSpec(QStringLiteral("init")), QStringLiteral("1"));
    const CliRun init = runCli(folder, {QStringLiteral("init")});
    EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_TRUE(init.out.startsWith(QStringLiteral("created"))) << init.out.toStdString();
    const CliRun again = runCli(folder, {QStringLiteral("init")});
    EXPECT_TRUE(again.out.endsWith(QStringLiteral("exists; nothing to do")))
        << again.out.toStdString() << again.err.toStdString();
    const CliRun upgrade = runCli(folder, {QStringLiteral("upgrade")});
    EXPECT_EQ(upgrade.out.toStdString(), "no step ran: the database is up to date")
        << upgrade.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
}
