// The folder run around the two importers: what it lists and logs, which
// folders it refuses, files still being written, archive names, and the
// files that a stopped or failed run leaves behind, which the next run
// finishes without importing them twice.
#include "ImportFixture.h"
#include "platform/core/CommaText.h"

#include <QDir>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class FolderRunTest : public ImportFixture
{
protected:
    // Puts a regular file where the archive folder was, so that no copy can
    // be written (the tests may run as root, for whom permissions are no
    // obstacle); gives the folder back.
    void breakArchive()
    {
        ASSERT_TRUE(QDir(archive()).removeRecursively());
        folder.write(QStringLiteral("import/orders"), "not a folder");
    }
    void repairArchive()
    {
        QFile::remove(folder.file(QStringLiteral("import/orders")));
        QDir().mkpath(archive());
    }
    int journalRows() { return count(QStringLiteral("SELECT COUNT(*) FROM IMPORTED_FILES")); }
};

} // namespace

TEST_F(FolderRunTest, ListsEveryEntryAndLeavesSubFoldersAlone)
{
    drop(QStringLiteral("a.csv"), commaOrder(QStringLiteral("ALPHA")));
    QDir().mkpath(inbox() + QStringLiteral("sub folder"));
    drop(QStringLiteral("sub folder/inner.csv"), commaOrder(QStringLiteral("INNER")));
    const QStringList lines = logLines(run());
    ASSERT_TRUE(ran);
    const QStringList listed =
        readCommaList(lines.value(0).mid(QStringLiteral("Files to Import : ").size()));
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()),
              (QSet<QString>{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a.csv"),
                             QStringLiteral("sub folder")}));
    EXPECT_TRUE(lines.value(0).contains(QStringLiteral("\"sub folder\"")))
        << lines.value(0).toStdString();
    // two blank lines after the list, then one after every name
    EXPECT_EQ(lines.count(QStringLiteral(" ")), 2 + 4);
    EXPECT_TRUE(lines.contains(QStringLiteral("Patient imported : ANN ALPHA")));
    EXPECT_EQ(patientsNamed(QStringLiteral("INNER")), 0);
    EXPECT_TRUE(QFile::exists(inbox() + QStringLiteral("sub folder/inner.csv")));
    EXPECT_EQ(inboxNames(), QStringList());
}

TEST_F(FolderRunTest, EmptyAndMissingFolders)
{
    EXPECT_EQ(run(), QStringLiteral("Files to Import : .,..\r\n \r\n \r\n \r\n \r\n"));
    EXPECT_TRUE(ran);
    // a folder that cannot be read is not taken for an empty one
    const FolderRunOutcome missing =
        ImportFolder(*dm, folder.file(QStringLiteral("missing/*.*")), false);
    EXPECT_FALSE(missing.ran);
    EXPECT_EQ(logLines(missing.log),
              (QStringList{QStringLiteral("Files to Import : "),
                           QStringLiteral("ERROR The import folder %1 cannot be read: No such file "
                                          "or directory. Nothing is imported.")
                               .arg(folder.file(QStringLiteral("missing/")))}));
}

// The run removes what it reads: it refuses a folder that holds the
// program's own files, and an unnamed one (the working folder).
TEST_F(FolderRunTest, RefusesFoldersItMustNotEmpty)
{
    drop(QStringLiteral("a.csv"), commaOrder(QStringLiteral("ALPHA")));
    ASSERT_EQ(::symlink(QFile::encodeName(folder.path()).constData(),
                        QFile::encodeName(inbox() + QStringLiteral("program")).constData()),
              0);
    const QString programDir = folder.path();
    const struct
    {
        QString mask;
        QString reason;
    } cases[] = {
        {QStringLiteral("*.*"), QStringLiteral("No import folder is set (IMPORT.DIR is empty).")},
        {QStringLiteral("in/*.*"), QStringLiteral("The import folder \"in/\" is not a full path.")},
        {programDir + QStringLiteral("*.*"), programDir},
        {archive() + QStringLiteral("*.*"), archive()},
        {folder.file(QStringLiteral("import/*.*")), folder.file(QStringLiteral("import/"))},
        {QDir(programDir + QStringLiteral("..")).absolutePath() + QStringLiteral("/*.*"),
         QDir(programDir + QStringLiteral("..")).absolutePath() + QLatin1Char('/')},
        {QStringLiteral("/*.*"), QStringLiteral("/")},
        {inbox() + QStringLiteral("program/*.*"), inbox() + QStringLiteral("program/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.toStdString());
        const FolderRunOutcome outcome = ImportFolder(*dm, c.mask, false);
        EXPECT_FALSE(outcome.ran);
        const QStringList lines = logLines(outcome.log);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(c.reason)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Nothing is imported.")));
    }
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("DEPLOYMENT.INI"))));
    EXPECT_TRUE(QFile::exists(inbox() + QStringLiteral("a.csv")));
}

