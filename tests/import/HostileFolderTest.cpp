// The folder run on folders as sites really have them: files that are
// still being written, dated in the future, dropped twice, links and pipes,
// names that are not UTF-8, files far too large, broken rules, and a folder
// that is missing for one run. Each file is either imported once, with a
// byte-equal archive copy, or left where it is with a line saying why.
#include "ImportFixture.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "import/FileClaim.h"
#include "import/ImportLogFile.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class HostileFolder : public ImportFixture
{
protected:
    QByteArray rawInbox() const { return QFile::encodeName(inbox()); }
    int modeOf(const QString& path)
    {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                       : -1;
    }
};

// One entry of the folder, what the run logs of it, and where it ends.
struct EntryCase
{
    const char* what;
    QString name;               // as the log shows it
    std::function<void()> make; // puts it into the folder
    QString line;               // a line the run logs (%1: the folder)
    bool stays;                 // left in the import folder
    QString last;               // PLAST of its patient, when one is stored
    QVariantMap row;            // its PATFILE values
};

} // namespace

TEST_F(HostileFolder, EachEntryIsImportedOnceOrLeftWithItsReason)
{
    // a secret outside the folder, as DEPLOYMENT.INI is
    const QString secret = folder.file(QStringLiteral("secret.ini"));
    folder.write(QStringLiteral("secret.ini"), "[Database]\nPassword=hidden\n");
    ::chmod(QFile::encodeName(secret).constData(), 0600);
    dm->config().AddConfig(Config::ImportMaxFileSize, QStringLiteral("4096"));
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\r\n\x00\x01", 24);

    const QList<EntryCase> cases{
        {"a link to a file outside the folder",
         QStringLiteral("link.csv"),
         [&] {
             ::symlink(QFile::encodeName(secret).constData(),
                       QFile::encodeName(inbox() + QStringLiteral("link.csv")).constData());
         },
         QStringLiteral("Not an order file (a symbolic link), left in the import folder: "
                        "%1link.csv"),
         true,
         {},
         {}},
        {"a named pipe",
         QStringLiteral("pipe.csv"),
         [this] {
             ::mkfifo(QFile::encodeName(inbox() + QStringLiteral("pipe.csv")).constData(), 0600);
         },
         QStringLiteral("Not an order file (a named pipe (FIFO)), left in the import folder: "
                        "%1pipe.csv"),
         true,
         {},
         {}},
        {"a folder",
         QStringLiteral("sub"),
         [this] { QDir().mkpath(inbox() + QStringLiteral("sub")); },
         QStringLiteral("Not an order file (a folder), left in the import folder: %1sub"),
         true,
         {},
         {}},
        {"an empty file",
         QStringLiteral("empty.csv"),
         [this] { drop(QStringLiteral("empty.csv"), QByteArray()); },
         QStringLiteral("Empty file, left in the import folder: %1empty.csv"),
         true,
         {},
         {}},
        {"a file over the size limit",
         QStringLiteral("huge.csv"),
         [this] {
             drop(QStringLiteral("huge.csv"),
                  commaOrder(QStringLiteral("HUGE")) + QByteArray(5000, ' '));
         },
         QStringLiteral("File of 5068 bytes, larger than the limit of 4096 bytes "
                        "(IMPORT.MAXFILESIZE); not read, left in the import folder: %1huge.csv"),
         true,
         {},
         {}},
        {"a picture",
         QStringLiteral("scan.png"),
         [&] { drop(QStringLiteral("scan.png"), png); },
         QStringLiteral("Invalid File Format"),
         false,
         {},
         {}},
        {"a name that is not UTF-8",
         QStringLiteral("caf\\xe9.csv"),
         [this] {
             const QByteArray path = QByteArray(rawInbox() + QByteArray("caf\xe9.csv"));
             const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
             const QByteArray bytes = commaOrder(QStringLiteral("LATINNAME"));
             EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
             ::close(fd);
             const timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
             ::utimensat(AT_FDCWD, path.constData(), old, 0);
         },
         QStringLiteral("Patient imported : ANN LATINNAME"),
         false,
         QStringLiteral("LATINNAME"),
         {}},
        {"a file dated an hour ahead",
         QStringLiteral("ahead.csv"),
         [this] { drop(QStringLiteral("ahead.csv"), commaOrder(QStringLiteral("AHEAD")), -3600); },
         QStringLiteral("Patient imported : ANN AHEAD"),
         false,
         QStringLiteral("AHEAD"),
         {}},
        {"a birth date with a time",
         QStringLiteral("timed.csv"),
         [this] {
             drop(QStringLiteral("timed.csv"),
                  CommaOrder{.last = QStringLiteral("TIMED"),
                             .birth = QStringLiteral("\"06/20/1980 10:30\""),
                             .age = QStringLiteral("0")}
                      .bytes());
         },
         QStringLiteral("Patient imported : ANN TIMED"),
         false,
         QStringLiteral("TIMED"),
         {{QStringLiteral("BDATE"), QDate(1980, 6, 20)}}},
        {"a birth date that is no date, and age 0",
         QStringLiteral("nodate.csv"),
         [this] {
             drop(QStringLiteral("nodate.csv"), CommaOrder{.last = QStringLiteral("NODATE"),
                                                           .birth = QStringLiteral("06/20/1980T10"),
                                                           .age = QStringLiteral("0")}
                                                    .bytes());
         },
         QStringLiteral("ERROR Patient data error. Patient will not be imported"),
         false,
         {},
         {}},
        {"an external id the rule cuts",
         QStringLiteral("longid.csv"),
         [this] {
             drop(QStringLiteral("longid.csv"),
                  CommaOrder{.last = QStringLiteral("LONGID"),
                             .exlabid = QStringLiteral("ACCOUNT-0123456789-XYZ")}
                      .bytes());
         },
         QStringLiteral("VALID.EXLABID shortened the value to 20 characters: "
                        "ACCOUNT-0123456789-XYZ"),
         false,
         QStringLiteral("LONGID"),
         {{QStringLiteral("EXLABID"), QStringLiteral("ACCOUNT-0123456789-X")}}},
    };
    for (const EntryCase& c : cases)
        c.make();
    const QString log = run();
    ASSERT_TRUE(ran);
    const QStringList lines = logLines(log);
    EXPECT_TRUE(lines.filter(QStringLiteral("changed during the last 2 seconds")).isEmpty())
        << log.toStdString();
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(lines[0].contains(c.name)) << "listed";
        EXPECT_TRUE(
            lines.contains(c.line.contains(QStringLiteral("%1")) ? c.line.arg(inbox()) : c.line))
            << log.toStdString();
        const QByteArray raw = c.name == QStringLiteral("caf\\xe9.csv") ? QByteArray("caf\xe9.csv")
                                                                        : QFile::encodeName(c.name);
        struct stat info;
        EXPECT_EQ(::lstat(QByteArray(rawInbox() + raw).constData(), &info) == 0, c.stays);
        if (!c.stays) {
            EXPECT_TRUE(QFile::exists(archive() + c.name));
            EXPECT_EQ(modeOf(archive() + c.name), 0600);
        } else {
            EXPECT_FALSE(QFile::exists(archive() + c.name));
        }
        if (c.last.isEmpty())
            continue;
        EXPECT_EQ(patientsNamed(c.last), 1);
        const ResultRows r =
            dm->ibdb.select(QStringLiteral("SELECT * FROM PATFILE WHERE PLAST = ?"), {c.last});
        for (auto it = c.row.begin(); it != c.row.end(); ++it)
            EXPECT_EQ(r.value(0, it.key()).toString(), it.value().toString())
                << it.key().toStdString();
    }
    EXPECT_EQ(folder.read(QStringLiteral("import/orders/scan.png")), png);
    // nothing of the link's target was read
    for (const QString& name : archiveNames())
        EXPECT_FALSE(folder.read(QStringLiteral("import/orders/") + name).contains("hidden"));
    EXPECT_EQ(patientsNamed(QStringLiteral("HUGE")), 0);
    EXPECT_EQ(patientsNamed(QStringLiteral("NODATE")), 0);

    // the run's lines are kept in the day's file, readable by the program alone
    const QString day =
        folder.file(QStringLiteral("import/") + ImportLogFileName(dm->clock().today()));
    const QByteArray kept =
        folder.read(QStringLiteral("import/") + ImportLogFileName(dm->clock().today()));
    EXPECT_TRUE(kept.contains("Patient imported : ANN AHEAD"));
    EXPECT_TRUE(kept.contains("Empty file, left in the import folder"));
    EXPECT_EQ(modeOf(day), 0600);
}

