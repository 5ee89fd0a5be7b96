// The real program binary on a test folder, as a user runs it: the typist
// plugin logs in, makes a new patient and types a name; the test then ends
// the program from outside and looks at what it stored.
#include "ProgramFolderTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

namespace {
// The line the typist plugin adds to the report after it has clicked new patient and typed both
// names; a test must see it before it signals the program, or nothing typed could have been
// stored.
const QString kTyped = QStringLiteral("typed");
} // namespace

// Runs the built program as a child process on the fixture's folder. The fixture's own database
// connection is closed before each start, and the tests read the stored rows back through
// database() only after the program has ended.
class ProgramRun : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // A deployment with a filled workstation number, so that the ordinary tests see no start
        // notice; the workstation tests overwrite this file with an empty Number.
        writeDeployment(QStringLiteral("[WebService]\nUser=WebDAV\nPassword=not-used\n"
                                       "[Workstation]\nNumber=4\n"));
    }

    void TearDown() override
    {
        // A program still running after a failed assertion is killed here, so that it does not
        // outlive the test and keep the folder's database open; the wait for its end is bounded at
        // 10 s.
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    void startProgram(bool leaveDialogs = false, const QStringList& extraEnvironment = {})
    {
        closeDatabase(); // the program has the file to itself
        // The child inherits the system environment. KESTROVA_HOME points it at the test folder,
        // and the offscreen platform lets it run without a display. The typist is loaded as a Qt
        // generic plugin from the test plugin path, and the report path and leave-dialogs flag
        // reach it through its two variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_HOME"), folder.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KESTROVA_TYPIST_PLUGINS));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kestrovatypist"));
        env.insert(QStringLiteral("KESTROVA_TYPIST_REPORT"), reportFile());
        if (leaveDialogs)
            env.insert(QStringLiteral("KESTROVA_TYPIST_LEAVE_DIALOGS"), QStringLiteral("1"));
        // Each extra setting is split at its first '=': section(…, 1) keeps everything after it,
        // so "A=b=c" sets A to "b=c".
        for (const QString& setting : extraEnvironment)
            env.insert(setting.section(QLatin1Char('='), 0, 0),
                       setting.section(QLatin1Char('='), 1));
        program.setProcessEnvironment(env);
        // Forwarded channels send the program's output straight to the test's own output, so no
        // pipe needs reading while the test polls.
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova"), {});
        ASSERT_TRUE(program.waitForStarted(20000)) << program.errorString().toStdString();
    }

    QString reportFile() const { return folder.file(QStringLiteral("typist-report.txt")); }

    // Empty until the typist has written its first line, because a missing file gives an empty
    // list. Blank lines are dropped.
    QStringList report() const
    {
        QFile f(reportFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Waits until the report holds the line or the program ended.
    bool waitFor(const QString& line, int ms = 90000)
    {
        QElapsedTimer t;
        t.start();
        // waitForFinished(100) works as a 100 ms sleep that also returns early when the program
        // ends. A program that has ended returns false at once instead of using up the whole 90 s.
        // contains() matches whole report lines only.
        while (t.elapsed() < ms) {
            if (report().contains(line))
                return true;
            if (program.state() == QProcess::NotRunning)
                return false;
            program.waitForFinished(100);
        }
        return false;
    }

    // Unlike waitFor, this counts lines that hold the text anywhere, so a notice line with more
    // words after its title still counts.
    int notesContaining(const QString& text) const
    {
        int n = 0;
        for (const QString& line : report())
            n += line.contains(text) ? 1 : 0;
        return n;
    }

    QProcess program;
};

TEST_F(ProgramRun, EachTerminationSignalStoresTheTypingAndEndsWithZero)
{
    // All three signals run in one test. Each round deletes the report and installs a fresh
    // database, so the single PATFILE row checked below can only come from that round's typing.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QFile::remove(reportFile());
        closeDatabase();
        folder.installDatabase();
        startProgram();
        ASSERT_TRUE(waitFor(kTyped)) << report().join(QLatin1Char('\n')).toStdString();
        ::kill(pid_t(program.processId()), signalNumber);
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // The typist types "doe" and "jane" in lowercase; the stored row holds them in capitals.
        const ResultRows rows =
            database().select(QStringLiteral("SELECT PLAST, PNAME FROM PATFILE"));
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE"));
        EXPECT_EQ(rows.value(0, QStringLiteral("PNAME")).toString(), QStringLiteral("JANE"));
    }
}

TEST_F(ProgramRun, WithoutADatabaseItSaysWhatIsMissingAndEnds)
{
    // The fixture's connection is closed first, so that the database file can be deleted.
    closeDatabase();
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
    startProgram();
    ASSERT_TRUE(program.waitForFinished(60000)) << report().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QStringList shown = report();
    // Exactly one line: the notice is the only dialog, and no login window follows it.
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("NoticeDialog: No database | There is no "
                                                   "database in ")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("WEBDAV_NEW.FDB is missing")));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("\"kestrova-cli init\"")));
    // The program does not create the missing database on its own.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
}