TEST_F(FolderRunTest, FileChangedDuringTheLastTwoSecondsWaitsForTheNextRun)
{
    drop(QStringLiteral("fresh.csv"), commaOrder(QStringLiteral("FRESH")), 0);
    EXPECT_TRUE(logLines(run()).contains(
        QStringLiteral("File changed during the last 2 seconds, left for the next run: ") +
        inbox() + QStringLiteral("fresh.csv")));
    EXPECT_EQ(inboxNames(), QStringList{QStringLiteral("fresh.csv")});
    EXPECT_EQ(patientsNamed(QStringLiteral("FRESH")), 0);

    age(QStringLiteral("fresh.csv"), 3);
    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Patient imported : ANN FRESH")));
    EXPECT_EQ(inboxNames(), QStringList());
}

TEST_F(FolderRunTest, ArchiveCopiesNeverReplaceEachOther)
{
    const QByteArray first = commaOrder(QStringLiteral("FIRST"));
    const QByteArray second = commaOrder(QStringLiteral("SECOND"));
    const QByteArray third = commaOrder(QStringLiteral("THIRD"));
    drop(QStringLiteral("ORDER.CSV"), first);
    EXPECT_FALSE(run().contains(QStringLiteral("Archived as")));
    drop(QStringLiteral("ORDER.CSV"), second);
    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Archived as ORDER_1.CSV")));
    drop(QStringLiteral("order.csv"), third); // names compare without regard to case
    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Archived as order_2.csv")));

    EXPECT_EQ(archiveNames(),
              (QStringList{QStringLiteral("ORDER.CSV"), QStringLiteral("ORDER_1.CSV"),
                           QStringLiteral("order_2.csv")}));
    EXPECT_EQ(folder.read(QStringLiteral("import/orders/ORDER.CSV")), first);
    EXPECT_EQ(folder.read(QStringLiteral("import/orders/ORDER_1.CSV")), second);
    EXPECT_EQ(folder.read(QStringLiteral("import/orders/order_2.csv")), third);
    for (const char* last : {"FIRST", "SECOND", "THIRD"})
        EXPECT_EQ(patientsNamed(QString::fromLatin1(last)), 1) << last;
}

// A copy that cannot be written keeps the file in the import folder; the
// patient it gave is stored once, and the next run only archives the file.
// The same holds for a file that gave no patient.
TEST_F(FolderRunTest, FileWhoseCopyFailedIsArchivedByTheNextRunWithoutAnotherImport)
{
    drop(QStringLiteral("good.csv"), commaOrder(QStringLiteral("KEPT")));
    drop(QStringLiteral("bad.csv"),
         CommaOrder{.last = QStringLiteral("REFUSED"), .sex = QStringLiteral("X")}.bytes());
    breakArchive();
    QStringList lines = logLines(run());
    EXPECT_TRUE(lines.contains(QStringLiteral("Patient imported : ANN KEPT")));
    const QStringList failures =
        lines.filter(QStringLiteral("ERROR Cannot write the archive copy"));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("The file stays in the import folder.")));
    EXPECT_EQ(inboxNames(), (QStringList{QStringLiteral("bad.csv"), QStringLiteral("good.csv")}));
    EXPECT_EQ(patientsNamed(QStringLiteral("KEPT")), 1);
    EXPECT_EQ(journalRows(), 2);

    repairArchive();
    lines = logLines(run());
    const int labId = count(QStringLiteral("SELECT LABID FROM PATFILE WHERE PLAST = 'KEPT'"));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Already imported as LabID %1; the file is archived now.").arg(labId)));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Already read without a patient; the file is archived now.")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Patient imported : ANN KEPT")));
    EXPECT_EQ(patientsNamed(QStringLiteral("KEPT")), 1);
    EXPECT_EQ(patientsNamed(QStringLiteral("REFUSED")), 0);
    EXPECT_EQ(inboxNames(), QStringList());
    EXPECT_EQ(archiveNames(), (QStringList{QStringLiteral("bad.csv"), QStringLiteral("good.csv")}));
    // the record outlives the files, so the same bytes are known again
    EXPECT_EQ(journalRows(), 2);
}