// A file someone still holds open for writing is not read; once it is
// closed the next run imports it whole.
TEST_F(HostileFolder, FileOpenForWritingWaitsUntilItIsClosed)
{
    QByteArray first = commaOrder(QStringLiteral("WRITER"));
    first.chop(3); // the writer pauses in the middle of its procedure list
    drop(QStringLiteral("slow.csv"), first);
    const int writer = ::open(QFile::encodeName(inbox() + QStringLiteral("slow.csv")).constData(),
                              O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);
    age(QStringLiteral("slow.csv"), 60);
    EXPECT_TRUE(logLines(run()).contains(
        QStringLiteral("File still open for writing, left for the next run: ") + inbox() +
        QStringLiteral("slow.csv")));
    EXPECT_EQ(inboxNames(), QStringList{QStringLiteral("slow.csv")});
    EXPECT_EQ(patientsNamed(QStringLiteral("WRITER")), 0);

    ASSERT_EQ(::write(writer, "CBC,GLU", 7), 7);
    ::close(writer);
    age(QStringLiteral("slow.csv"), 60);
    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Patient imported : ANN WRITER")));
    const int labId = count(QStringLiteral("SELECT LABID FROM PATFILE WHERE PLAST = 'WRITER'"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PATFILEDAILY WHERE PAT_IDX = ?"), {labId}),
              2);
    EXPECT_EQ(inboxNames(), QStringList());
}

// The same bytes dropped again (a retransmission, under any name) are
// archived with a line naming the first import, also after a run over a
// folder that was missing for a while.
TEST_F(HostileFolder, SameBytesAreNotImportedTwice)
{
    const QByteArray order = commaOrder(QStringLiteral("TWICE"));
    drop(QStringLiteral("first.csv"), order);
    run();
    ASSERT_EQ(patientsNamed(QStringLiteral("TWICE")), 1);
    const int labId = count(QStringLiteral("SELECT LABID FROM PATFILE WHERE PLAST = 'TWICE'"));

    ASSERT_TRUE(QDir().rename(inbox(), folder.file(QStringLiteral("away"))));
    EXPECT_FALSE(run().isEmpty());
    EXPECT_FALSE(ran);
    ASSERT_TRUE(QDir().rename(folder.file(QStringLiteral("away")), inbox()));

    for (const QString& name : {QStringLiteral("first.csv"), QStringLiteral("resent.csv")}) {
        SCOPED_TRACE(name.toStdString());
        drop(name, order);
        const QStringList lines = logLines(run());
        EXPECT_EQ(lines
                      .filter(QStringLiteral("Already imported as LabID %1 from the same bytes "
                                             "(%2first.csv, read on ")
                                  .arg(labId)
                                  .arg(inbox()))
                      .size(),
                  1)
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(patientsNamed(QStringLiteral("TWICE")), 1);
        EXPECT_EQ(inboxNames(), QStringList());
    }
    EXPECT_EQ(archiveNames(), (QStringList{QStringLiteral("first.csv")}))
        << "the same bytes are kept once";

    // a file that gave no patient may be dropped again after its rule was
    // mended: it is read anew
    const QByteArray refused =
        CommaOrder{.last = QStringLiteral("MENDED"), .birth = QString(), .age = QStringLiteral("0")}
            .bytes();
    drop(QStringLiteral("refused.csv"), refused);
    run();
    EXPECT_EQ(patientsNamed(QStringLiteral("MENDED")), 0);
    dm->IniWrite(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION2"),
                 QStringLiteral("VALID.AGE"), QStringLiteral("(x>=0) and (x<150) | x |"));
    drop(QStringLiteral("refused.csv"), refused);
    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Patient imported : ANN MENDED")));
}

// A rule that cannot be evaluated is the site's configuration error: the
// run stops at the first file, names the rule, leaves every file, and the
// command-line tool ends with 1.
TEST_F(HostileFolder, BrokenRuleStopsTheRunAndLeavesTheFiles)
{
    dm->IniWrite(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION2"),
                 QStringLiteral("VALID.SEX"), QStringLiteral("len(x >0 | x |"));
    drop(QStringLiteral("a.csv"), commaOrder(QStringLiteral("ALPHA")));
    drop(QStringLiteral("b.csv"), commaOrder(QStringLiteral("BETA")));
    const FolderRunOutcome outcome = ImportFolder(*dm, inbox() + QStringLiteral("*.*"), false);
    EXPECT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.stopped);
    const QStringList errors = logLines(outcome.log)
                                   .filter(QStringLiteral("ERROR Validation rule "
                                                          "VALID.SEX"));
    ASSERT_EQ(errors.size(), 1) << outcome.log.toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("The import stops")));
    EXPECT_EQ(inboxNames(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.csv")}));
    EXPECT_EQ(archiveNames(), QStringList());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PATFILE")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IMPORTED_FILES")), 0);
}

