// The folder run of the order import on a real embedded database with
// forced writes on: 1,000 HL7 order files, each stored as a patient with two
// procedure lines (one transaction), archived (copy flushed, file and
// folder) and removed; in files per second, with the time and the CPU time
// of one file. In the same run, the disk's own rate of writing and flushing
// (fsync) a small new file in the same folder, so that the two can be set
// side by side.
//
// The statements of one file, prepared once for the run and run in each
// file's transaction (DirectStatement, as the import runs them), beside the
// same statements through QSqlQuery, prepared for every file (as Qt's
// driver must, its statements being tied to their transaction): rounds of
// each in turn, the median CPU time of a file of each and their ratio.
#include "TestFolder.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "import/FolderRun.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"
#include "platform/db/DirectStatement.h"
#include "platform/db/DirectTransaction.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

constexpr int kFiles = 1000;

QByteArray orderMessage(int n)
{
    const QString text =
        QStringLiteral("MSH|^~\\&|HIS|CLINIC|||20240115||ORM^O01|M%1|P|2.3\r"
                       "PID|1||E%1||BENCH%1^ANN^M||19800620|F|||||555-1234\r"
                       "PV1|1|O|ER^12\r"
                       "IN1|1|PLAN|PAYER9|MCR\r"
                       "OBR|1|||CBC^BLOOD COUNT|||202401150830|||||||||1234^SMITH^JOHN\r"
                       "OBR|2|||GLU^GLUCOSE|||202401150830|||||||||1234^SMITH^JOHN\r"
                       "OBX|1|NM|H^HEIGHT||64\r"
                       "NTE|1||FASTING\r")
            .arg(n);
    return text.toUtf8();
}

struct Site
{
    Site()
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"),
                     "[Database]\nUser=SYSDBA\nPassword=masterkey\n[Workstation]\nNumber=3\n");
        const QString database = folder.installDatabase();
        // forced writes: every page a commit changes is on the disk when the
        // commit returns
        QProcess::execute(QStringLiteral("gfix"),
                          {QStringLiteral("-write"), QStringLiteral("sync"),
                           QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                           QStringLiteral("-password"), QStringLiteral("masterkey"), database});
        QProcess stat;
        stat.start(QStringLiteral("fbstat"), {QStringLiteral("-h"), database});
        stat.waitForFinished();
        forcedWrites = stat.readAllStandardOutput().contains("force write");
        dm = StartedContext(prompts, clock);
        dm->ibdb.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('CH', 'CHEMISTRY', 'C')"));
        dm->ibdb.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('HE', 'HEMATOLOGY', 'H')"));
        dm->ibdb.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, "
                                        "DEPTID2) VALUES ('GLU', 'GLUCOSE', 'CH')"));
        dm->ibdb.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, "
                                        "DEPTID2) VALUES ('CBC', 'BLOOD COUNT', 'HE')"));
        inbox = folder.file(QStringLiteral("in/"));
        QDir().mkpath(inbox);
    }

    // The order files of one round, last changed a minute ago.
    void dropOrders()
    {
        const time_t old = time_t(QDateTime::currentSecsSinceEpoch() - 60);
        const utimbuf times{old, old};
        for (int i = 0; i < kFiles; ++i) {
            const int n = round * kFiles + i;
            const QString name = inbox + QStringLiteral("ORDER%1.HL7").arg(n);
            QFile f(name);
            if (!f.open(QIODevice::WriteOnly) || f.write(orderMessage(n)) < 0)
                std::abort();
            f.close();
            ::utime(QFile::encodeName(name).constData(), &times);
        }
        ++round;
    }

    TestFolder folder;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    std::unique_ptr<TDM> dm;
    QString inbox;
    bool forcedWrites = false;
    int round = 0;
};

Site& site()
{
    static Site s;
    return s;
}

// Pages this connection has written (each one a synchronous write with
// forced writes on).
qint64 pageWrites(Database& db)
{
    return db
        .select(QStringLiteral("SELECT I.MON$PAGE_WRITES FROM MON$ATTACHMENTS A JOIN MON$IO_STATS "
                               "I ON I.MON$STAT_ID = A.MON$STAT_ID WHERE A.MON$ATTACHMENT_ID = "
                               "CURRENT_CONNECTION"))
        .rows.value(0)
        .value(0)
        .toLongLong();
}

