// The start-up check of a large site (what "kestrova-cli sync" runs) with a
// catalogue of 20,000 procedures and its usage history, against the
// laboratory simulator, end to end on the wall clock: configuration,
// departments, the whole catalogue stored, every usage counter stored, the
// working data read again. Beside it, in the same run and in turns with it,
// the anchor: the same catalogue fetched with curl from the same simulator
// and unpacked with gunzip. The goal is at most 3 times the anchor and a
// peak memory of at most 60 MB (run one check alone,
// --benchmark_filter=StartupCheck/0, to see its own peak).
//
// Two sites: a new one, whose catalogue is loaded for the first time (a
// fresh program folder and database every round: every procedure is
// written, MODIFIED_PROCEDURES.XML is made), and one whose catalogue
// version changed while its procedures did not (the catalogue compared,
// the counters the laboratory's rows reset written again).
//
// Where the floor is: the catalogue stored into an empty database as the
// sync stores it (its statement prepared once, one transaction) beside the
// same number of rows made and inserted by the engine itself in one
// statement, so that no client work per row is left, only the engine's and
// the disk's: with the database's forced writes on, every page the engine
// writes waits for the disk.
#include "BenchMeasures.h"
#include "LabsimProcess.h"
#include "TestFolder.h"
#include "app/ConfigKeys.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/WebCalls.h"
#include "server/sync/CatalogueMerge.h"
#include "server/sync/ReferenceSync.h"
#include "server/sync/ReferenceSyncRun.h"
#include "server/sync/StartupCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <time.h>
#include <vector>

namespace {
class NoProgress final : public SyncProgress
{
public:
    void showPanel() override {}
    void setStatus(const QString&) override {}
    void hidePanel() override {}
};

constexpr int Procedures = 20000;
constexpr int Rounds = 5;

LabsimProcess::Options largeLaboratory()
{
    LabsimProcess::Options o;
    o.procedures = Procedures;
    return o;
}

LabsimProcess& laboratory()
{
    static LabsimProcess sim(largeLaboratory());
    return sim;
}

// A program folder with a fresh database whose deployment settings reach
// the laboratory, and a started context on it, as the account 1234.
struct Site
{
    TestFolder folder;
    ScriptedPrompts prompts;
    SystemClock clock;
    std::unique_ptr<TDM> dm;

    Site()
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"), laboratory().deploymentFile());
        folder.installDatabase();
        dm = StartedContext(prompts, clock);
        dm->account.AccountNo = QStringLiteral("1234");
        dm->config().AddConfig(Config::UserAccount, QStringLiteral("1234"));
    }

    // As on a site whose catalogue and counters are out of date.
    void outOfDate()
    {
        dm->config().AddConfig(Config::ProceduresLocal, QString());
        dm->config().AddConfig(Config::ProceduresCounter, QString());
    }
};

// The site whose catalogue was loaded once already.
Site& loadedSite()
{
    static Site site;
    static const bool loaded = [] {
        site.outOfDate();
        NoProgress progress;
        return RunStartupCheck(*site.dm, progress).ok();
    }();
    if (!loaded)
        throw std::runtime_error("the first load of the catalogue failed");
    return site;
}

// curl | gunzip of the catalogue into the folder; seconds, or a negative
// figure with the shell's complaint in `error`.
double curlGunzip(const TestFolder& folder, QByteArray& error)
{
    const QString script =
        QStringLiteral("curl -sS --fail --cacert '%1' -u '%2:%3' --data-urlencode 'SQL=SELECT * "
                       "FROM WEB_PROCEDURES' --data-urlencode DB=127.0.0.1:VELTRAN "
                       "--data-urlencode ZIP=ZIP '%4/SELECT' | gunzip -c > '%5'")
            .arg(LabsimProcess::caFile(), LabsimProcess::user(), LabsimProcess::password(),
                 laboratory().serviceUrl(), folder.file(QStringLiteral("catalogue.xml")));
    return timedPipeline(script, error);
}

// Seconds of processor time the process (with its embedded engine) used so
// far: on a shared disk the wall clock of a store mostly measures the
// waits for the disk, the processor time the work itself.
double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The figures of each site, for the summary at the end.
struct Figures
{
    double checkSeconds = 0;
    double anchorSeconds = 0;
    double peakMb = 0;
    QString load;
};
Figures figures[2];
} // namespace

// The check and curl | gunzip in turns; range 0 the new site, 1 the
// changed version.
static void BM_StartupCheck(benchmark::State& state)
{
    const bool newSite = state.range(0) == 0;
    NoProgress progress;
    std::vector<double> subject;
    std::vector<double> anchor;
    int catalogue = 0;
    for (auto _ : state) {
        std::unique_ptr<Site> fresh;
        if (newSite)
            fresh = std::make_unique<Site>();
        Site& site = newSite ? *fresh : loadedSite();
        site.outOfDate();
        QElapsedTimer timer;
        timer.start();
        const StartupCheckReport report = RunStartupCheck(*site.dm, progress);
        subject.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (!report.ok()) {
            state.SkipWithError(report.failed.join(QStringLiteral("; ")).toUtf8().constData());
            return;
        }
        catalogue = site.dm->ibdb.select(QStringLiteral("SELECT COUNT(*) FROM PROCEDURES"))
                        .rows.value(0)
                        .value(0)
                        .toInt();
        QByteArray error;
        const double curl = curlGunzip(site.folder, error);
        if (curl < 0) {
            state.SkipWithError(error.constData());
            return;
        }
        anchor.push_back(curl);
        state.SetIterationTime(subject.back());
    }
    Figures& f = figures[newSite ? 0 : 1];
    f.checkSeconds = median(subject);
    f.anchorSeconds = median(anchor);
    f.peakMb = peakMegabytes();
    f.load = loadAverage();
    state.counters["procedures"] = catalogue;
    state.counters["check_s"] = f.checkSeconds;
    state.counters["curl_s"] = f.anchorSeconds;
    state.counters["ratio"] = f.checkSeconds / f.anchorSeconds;
    state.counters["peak_mb"] = f.peakMb;
    state.SetLabel(newSite ? "new site" : "version changed");
}
BENCHMARK(BM_StartupCheck)
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(Rounds)
    ->UseManualTime();

