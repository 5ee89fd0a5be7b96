// The folder run of the order import on a real embedded database with
// forced writes on: 1,000 HL7 order files, each stored as a patient with two
// procedure lines (one transaction), archived (copy flushed, file and
// folder) and removed; in files per second. In the same run, the disk's own
// rate of writing and flushing (fsync) a small new file in the same folder,
// so that the two can be set side by side.
#include "TestFolder.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "import/FolderRun.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utime.h>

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

// What the two benchmarks measured, for the summary at the end.
struct Measured
{
    double filesPerSecond = 0;
    double pageWritesPerFile = 0;
    double diskWritesPerSecond = 0;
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
    for (auto _ : state) {
        state.PauseTiming();
        s.dropOrders();
        const qint64 before = pageWrites(s.dm->ibdb);
        state.ResumeTiming();
        if (!ImportFolder(*s.dm, s.inbox + QStringLiteral("*.*"), false))
            state.SkipWithError("the run did not start");
        state.PauseTiming();
        pages += pageWrites(s.dm->ibdb) - before;
        state.ResumeTiming();
    }
    if (!QDir(s.inbox).entryList(QDir::Files).isEmpty() ||
        s.dm->ImportLog.count(QStringLiteral("Patient imported")) != kFiles)
        state.SkipWithError("not every file was imported");
    state.counters["files/s"] =
        benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["page_writes/file"] = double(pages) / double(kFiles * state.iterations());
    state.counters["forced_writes"] = s.forcedWrites ? 1 : 0;
    measured.pageWritesPerFile = double(pages) / double(kFiles * state.iterations());
}
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
