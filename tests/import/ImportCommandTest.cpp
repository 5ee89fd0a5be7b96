// kestrova-cli import: one folder run from the command line, its log on
// standard output as it is written.
#include "ImportFixture.h"

#include <QProcess>

namespace {

class ImportCommand : public ImportFixture
{
protected:
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs the kestrova-cli import tool as a child process with the given arguments. It first
    // resets the data manager and closes this process's database so the tool can open the database
    // itself. KESTROVA_HOME points at the test folder and XDG_RUNTIME_DIR at an owner-only folder
    // inside it. It waits up to 120 seconds and returns the exit code with both streams decoded as
    // UTF-8.
    Result cli(const QStringList& arguments)
    {
        dm.reset(); // the tool opens the program folder's database itself
        closeDatabase();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_HOME"), folder.path());
        const QString runtime = folder.file(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // Owner read, write and execute only (0700).
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli"),
                QStringList{QStringLiteral("import")} + arguments);
        // On a timeout only this expectation fails; the result is still built from whatever
        // QProcess reports.
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QByteArray order(const QString& last)
    {
        // A single comma order line with the last name as the second field and CBC as the only
        // procedure. It has no trailing newline.
        return QStringLiteral("ANN,%1,06/20/1980,44,Y,F,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE,CBC")
            .arg(last)
            .toUtf8();
    }
};

} // namespace

TEST_F(ImportCommand, RunsTheConfiguredOrTheGivenFolder)
{
    drop(QStringLiteral("a.csv"), order(QStringLiteral("CONFIGURED")));
    // With no argument the tool reads the configured import folder.
    Result r = cli({});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The listing includes . and .., and four lines holding one space come before the first file
    // is read.
    EXPECT_TRUE(r.out.startsWith(
        QStringLiteral("Files to Import : .,..,a.csv\n \n \n \n \nReading File :") + inbox() +
        QStringLiteral("a.csv\nPatient imported : ANN CONFIGURED\n")))
        << r.out.toStdString();
    EXPECT_EQ(r.err, QString());

    const QString other = folder.file(QStringLiteral("other/"));
    QDir().mkpath(other);
    QFile f(other + QStringLiteral("b.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(order(QStringLiteral("GIVEN")));
    f.close();
    changedAgo(f.fileName(), 60);
    // Naming a folder makes the tool read that folder instead of the configured one.
    r = cli({folder.file(QStringLiteral("other"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Patient imported : ANN GIVEN\n")));
    // An imported file is taken out of the given folder as well.
    EXPECT_FALSE(QFile::exists(other + QStringLiteral("b.csv")));

    // cli reset the data manager, so a context is started again before querying patients here.
    startContext();
    EXPECT_EQ(patientsNamed(QStringLiteral("CONFIGURED")), 1);
    EXPECT_EQ(patientsNamed(QStringLiteral("GIVEN")), 1);
}

TEST_F(ImportCommand, RefusedFolderEndsWithAnError)
{
    // The program folder itself is refused. Its database file must still exist afterwards.
    const Result r = cli({folder.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.endsWith(QStringLiteral(" Nothing is imported.\n"))) << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
    // Two folder arguments are rejected with the usage line on standard error alone.
    EXPECT_EQ(cli({QStringLiteral("a"), QStringLiteral("b")}).err,
              QStringLiteral("kestrova-cli import: usage: import [--auto-print] [FOLDER]\n"));
}

// A rule that cannot be evaluated stops the run: the tool ends with 1 and
// the file stays.
TEST_F(ImportCommand, BrokenRuleEndsWithAnError)
{
    dm->IniWrite(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION2"),
                 QStringLiteral("VALID.PHYSICIAN"), QStringLiteral("len(x <20 | x |"));
    drop(QStringLiteral("a.csv"), order(QStringLiteral("STOPPED")));
    const Result r = cli({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.contains(QStringLiteral("ERROR Validation rule VALID.PHYSICIAN")))
        << r.out.toStdString();
    EXPECT_TRUE(QFile::exists(inbox() + QStringLiteral("a.csv")));
}

// A run that leaves order files in the import folder (still being written,
// empty) ends with 1 and says how many stay; a folder there is no file left
// behind, and a run that takes every file ends with 0.
TEST_F(ImportCommand, FilesLeftInTheFolderEndWithAnError)
{
    drop(QStringLiteral("a.csv"), order(QStringLiteral("TAKEN")));
    drop(QStringLiteral("empty.csv"), QByteArray());
    // An age of 0 leaves new.csv looking freshly written, so this run leaves it.
    drop(QStringLiteral("new.csv"), order(QStringLiteral("WRITING")), 0);
    // The sub-folder is not counted: only empty.csv and new.csv make up the two files that stay.
    QDir().mkpath(inbox() + QStringLiteral("sub"));
    Result r = cli({});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Patient imported : ANN TAKEN\n")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("2 file(s) stay in the import folder (see above "
                                              "why); the next run reads them again.")))
        << r.out.toStdString();
    // Standard error gets a shorter form of the same count.
    EXPECT_EQ(r.err, QStringLiteral(
                         "2 file(s) stay in the import folder; the next run reads them again\n"));

    // With the empty file gone and new.csv aged 60 seconds, nothing is left behind and the exit
    // code turns 0.
    QFile::remove(inbox() + QStringLiteral("empty.csv"));
    age(QStringLiteral("new.csv"), 60);
    r = cli({});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Patient imported : ANN WRITING\n")));
}