// Claims: which an importer may take over, and a claim left by a stopped
// import of this workstation finished by the next run, once.
TEST_F(HostileFolder, ClaimsOfStoppedImportsAreTakenOver)
{
    const QByteArray self = WorkstationId(folder.path());
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const qint64 minute = qint64(60) * 1000000000;
    const struct
    {
        const char* what;
        QByteArray workstation;
        qint64 process;
        qint64 age;
        bool taken;
    } cases[] = {
        {"this process, an earlier run", self, qint64(::getpid()), 0, true},
        {"a process of this workstation that runs", self, qint64(::getppid()), 0, false},
        {"a process of this workstation that runs, long ago", self, qint64(::getppid()),
         31 * minute, true},
        {"a process of this workstation that is gone", self, 999999999, 0, true},
        {"another workstation, lately", "other-00000000", 1, 29 * minute, false},
        {"another workstation, long ago", "other-00000000", 1, 31 * minute, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayTakeOver({c.workstation, c.process, "a.csv"}, self, now - c.age, now), c.taken)
            << c.what;
    const ClaimName claim{self, 42, QByteArray("odd~name.csv")};
    const std::optional<ClaimName> read = ParseClaimName(MakeClaimName(claim));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->fileName, claim.fileName);
    EXPECT_FALSE(ParseClaimName("order.csv"));

    // a run of this workstation was killed while the file lay under its claim
    const QString claimName =
        QString::fromLatin1(MakeClaimName({self, 999999999, QByteArray("left.csv")}));
    drop(claimName, commaOrder(QStringLiteral("LEFT")));
    const QStringList lines = logLines(run());
    EXPECT_TRUE(lines.contains(QStringLiteral("Taken over from an import that stopped: ") +
                               inbox() + QStringLiteral("left.csv")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Patient imported : ANN LEFT")));
    EXPECT_EQ(inboxNames(), QStringList());
    EXPECT_EQ(archiveNames(), QStringList{QStringLiteral("left.csv")});

    // another workstation's fresh claim is left to it
    const QString theirs =
        QString::fromLatin1(MakeClaimName({"other-00000000", 1, QByteArray("theirs.csv")}));
    drop(theirs, commaOrder(QStringLiteral("THEIRS")));
    EXPECT_FALSE(logLines(run()).filter(QStringLiteral("Claimed by another import")).isEmpty());
    EXPECT_EQ(inboxNames(), QStringList{theirs});
    EXPECT_EQ(patientsNamed(QStringLiteral("THEIRS")), 0);
}

// Another connection holds a row the import must write (here the record of
// the very same bytes, not yet committed): the import waits a bounded time,
// says so, and the file stays for the next run.
TEST_F(HostileFolder, RowLockedByAnotherConnectionIsReportedAndTheFileStays)
{
    const QByteArray order = commaOrder(QStringLiteral("LOCKED"));
    drop(QStringLiteral("locked.csv"), order);
    Database& other = database(); // a second connection to the same database
    {
        Transaction held(other);
        other.execute(QStringLiteral("INSERT INTO IMPORTED_FILES (FILE_KEY, FILE_NAME, "
                                     "ARCHIVE_NAME) VALUES (?, 'elsewhere', 'elsewhere')"),
                      {QString::fromLatin1(
                          QCryptographicHash::hash(order, QCryptographicHash::Sha256).toHex())});
        const QStringList lines = logLines(run());
        EXPECT_EQ(lines
                      .filter(QStringLiteral("ERROR The database did not answer within 10 "
                                             "seconds"))
                      .size(),
                  1)
            << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(inboxNames(), QStringList{QStringLiteral("locked.csv")});
        held.rollback();
    }
    closeDatabase();
    EXPECT_EQ(patientsNamed(QStringLiteral("LOCKED")), 0);
    EXPECT_TRUE(logLines(run()).contains(QStringLiteral("Patient imported : ANN LOCKED")));
    EXPECT_EQ(inboxNames(), QStringList());
}
