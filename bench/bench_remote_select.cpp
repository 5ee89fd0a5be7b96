// RemoteSelect of a 5,000-row catalogue from the laboratory simulator, end
// to end: server choice (one probe), the TLS calls with their challenge
// rounds, the server's query and packing, unpacking and reading the
// dataset document into the result table. Timed on the wall clock, as the
// user waits for it: most of the time is spent in the simulator's process
// and on the network, which the client's own processor time does not show.
#include "LabsimContext.h"
#include "platform/net/HttpClient.h"
#include "server/RemoteCalls.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {
struct Setup : LabsimContext
{
    Setup()
    {
        // Grow the catalogue to 5,000 rows on the laboratory's side.
        const RemoteResult grown = RemoteScript(
            *dm,
            QStringLiteral("SET TERM ^ ;\n"
                           "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE N INTEGER;\n"
                           "BEGIN SELECT COUNT(*) FROM WEB_PROCEDURES INTO :N;\n"
                           "WHILE (N + I < 5000) DO BEGIN\n"
                           "INSERT INTO WEB_PROCEDURES (GENERICCODE, DESCRIPTION, NOTES, "
                           "DEPTID2, COUNTER, CPT4, PARAM1, LIST_PRICE, TURNAROUND, MODIFIED) "
                           "VALUES ('X' || :I, 'Extended panel ' || :I, 'Ships frozen', 'SEND', "
                           "0, '8' || (1000 + MOD(:I, 9000)), 'F', 12.5 + MOD(:I, 300), "
                           "'3-5 days', CURRENT_DATE - MOD(:I, 700));\n"
                           "I = I + 1; END END^\nSET TERM ; ^"));
        if (!grown.ok())
            std::fprintf(stderr, "the catalogue could not be grown\n");
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}
} // namespace

static void BM_RemoteSelectCatalogue(benchmark::State& state)
{
    TDM& dm = *setup().dm;
    qsizetype rows = 0;
    for (auto _ : state) {
        const RemoteResult result =
            RemoteSelect(dm, QStringLiteral("SELECT * FROM WEB_PROCEDURES"));
        if (!result.ok() || result.table->rowCount() != 5000) {
            state.SkipWithError("the catalogue did not arrive");
            break;
        }
        rows = result.table->rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RemoteSelectCatalogue)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// A refused connection fails fast; a silent server costs the time-out.
static void BM_ProbeRefused(benchmark::State& state)
{
    HttpClient web;
    web.setSettings(LabsimProcess::clientSettings(30000));
    const QString dead = QStringLiteral("https://127.0.0.1:%1/ack").arg(unusedLoopbackPort());
    for (auto _ : state)
        benchmark::DoNotOptimize(web.post(dead).ok);
}
BENCHMARK(BM_ProbeRefused)->Unit(benchmark::kMillisecond)->UseRealTime();