// The CPU time of the process so far (the embedded engine works in it), in
// microseconds.
double processCpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What the benchmarks measured, for the summary at the end.
struct Measured
{
    double filesPerSecond = 0;
    double pageWritesPerFile = 0;
    double diskWritesPerSecond = 0;
    double fileMs = 0;
    double fileCpuMs = 0;
    double statementsOnceCpuUs = 0;
    double statementsPerFileCpuUs = 0;
    double statementsOnceMs = 0;
    double statementsPerFileMs = 0;
} measured;

// Each file needs its database commit (the pages it changed, written
// synchronously) and two flushes of its archive copy: the copy's data and
// the archive folder's new entry, both before the file is removed. The
// removals are made durable once per run.
constexpr int kArchiveFlushesPerFile = 2;

void BM_ImportFolder(benchmark::State& state)
{
    Site& s = site();
    qint64 pages = 0;
    QString lastLog;
    double cpu = 0;
    double real = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.dropOrders();
        const qint64 before = pageWrites(s.dm->ibdb);
        state.ResumeTiming();
        const double cpuBefore = processCpuMicroseconds();
        QElapsedTimer clock;
        clock.start();
        const FolderRunOutcome outcome =
            ImportFolder(*s.dm, s.inbox + QStringLiteral("*.*"), false);
        real += double(clock.nsecsElapsed()) / 1e6;
        cpu += (processCpuMicroseconds() - cpuBefore) / 1e3;
        if (!outcome.ran)
            state.SkipWithError("the run did not start");
        lastLog = outcome.log;
        state.PauseTiming();
        pages += pageWrites(s.dm->ibdb) - before;
        state.ResumeTiming();
    }
    if (!QDir(s.inbox).entryList(QDir::Files).isEmpty() ||
        lastLog.count(QStringLiteral("Patient imported")) != kFiles)
        state.SkipWithError("not every file was imported");
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["page_writes/file"] = double(pages) / double(kFiles * state.iterations());
    state.counters["forced_writes"] = s.forcedWrites ? 1 : 0;
    measured.pageWritesPerFile = double(pages) / double(kFiles * state.iterations());
    measured.fileMs = real / double(kFiles * state.iterations());
    measured.fileCpuMs = cpu / double(kFiles * state.iterations());
    state.counters["ms/file"] = measured.fileMs;
    state.counters["cpu_ms/file"] = measured.fileCpuMs;
}
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The statements the import runs for one HL7 file with two procedures, in
// order, with the values of file n.
struct FileStatement
{
    QString sql;
    QVariantList (*values)(int n);
};

