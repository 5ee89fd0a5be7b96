// Secrets through kestrova-cli: set only from the terminal or standard
// input, never in clear in the database file or the process list, and no
// core dump of the tool to hold them.
#include "ProgramFolderTest.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/LoginCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/resource.h>

namespace {

const QString kLoginPassword = QStringLiteral("Zebra-Quill-4471");
const QString kProxyPassword = QStringLiteral("Owl*Lantern 9052");

class CliSecrets : public ProgramFolderTest
{
protected:
    static QString tool() { return QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli"); }

    // Calls closeDatabase() before every start, as databaseBytes() does before it reads the file.
    // The ASSERT_TRUE below only returns from this helper, so a caller whose tool failed to start
    // carries on with a process that is not running.
    void startTool(QProcess& p, const QStringList& arguments)
    {
        closeDatabase();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_HOME"), folder.path());
        p.setProcessEnvironment(env);
        p.start(tool(), arguments);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    // Runs the tool with the text as its standard input; exit code and
    // standard error.
    std::pair<int, QString> run(const QStringList& arguments, const QByteArray& input = {})
    {
        // Whole input is written and the write channel closed at once, so the tool sees end of
        // input right after it; an empty input gives end of input with no value, which the "no
        // value was given" cases need.
        QProcess p;
        startTool(p, arguments);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }

    QByteArray databaseBytes()
    {
        // Reads the whole database file as raw bytes, so the secret is searched for in every
        // stored form, not only through the config reader.
        closeDatabase();
        QFile f(folder.file(QStringLiteral("WEBDAV_NEW.FDB")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The command lines of every process of the machine.
    static QString processList()
    {
        QProcess ps;
        // "-eo args" prints the full command line of every process on the machine, so a secret
        // passed in any argument list would show up here.
        ps.start(QStringLiteral("ps"), {QStringLiteral("-eo"), QStringLiteral("args")});
        ps.waitForFinished(10000);
        return QString::fromUtf8(ps.readAllStandardOutput());
    }
};

} // namespace

TEST_F(CliSecrets, SetSecretStoresNoClearTextAnywhere)
{
    const auto [loginRc, loginErr] = run({QStringLiteral("config"), QStringLiteral("set-secret"),
                                          QStringLiteral("USER.REMOTE_PASS")},
                                         kLoginPassword.toUtf8() + "\n");
    ASSERT_EQ(loginRc, 0) << loginErr.toStdString();

    // while the tool waits for the proxy password it is in no command line
    QProcess waiting;
    // This run is started without input, so the tool is still waiting for the proxy password while
    // the process list is taken.
    startTool(waiting, {QStringLiteral("config"), QStringLiteral("set-secret"),
                        QStringLiteral("PROXY.PASS")});
    // The password goes in without a line end, and the 300 ms pause lets the tool read it while it
    // is still unfinished, so the check below sees the tool holding the secret.
    waiting.write(kProxyPassword.toUtf8());
    QThread::msleep(300);
    EXPECT_FALSE(processList().contains(kProxyPassword));
    // A "\r\n" line end is what finishes this secret, unlike the "\n" used for the login password.
    waiting.write("\r\n");
    waiting.closeWriteChannel();
    ASSERT_TRUE(waiting.waitForFinished(60000));
    ASSERT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();

    const QByteArray bytes = databaseBytes();
    for (const QString& secret : {kLoginPassword, kProxyPassword}) {
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << secret.toStdString();
        // The upper-cased form is searched too, so a secret stored in upper case would still be
        // found.
        EXPECT_FALSE(bytes.contains(secret.toUpper().toUtf8())) << secret.toStdString();
    }
    ConfigStore config(database());
    const QString stored = config.GetConfig(Config::UserRemotePass);
    // The login password must be kept as a hash that LoginMatches still accepts, while the proxy
    // password must be absent from the database altogether.
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(LoginMatches(QStringLiteral("x"), kLoginPassword, QStringLiteral("X"), stored));
    EXPECT_EQ(config.GetConfig(Config::ProxyPass), QString());

    // the proxy password lies in the deployment file, for its owner alone
    const QString deployment = folder.file(QStringLiteral("DEPLOYMENT.INI"));
    QFile file(deployment);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The proxy password is expected in a [Proxy] section with "\r\n" line ends.
    const QByteArray proxySection = "[Proxy]\r\nPassword=" + kProxyPassword.toUtf8() + "\r\n";
    EXPECT_TRUE(file.readAll().contains(proxySection));
    // Masking out every group and other read or write bit must leave nothing, so only the file's
    // owner can read or change it.
    EXPECT_EQ(QFile::permissions(deployment) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(CliSecrets, SecretsAreRefusedOnTheCommandLine)
{
    // A known stored value, checked again at the end, shows that none of the refused commands
    // overwrote the secret.
    setConfig(QStringLiteral("USER.REMOTE_PASS"), QStringLiteral("PBKDF2-SHA256$1$00$00"));
    // Each case gives the arguments, the standard input and a piece of text that standard error
    // must contain; every case must end with exit code 1.
    const struct
    {
        QStringList arguments;
        QByteArray input;
        const char* says;
    } cases[] = {
        {{QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("USER.REMOTE_PASS"),
          kLoginPassword},
         {},
         "USER.REMOTE_PASS is a secret: set it with \"config set-secret USER.REMOTE_PASS\""},
        {{QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("PROXY.PASS"),
          kProxyPassword},
         {},
         "PROXY.PASS is a secret"},
        {{QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("USER.REMOTE_PASS")},
         {},
         "USER.REMOTE_PASS is a secret"},
        {{QStringLiteral("config"), QStringLiteral("set-secret"), QStringLiteral("USER.NAME")},
         "RIVERSIDE\n",
         "USER.NAME is not a secret: set it with \"config set\""},
        {{QStringLiteral("config"), QStringLiteral("set-secret"), QStringLiteral("PROXY.PASS")},
         {},
         "no value was given for PROXY.PASS; nothing was changed"},
        {{QStringLiteral("config"), QStringLiteral("set-secret"), QStringLiteral("PROXY.PASS")},
         "\n",
         "no value was given for PROXY.PASS; nothing was changed"},
    };
    for (const auto& c : cases) {
        const auto [rc, err] = run(c.arguments, c.input);
        EXPECT_EQ(rc, 1) << c.says;
        EXPECT_TRUE(err.contains(QLatin1String(c.says))) << err.toStdString();
    }
    ConfigStore config(database());
    EXPECT_EQ(config.GetConfig(Config::UserRemotePass), QStringLiteral("PBKDF2-SHA256$1$00$00"));
    EXPECT_EQ(config.GetConfig(Config::UserName), QString());
    QFile deployment(folder.file(QStringLiteral("DEPLOYMENT.INI")));
    ASSERT_TRUE(deployment.open(QIODevice::ReadOnly));
    // No [Proxy] section may appear, since every proxy command above was refused.
    EXPECT_FALSE(deployment.readAll().contains("[Proxy]"));
}

// The tool killed by a crash while the password is typed into it: the
// system's core pattern here writes a file "core" into its working folder
// whenever the core limit allows one, and the limit is lifted for the tool.
TEST_F(CliSecrets, ACrashLeavesNoCoreWithThePassword)
{
    QTemporaryDir workDir;
    QProcess p;
    p.setWorkingDirectory(workDir.path());
    // The modifier runs in the child before the tool starts, lifting the core limit, so any
    // absence of a core file comes from the tool itself.
    p.setChildProcessModifier([] {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_CORE, &unlimited);
    });
    startTool(p, {QStringLiteral("config"), QStringLiteral("set-secret"),
                  QStringLiteral("USER.REMOTE_PASS")});
    // The unfinished password sits in the tool's memory when SIGSEGV arrives below.
    p.write(kLoginPassword.toUtf8()); // typed, not yet ended
    QThread::msleep(500);
    ::kill(pid_t(p.processId()), SIGSEGV);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    // A short wait gives the system time to write a core file before the folder is listed.
    QThread::msleep(200);
    // Any file that did appear is searched for the password, and the check after the loop then
    // requires that no file was written at all.
    for (const QString& name : QDir(workDir.path()).entryList(QDir::Files)) {
        QFile core(workDir.filePath(name));
        ASSERT_TRUE(core.open(QIODevice::ReadOnly));
        EXPECT_FALSE(core.readAll().contains(kLoginPassword.toUtf8()))
            << name.toStdString() << " holds the password";
    }
    EXPECT_EQ(QDir(workDir.path()).entryList(QDir::Files), QStringList());
}