// A run stopped after the copy was stored and before the file was removed
// (the process killed): the next run finds the copy in place and neither
// imports the file again nor keeps a second copy.
TEST_F(FolderRunTest, RunStoppedBeforeTheRemovalIsFinishedByTheNextRun)
{
    const QByteArray order = commaOrder(QStringLiteral("ONCE"));
    drop(QStringLiteral("once.csv"), order);
    {
        FolderRun stopped(*dm);
        ASSERT_TRUE(stopped.Begin(inbox() + QStringLiteral("*.*"), false));
        while (stopped.Next()) {
        }
        // no Finish: the run ends as a killed one would, and the file is
        // back as if its removal had not happened
        drop(QStringLiteral("once.csv"), order);
    }
    EXPECT_EQ(journalRows(), 1);
    const QStringList lines = logLines(run());
    EXPECT_TRUE(lines.filter(QStringLiteral("Already imported as LabID")).size() == 1);
    EXPECT_EQ(patientsNamed(QStringLiteral("ONCE")), 1);
    EXPECT_EQ(archiveNames(), QStringList{QStringLiteral("once.csv")});
    EXPECT_EQ(inboxNames(), QStringList());
    EXPECT_EQ(journalRows(), 1);
}

// The file the run has claimed is rewritten after its patient was stored:
// it is not removed, and gets its own name back for the next run.
TEST_F(FolderRunTest, FileChangedWhileItWasImportedStaysForTheNextRun)
{
    drop(QStringLiteral("moving.csv"), commaOrder(QStringLiteral("BEFORE")));
    const QString log = run(false, [this](const QString& line) {
        if (line != QStringLiteral("Patient imported : ANN BEFORE"))
            return;
        const QStringList claims = inboxNames().filter(QStringLiteral("moving.csv"));
        ASSERT_EQ(claims.size(), 1);
        drop(claims[0], commaOrder(QStringLiteral("AFTERWARDS")), 30);
    });
    EXPECT_TRUE(logLines(log).contains(
        QStringLiteral("The file changed while it was imported; it stays in the import folder: ") +
        inbox() + QStringLiteral("moving.csv")));
    EXPECT_EQ(inboxNames(), QStringList{QStringLiteral("moving.csv")});

    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Patient imported : ANN AFTERWARDS")));
    EXPECT_EQ(patientsNamed(QStringLiteral("BEFORE")), 1);
    EXPECT_EQ(patientsNamed(QStringLiteral("AFTERWARDS")), 1);
    EXPECT_EQ(archiveNames(),
              (QStringList{QStringLiteral("moving.csv"), QStringLiteral("moving_1.csv")}));
}

// An error with one file (here a number beyond the range of the integer
// rule, which fails outside the library's trapping) is logged, the file
// stays, and the run goes on with the next file.
TEST_F(FolderRunTest, ErrorWithOneFileLeavesItAndTheRunGoesOn)
{
    drop(QStringLiteral("a-overflow.csv"),
         CommaOrder{.last = QStringLiteral("HUGE"), .age = QStringLiteral("99999999999")}.bytes());
    drop(QStringLiteral("b-fine.csv"), commaOrder(QStringLiteral("FINE")));
    const QStringList lines = logLines(run());
    EXPECT_EQ(lines.filter(QStringLiteral("ERROR Validation rule VALID.AGE")).size(), 1)
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Patient imported : ANN FINE")));
    EXPECT_EQ(inboxNames(), QStringList{QStringLiteral("a-overflow.csv")});
    EXPECT_EQ(patientsNamed(QStringLiteral("HUGE")), 0);
    EXPECT_EQ(journalRows(), 1); // the file that was imported
}

TEST_F(FolderRunTest, OneRunAtATime)
{
    drop(QStringLiteral("a.csv"), commaOrder(QStringLiteral("WAITING")));
    const int fd =
        ::open(QFile::encodeName(folder.file(QStringLiteral("import/run.lock"))).constData(),
               O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(run(), QStringLiteral("Another import run is in progress. Nothing is imported.\r\n"));
    EXPECT_FALSE(ran);
    ::close(fd);
    EXPECT_TRUE(run().contains(QStringLiteral("Patient imported : ANN WAITING")));
}