// The launcher could not make the database: the window says what failed, in
// the preparation's own words (the engine's message), and what to do, not
// that there is no database to make.
TEST_F(ProgramRun, AFailedPreparationIsShownWithItsReasonAndTheRemedy)
{
    // The launcher's message reaches the program through KESTROVA_PREPARATION_FAILED, passed as an
    // extra setting. The window must repeat it word for word.
    const QString failure =
        QStringLiteral("kestrova-cli init: Cannot create the database \"x.building-1\": operating "
                       "system directive access failed Permission denied /tmp/firebird/");
    closeDatabase();
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
    startProgram(false, {QStringLiteral("KESTROVA_PREPARATION_FAILED=") + failure});
    ASSERT_TRUE(program.waitForFinished(60000)) << report().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    const QString shown = report().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.startsWith(QStringLiteral(
        "NoticeDialog: The program folder could not be prepared | Preparing the program folder ")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(failure)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("What to do: "))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("No database"))) << shown.toStdString();
    // One notice only: the preparation failure replaces the no-database notice instead of adding
    // to it.
    EXPECT_EQ(report().filter(QStringLiteral("NoticeDialog")).size(), 1) << shown.toStdString();
}

TEST_F(ProgramRun, AMissingWorkstationNumberIsToldOnceAtStart)
{
    // The key is present but its value is empty.
    writeDeployment(QStringLiteral("[WebService]\nUser=WebDAV\nPassword=not-used\n"
                                   "[Workstation]\nNumber=\n"));
    startProgram();
    ASSERT_TRUE(waitFor(kTyped)) << report().join(QLatin1Char('\n')).toStdString();
    // a while more: no second notice comes
    program.waitForFinished(2000);
    EXPECT_EQ(notesContaining(QStringLiteral("Workstation number missing")), 1)
        << report().join(QLatin1Char('\n')).toStdString();
    // The login window is noted before "typed", so the notice came and went without blocking the
    // login.
    EXPECT_LT(report().indexOf(QStringLiteral("login window")),
              report().indexOf(kTyped)); // the notice did not keep the login away
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
}

TEST_F(ProgramRun, ASignalWhileTheStartNoticeIsOpenEndsTheProgram)
{
    writeDeployment(QStringLiteral("[WebService]\nUser=WebDAV\nPassword=not-used\n"
                                   "[Workstation]\nNumber=\n"));
    // With leaveDialogs set, the typist leaves the workstation notice open, so the SIGTERM arrives
    // while that dialog is still on screen.
    startProgram(true);
    QElapsedTimer t;
    t.start();
    // Polls every 100 ms for up to 90 s, stopping early if the program ends.
    while (notesContaining(QStringLiteral("Workstation number missing")) == 0 &&
           program.state() != QProcess::NotRunning && t.elapsed() < 90000)
        program.waitForFinished(100);
    ASSERT_EQ(notesContaining(QStringLiteral("Workstation number missing")), 1)
        << report().join(QLatin1Char('\n')).toStdString();
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000)) << "the notice kept the program alive";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The notice was never closed, so the login window never opened.
    EXPECT_FALSE(report().contains(QStringLiteral("login window")));
}

// SERVER.TXT names a database the program cannot open (here: no server
// listens on the address): the window says so once, with the database's
// name, and the program ends; no window that needs the database follows.
TEST_F(ProgramRun, ADatabaseThatCannotBeOpenedIsToldOnceAndTheProgramEnds)
{
    // Written to SERVER.TXT as a "SERVER=" line ending in CRLF.
    const QString spec = QStringLiteral("127.0.0.1/1:/srv/kestrova/clinic.fdb");
    folder.write(QStringLiteral("SERVER.TXT"), "SERVER=" + spec.toUtf8() + "\r\n");
    startProgram();
    ASSERT_TRUE(program.waitForFinished(60000)) << report().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(program.exitCode(), 1);
    const QString shown = report().join(QLatin1Char('\n'));
    // One message box only: the open failure is reported once.
    EXPECT_EQ(report().filter(QStringLiteral("QMessageBox: ")).size(), 1) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Cannot open the database \"%1\"").arg(spec)))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ends now"))) << shown.toStdString();
    // No second error from a window that needs the open database.
    EXPECT_FALSE(shown.contains(QStringLiteral("The database is not open.")));
    EXPECT_FALSE(shown.contains(QStringLiteral("login window")));
}
