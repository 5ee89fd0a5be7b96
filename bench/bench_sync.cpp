// The start-up check of a large site (what "kestrova-cli sync" runs) with a
// catalogue of 20,000 procedures and its usage history, against the
// laboratory simulator, end to end on the wall clock: configuration,
// departments, the whole catalogue replaced, every usage counter stored,
// the working data read again. Beside it, in the same run, the anchor: the
// same catalogue fetched with curl from the same simulator and unpacked
// with gunzip. The goal is at most 3 times the anchor and a peak memory of
// at most 60 MB (the counter "peak_mb" of the check; run it alone with
// --benchmark_filter=StartupCheck to see its own peak).
#include "LabsimContext.h"
#include "app/ConfigKeys.h"
#include "server/sync/ReferenceSync.h"
#include "server/sync/ReferenceSyncRun.h"
#include "server/sync/StartupCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {
constexpr int Procedures = 20000;

LabsimProcess::Options largeLaboratory()
{
    LabsimProcess::Options o;
    o.procedures = Procedures;
    return o;
}

struct Setup : LabsimContext
{
    Setup() : LabsimContext(largeLaboratory())
    {
        dm->account.AccountNo = QStringLiteral("1234");
        dm->config().AddConfig(Config::UserAccount, QStringLiteral("1234"));
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

class SilentProgress final : public SyncProgress
{
public:
    void showPanel() override {}
    void setStatus(const QString&) override {}
    void hidePanel() override {}
};

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Mean seconds per iteration of the two benchmarks, for the ratio at the end.
double checkSeconds = 0;
double anchorSeconds = 0;
double checkPeakMb = 0;
} // namespace

static void BM_StartupCheck(benchmark::State& state)
{
    Setup& s = setup();
    SilentProgress progress;
    qint64 ns = 0;
    for (auto _ : state) {
        // as on a site whose catalogue and counters are out of date
        s.dm->config().AddConfig(Config::ProceduresLocal, QString());
        s.dm->config().AddConfig(Config::ProceduresCounter, QString());
        QElapsedTimer timer;
        timer.start();
        const StartupCheckReport report = RunStartupCheck(*s.dm, progress);
        ns += timer.nsecsElapsed();
        if (!report.ok()) {
            state.SkipWithError(report.failed.join(QStringLiteral("; ")).toUtf8().constData());
            break;
        }
    }
    const int catalogue = s.dm->ibdb.select(QStringLiteral("SELECT COUNT(*) FROM PROCEDURES"))
                              .rows.value(0)
                              .value(0)
                              .toInt();
    checkSeconds = double(ns) / 1e9 / double(state.iterations());
    checkPeakMb = peakMegabytes();
    state.counters["procedures"] = catalogue;
    state.counters["peak_mb"] = checkPeakMb;
}
BENCHMARK(BM_StartupCheck)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The parts of the check that grow with the catalogue, to see where its
// time goes.
static void BM_SyncParts(benchmark::State& state)
{
    TDM& dm = *setup().dm;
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

static void BM_CurlGunzipCatalogue(benchmark::State& state)
{
    Setup& s = setup();
    const QString script =
        QStringLiteral("curl -sS --fail --cacert '%1' -u '%2:%3' --data-urlencode 'SQL=SELECT * "
                       "FROM WEB_PROCEDURES' --data-urlencode DB=127.0.0.1:VELTRAN "
                       "--data-urlencode ZIP=ZIP '%4/SELECT' | gunzip -c > '%5'")
            .arg(LabsimProcess::caFile(), LabsimProcess::user(), LabsimProcess::password(),
                 s.sim.serviceUrl(), s.folder.file(QStringLiteral("catalogue.xml")));
    qint64 ns = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess shell;
        shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"),
                                                  QStringLiteral("-c"), script});
        const bool ok = shell.waitForFinished(60000) && shell.exitCode() == 0;
        ns += timer.nsecsElapsed();
        if (!ok) {
            state.SkipWithError(shell.readAllStandardError().constData());
            break;
        }
    }
    anchorSeconds = double(ns) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_CurlGunzipCatalogue)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (checkSeconds > 0 && anchorSeconds > 0)
        std::printf("start-up check with %d procedures: %.3f s, peak %.0f MB (goal 60 MB); "
                    "curl | gunzip of the catalogue: %.3f s; ratio %.2f (goal 3)\n",
                    Procedures, checkSeconds, checkPeakMb, anchorSeconds,
                    checkSeconds / anchorSeconds);
    return 0;
}