const std::vector<FileStatement>& fileStatements()
{
    static const std::vector<FileStatement> statements{
        {QStringLiteral("SELECT FILE_NAME, ARCHIVE_NAME, LABID, DECIDED_AT FROM IMPORTED_FILES "
                        "WHERE FILE_KEY = ?"),
         [](int n) { return QVariantList{QStringLiteral("S%1").arg(n)}; }},
        {QStringLiteral("Select genericcode from procedures where genericcode=cast(? as "
                        "varchar(1000))"),
         [](int) { return QVariantList{QStringLiteral("CBC")}; }},
        {QStringLiteral("Select genericcode from procedures where genericcode=cast(? as "
                        "varchar(1000))"),
         [](int) { return QVariantList{QStringLiteral("GLU")}; }},
        {QStringLiteral("SELECT * FROM GET_NEXT_IDX"), [](int) { return QVariantList{}; }},
        {QStringLiteral("UPDATE OR INSERT INTO WORKSTATION_CONFIG (WORKSTATION, VNAME, VVALUE, "
                        "VARINI) VALUES (?, ?, ?, ?) MATCHING (WORKSTATION, VNAME)"),
         [](int n) {
             return QVariantList{QStringLiteral("3"), QStringLiteral("LAST.LABID"),
                                 QStringLiteral("S%1").arg(n), QString()};
         }},
        {QStringLiteral("INSERT INTO PATFILE (RLABID,LABID,PNAME,PLAST,BDATE,SEX,AGE,AGEU,"
                        "MEDINSURANCE,ACCOUNT,WDATE,PHYSICIAN,EXLABID,LOCATION,ROOM,SS,NOTES,"
                        "PARAMS,PAT_IDX,INSID,PAYERID,MEMBERID,XLIST,HL7ZE) VALUES "
                        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL)"),
         [](int n) {
             const int id = 900000 + n;
             return QVariantList{
                 QStringLiteral("S%1").arg(n),
                 id,
                 QStringLiteral("ANN M"),
                 QStringLiteral("STATEMENT%1").arg(n),
                 QDate(1980, 6, 20),
                 QStringLiteral("F"),
                 43,
                 QStringLiteral("Y"),
                 QStringLiteral("N"),
                 1234,
                 QDate(2024, 1, 15),
                 QStringLiteral("JOHN SMITH"),
                 QStringLiteral("E%1").arg(n),
                 QStringLiteral("ER"),
                 QStringLiteral("12"),
                 QStringLiteral("555-1234"),
                 QStringLiteral("FASTING"),
                 QStringLiteral("P1=64\r\nP2=\r\n"),
                 id,
                 QStringLiteral("MCR"),
                 QStringLiteral("PAYER9"),
                 QString(),
                 QStringLiteral("CBC=01/15/2024 08:30:00\rGLU=01/15/2024 08:30:00\r")};
         }},
        {QStringLiteral("EXECUTE PROCEDURE PROCEDURES_ADD(?,?)"),
         [](int n) {
             return QVariantList{900000 + n, QStringLiteral("CBC")};
         }},
        {QStringLiteral("EXECUTE PROCEDURE PROCEDURES_ADD(?,?)"),
         [](int n) {
             return QVariantList{900000 + n, QStringLiteral("GLU")};
         }},
        {QStringLiteral("INSERT INTO IMPORTED_FILES (FILE_KEY, FILE_NAME, ARCHIVE_NAME, LABID, "
                        "DECIDED_AT) VALUES (?, ?, ?, ?, ?)"),
         [](int n) {
             return QVariantList{QStringLiteral("S%1").arg(n), QStringLiteral("/in/S%1").arg(n),
                                 QStringLiteral("S%1").arg(n), 900000 + n,
                                 QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
         }},
    };
    return statements;
}

constexpr int kStatementFiles = 100; // files of a round
constexpr int kStatementRounds = 5;  // rounds of each kind, in turn

// A round of files through QSqlQuery: every statement prepared for its file.
void filesPreparedPerFile(Database& db, int first)
{
    for (int n = first; n < first + kStatementFiles; ++n) {
        Transaction work(db);
        for (const FileStatement& st : fileStatements()) {
            const QVariantList values = st.values(n);
            if (st.sql.startsWith(QLatin1String("S"), Qt::CaseInsensitive))
                db.select(st.sql, values);
            else
                db.execute(st.sql, values);
        }
        work.commit();
    }
}

// The same round with the statements prepared once.
void filesPreparedOnce(Database& db, std::vector<std::unique_ptr<DirectStatement>>& prepared,
                       int first)
{
    for (int n = first; n < first + kStatementFiles; ++n) {
        DirectTransaction work(db);
        for (size_t i = 0; i < prepared.size(); ++i)
            prepared[i]->run(work, fileStatements()[i].values(n));
        work.commit();
    }
}

void BM_FileStatements(benchmark::State& state)
{
    Site& s = site();
    Database& db = s.dm->ibdb;
    std::vector<double> onceCpu, perFileCpu, onceMs, perFileMs;
    int next = 0;
    for (auto _ : state) {
        for (int round = 0; round < kStatementRounds; ++round) {
            for (const bool once : {false, true}) {
                const double cpuBefore = processCpuMicroseconds();
                QElapsedTimer clock;
                clock.start();
                if (once) {
                    // prepared once for the round, as a folder run does
                    std::vector<std::unique_ptr<DirectStatement>> prepared;
                    DirectTransaction prepare(db);
                    for (const FileStatement& st : fileStatements())
                        prepared.push_back(std::make_unique<DirectStatement>(prepare, st.sql));
                    prepare.commit();
                    filesPreparedOnce(db, prepared, next);
                } else {
                    filesPreparedPerFile(db, next);
                }
                next += kStatementFiles;
                const double cpu = (processCpuMicroseconds() - cpuBefore) / kStatementFiles;
                const double ms = double(clock.nsecsElapsed()) / 1e6 / kStatementFiles;
                (once ? onceCpu : perFileCpu).push_back(cpu);
                (once ? onceMs : perFileMs).push_back(ms);
            }
        }
    }
    measured.statementsOnceCpuUs = median(onceCpu);
    measured.statementsPerFileCpuUs = median(perFileCpu);
    measured.statementsOnceMs = median(onceMs);
    measured.statementsPerFileMs = median(perFileMs);
    state.counters["once_cpu_us/file"] = measured.statementsOnceCpuUs;
    state.counters["per_file_cpu_us/file"] = measured.statementsPerFileCpuUs;
    state.counters["cpu_ratio"] = measured.statementsOnceCpuUs / measured.statementsPerFileCpuUs;
}
BENCHMARK(BM_FileStatements)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A small new file written and flushed, in the program folder's file
// system: what one flush of the disk costs.
void BM_DiskWriteAndFsync(benchmark::State& state)
{
    Site& s = site();
    const QByteArray data(1024, 'x');
    const QByteArray name = QFile::encodeName(s.folder.file(QStringLiteral("probe.tmp")));
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, data.constData(), size_t(data.size())) != data.size() ||
            ::fsync(fd) != 0)
            state.SkipWithError("cannot write the probe file");
        ::close(fd);
        state.PauseTiming();
        ::unlink(name.constData());
        state.ResumeTiming();
    }
    state.counters["writes/s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// Files per second from the reporter's results.
class Summary : public benchmark::ConsoleReporter
{
public:
    Summary() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = [&run](const char* counter) {
                const auto it = run.counters.find(counter);
                return it == run.counters.end() ? 0.0 : double(it->second);
            };
            if (run.run_name.function_name == "BM_ImportFolder")
                measured.filesPerSecond = rate("files/s");
            if (run.run_name.function_name == "BM_DiskWriteAndFsync")
                measured.diskWritesPerSecond = rate("writes/s");
        }
    }
};
BENCHMARK(BM_DiskWriteAndFsync)->Unit(benchmark::kMicrosecond)->MinTime(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double load[3] = {};
    getloadavg(load, 3);
    if (measured.fileMs > 0)
        std::printf("import: %.2f ms per file, %.3f ms CPU per file (load average %.2f)\n",
                    measured.fileMs, measured.fileCpuMs, load[0]);
    if (measured.statementsPerFileCpuUs > 0)
        std::printf("a file's statements: prepared once %.0f us CPU, %.2f ms; anchor, "
                    "prepared for every file through QSqlQuery %.0f us CPU, %.2f ms; CPU "
                    "ratio %.2f (median of %d rounds of %d files each; load average %.2f)\n",
                    measured.statementsOnceCpuUs, measured.statementsOnceMs,
                    measured.statementsPerFileCpuUs, measured.statementsPerFileMs,
                    measured.statementsOnceCpuUs / measured.statementsPerFileCpuUs,
                    kStatementRounds, kStatementFiles, load[0]);
    if (measured.filesPerSecond > 0 && measured.diskWritesPerSecond > 0) {
        // every flush counted as one small file written and flushed
        const double flushes = measured.pageWritesPerFile + kArchiveFlushesPerFile;
        const double allowed = measured.diskWritesPerSecond / flushes;
        std::printf("import: %.0f files/s; flushes per file: %.1f database page writes + %d "
                    "archive flushes = %.1f; the disk's %.0f writes/s allow %.0f files/s; "
                    "the import reaches %.0f%% of that\n",
                    measured.filesPerSecond, measured.pageWritesPerFile, kArchiveFlushesPerFile,
                    flushes, measured.diskWritesPerSecond, allowed,
                    100.0 * measured.filesPerSecond / allowed);
    }
    return 0;
}
