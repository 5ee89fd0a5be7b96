// kestrova-cli on the program's database: made by init, shared with a
// running program.
#include "RigServer.h"
#include "TestFolder.h"
#include "app/ConfigKeys.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Runs the tool as another user of the computer (uid and gid `user`, no
// other groups), with its own home folder, on the program folder `home`.
CliRun runCliAs(uid_t user, const QString& homeFolder, const QString& home, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTROVA_HOME"), home);
    env.insert(QStringLiteral("HOME"), homeFolder);
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QStringLiteral("/"));
    p.start(QStringLiteral("setpriv"),
            QStringList{QStringLiteral("--reuid=%1").arg(user),
                        QStringLiteral("--regid=%1").arg(user), QStringLiteral("--clear-groups"),
                        QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli")} +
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

// A folder that belongs to `user` alone.
QString userFolder(const QString& path, uid_t user)
{
    QDir().mkpath(path);
    const QByteArray native = QFile::encodeName(path);
    if (::chown(native.constData(), user, user) != 0 || ::chmod(native.constData(), 0700) != 0)
        return {};
    return path;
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

// Several users of one computer: each runs init on a program folder of
// their own and works on it, whichever user or the Firebird server made the
// engine's shared /tmp/firebird first. Another user's program folder is
// refused with the reason, and its database is left alone.
TEST(ProgramDatabase, EveryUserOfTheComputerWorksOnAFolderOfTheirOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tool as other users";
    TestFolder base;
    // the other users pass through to their own folders
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0711), 0);
    // nobody, and a user without an entry in the user list
    const uid_t users[] = {65534, 64999};
    QStringList folders;
    for (const uid_t user : users) {
        SCOPED_TRACE(user);
        const QString home = userFolder(base.file(QStringLiteral("home-%1").arg(user)), user);
        const QString folder = userFolder(base.file(QStringLiteral("program-%1").arg(user)), user);
        ASSERT_FALSE(home.isEmpty() || folder.isEmpty());
        const QString deployment = folder + QStringLiteral("/DEPLOYMENT.INI");
        QFile settings(deployment);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Database]\nUser=SYSDBA\nPassword=x\n");
        settings.close();
        ASSERT_EQ(::chown(QFile::encodeName(deployment).constData(), user, user), 0);
        const CliRun init = runCliAs(user, home, folder, {QStringLiteral("init")});
        EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
        EXPECT_TRUE(init.out.startsWith(QStringLiteral("created"))) << init.out.toStdString();
        const CliRun set = runCliAs(user, home, folder,
                                    {QStringLiteral("config"), QStringLiteral("set"),
                                     QStringLiteral("USER.ACCOUNT"), QString::number(user)});
        EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
        const CliRun get = runCliAs(
            user, home, folder,
            {QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("USER.ACCOUNT")});
        EXPECT_EQ(get.out, QString::number(user)) << get.err.toStdString();
        folders << folder;
    }

    // the second user on the first one's folder
    const QString otherHome = base.file(QStringLiteral("home-%1").arg(users[1]));
    for (const QStringList& args : {QStringList{QStringLiteral("init")},
                                    QStringList{QStringLiteral("config"), QStringLiteral("get"),
                                                QStringLiteral("USER.ACCOUNT")}}) {
        const CliRun refused = runCliAs(users[1], otherHome, folders[0], args);
        EXPECT_EQ(refused.exitCode, 1) << refused.out.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("belongs to the user nobody")))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("SERVER.TXT")))
            << refused.err.toStdString();
    }
    const CliRun owner =
        runCliAs(users[0], base.file(QStringLiteral("home-%1").arg(users[0])), folders[0],
                 {QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("USER.ACCOUNT")});
    EXPECT_EQ(owner.out, QString::number(users[0])) << owner.err.toStdString();
}

// The launcher prepares a program folder at every start: it makes a local
// database file, but never a database on a server. A SERVER.TXT with a
// mistyped path gives an error that names the database, and the server
// gets no second, empty database; one that exists is left as it is.
TEST(ProgramDatabase, TheLauncherNeverMakesADatabaseOnAServer)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    TestFolder folder;
    const QString typo = RigServer::databaseSpec(QStringLiteral("typo"));
    RigServer::useIn(folder, typo, QStringLiteral("1"));
    auto prepare = [&folder] {
        QProcess p;
        p.start(QStringLiteral("/bin/sh"),
                {sourcePath(QStringLiteral("packaging/prepare-program-folder.sh")),
                 sourcePath(QStringLiteral("deploy")),
                 QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli"), folder.path()});
        EXPECT_TRUE(p.waitForFinished(60000));
        return CliRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                      QString::fromUtf8(p.readAllStandardError()).trimmed()};
    };
    const CliRun refused = prepare();
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("\"%1\"").arg(typo)))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("SERVER.TXT"))) << refused.err.toStdString();
    Database db;
    db.setDatabaseName(typo);
    db.setCredentials(RigServer::user(), RigServer::password());
    EXPECT_THROW(db.open(), KestrovaError);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));

    const QString made = RigServer::createDatabase(QStringLiteral("made"));
    RigServer::useIn(folder, made, QStringLiteral("1"));
    const CliRun found = prepare();
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_TRUE(found.out.endsWith(QStringLiteral("exists; nothing to do")))
        << found.out.toStdString();
}