// The parts of the check on the loaded site, to see where its time goes:
// the catalogue loaded again unchanged, the counters of all accounts, the
// working data read again.
static void BM_SyncParts(benchmark::State& state)
{
    TDM& dm = *loadedSite().dm;
    const SyncParts parts = SyncPartsOf(dm);
    const int part = int(state.range(0));
    // the synchronisations run with the catalogue's dataset closed, as the
    // program runs them
    if (part < 2)
        dm.tbProcs.close();
    for (auto _ : state) {
        bool ok = true;
        if (part == 0)
            ok = SyncProcedures(parts.ws, parts.db, parts.config).ok;
        else if (part == 1)
            ok = SyncUsageCounters(parts.ws, parts.db, true).ok;
        else
            ok = ReopenWorkingData(parts.db, parts.patients);
        if (!ok) {
            state.SkipWithError("the part failed");
            break;
        }
    }
    if (part < 2)
        dm.tbProcs.open();
    state.SetLabel(part == 0 ? "catalogue" : part == 1 ? "usage counters" : "working data");
}
BENCHMARK(BM_SyncParts)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The catalogue stored into an empty database as the sync stores it, in
// turns with the engine's floor: as many rows of the same shape inserted
// by one EXECUTE BLOCK into another empty database, committed the same way.
static void BM_StoreFloor(benchmark::State& state)
{
    Site& site = loadedSite();
    const RemoteResult call =
        SelectCall(WebServiceOf(*site.dm), QStringLiteral("SELECT * FROM WEB_PROCEDURES"));
    if (!call.ok()) {
        state.SkipWithError("the catalogue did not arrive");
        return;
    }
    const QString engineInsert =
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, NOTES, DEPTID2, COUNTER, CPT4, "
            "PARAM1, PARAM2, PARAM3, PARAM4) VALUES ('X' || LPAD(:I, 6, '0'), "
            "'Ferritin, Quantitative (Immunoassay) ' || :I, 'Keep the sample cold; stable for "
            "seven days; ' || :I, 'CHEM', 0, '82728', 'R', 'SST', 'Same day', 'Refrigerated'); "
            "I = I + 1; END END")
            .arg(call.table->rowCount());
    std::vector<double> stored;
    std::vector<double> floor;
    std::vector<double> storedCpu;
    std::vector<double> floorCpu;
    const auto emptyDatabase = [&site](Database& db, const QString& name) {
        openTestDatabase(db, site.folder.installDatabase(name));
    };
    for (auto _ : state) {
        {
            Database db;
            emptyDatabase(db, QStringLiteral("STORED.FDB"));
            QElapsedTimer timer;
            timer.start();
            const double cpu = processorSeconds();
            const SyncOutcome out = MergeCatalogue(db, *call.table);
            stored.push_back(double(timer.nsecsElapsed()) / 1e9);
            storedCpu.push_back(processorSeconds() - cpu);
            if (!out.ok) {
                state.SkipWithError(out.error.toUtf8().constData());
                break;
            }
        }
        {
            Database db;
            emptyDatabase(db, QStringLiteral("ENGINE.FDB"));
            QElapsedTimer timer;
            timer.start();
            const double cpu = processorSeconds();
            Transaction work(db);
            db.execute(engineInsert);
            work.commit();
            floor.push_back(double(timer.nsecsElapsed()) / 1e9);
            floorCpu.push_back(processorSeconds() - cpu);
        }
        state.SetIterationTime(stored.back());
    }
    state.counters["stored_s"] = median(stored);
    state.counters["engine_s"] = median(floor);
    state.counters["ratio"] = median(stored) / median(floor);
    state.counters["stored_cpu_s"] = median(storedCpu);
    state.counters["engine_cpu_s"] = median(floorCpu);
    std::printf("catalogue of %d procedures stored into an empty database, median of %d: "
                "%.3f s (processor %.3f s); the engine inserting as many rows itself: %.3f s "
                "(processor %.3f s); ratio %.2f (processor %.2f); load %s\n",
                call.table->rowCount(), Rounds, median(stored), median(storedCpu), median(floor),
                median(floorCpu), median(stored) / median(floor),
                median(storedCpu) / median(floorCpu), qPrintable(loadAverage()));
}
BENCHMARK(BM_StoreFloor)->Unit(benchmark::kMillisecond)->Iterations(Rounds)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* const sites[] = {"new site", "version changed"};
    for (int i = 0; i < 2; ++i) {
        const Figures& f = figures[i];
        if (f.checkSeconds > 0 && f.anchorSeconds > 0)
            std::printf("start-up check with %d procedures (%s), median of %d: %.3f s, "
                        "process peak %.0f MB (goal 60 MB); curl | gunzip of "
                        "the catalogue: %.3f s; ratio %.2f (goal 3); load %s\n",
                        Procedures, sites[i], Rounds, f.checkSeconds, f.peakMb, f.anchorSeconds,
                        f.checkSeconds / f.anchorSeconds, qPrintable(f.load));
    }
    return 0;
}
