// " Send Final List" of 1,000 patients with 5 procedures each against the
// laboratory simulator, end to end on the wall clock: the export to
// ORDER.XML, the server choice, packing, the "/ORDER" call and the
// confirmation query. Beside it, in the same run, the plain pipeline the
// send is measured against: the same ORDER.XML through gzip -9 and base64,
// posted with curl to the same simulator. The goal is at most 1.5 s, and
// at most 1.2 times the curl pipeline.
#include "LabsimContext.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {
constexpr int Patients = 1000;

struct Setup : LabsimContext
{
    Setup()
    {
        folder.write(QStringLiteral("servers_dns_emp.ini"),
                     QStringLiteral("[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%1\r\nWEB.SERVICE=%2\r\n")
                         .arg(sim.baseUrl(), LabsimProcess::servicePath())
                         .toUtf8());
        dm->account.AccountNo = QStringLiteral("1234");
        // 1,000 patients as order entry leaves them: demographics, insurance,
        // collection times, five procedure lines each
        dm->ibdb.execute(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, AGE, AGEU, BDATE, RLABID, "
                "PHYSICIAN, EXLABID, LOCATION, ROOM, SS, INSID, MEMBERID, PAYERID, XLIST) VALUES "
                "(:I, :I, 'PATIENT' || :I, 'JANE', 'F', 34, 'Y', '1990-03-04', "
                "'00BN' || LPAD(:I, 4, '0'), 'DR SMITH', 'EX' || :I, 'WARD 3', '12', '123-45-' || "
                ":I, "
                "'MCR', 'M' || :I, '12345', 'CBC=08:30' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
                "'GLU=09:15'); "
                "INSERT INTO PATFILEDAILY (IDX, PAT_IDX, GENERICCODE) VALUES (:I * 10 + 1, :I, "
                "'CBC'); "
                "INSERT INTO PATFILEDAILY (IDX, PAT_IDX, GENERICCODE) VALUES (:I * 10 + 2, :I, "
                "'GLU'); "
                "INSERT INTO PATFILEDAILY (IDX, PAT_IDX, GENERICCODE) VALUES (:I * 10 + 3, :I, "
                "'TSH'); "
                "INSERT INTO PATFILEDAILY (IDX, PAT_IDX, GENERICCODE) VALUES (:I * 10 + 4, :I, "
                "'ESR'); "
                "INSERT INTO PATFILEDAILY (IDX, PAT_IDX, GENERICCODE) VALUES (:I * 10 + 5, :I, "
                "'K'); "
                "I = I + 1; END END")
                .arg(Patients));
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Mean seconds per iteration of the two benchmarks, for the ratio at the end.
double sendSeconds = 0;
double curlSeconds = 0;
} // namespace

static void BM_SendOrderList(benchmark::State& state)
{
    TDM& dm = *setup().dm;
    QElapsedTimer timer;
    qint64 ns = 0;
    for (auto _ : state) {
        timer.start();
        const OrderExport exported = ExportOrderList(dm);
        const bool sent = exported.ok && SendOrder(dm, exported.orderId).ok();
        const bool confirmed = sent && ConfirmOrder(dm, exported.orderId, 0).confirmed();
        ns += timer.nsecsElapsed();
        if (!confirmed || exported.labIds.size() != Patients) {
            state.SkipWithError("the list was not confirmed");
            break;
        }
    }
    sendSeconds = double(ns) / 1e9 / double(state.iterations());
    state.counters["patients"] = Patients;
}
BENCHMARK(BM_SendOrderList)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The parts of the send, to see where its time goes.
static void BM_SendParts(benchmark::State& state)
{
    TDM& dm = *setup().dm;
    const int part = int(state.range(0));
    const OrderExport exported = ExportOrderList(dm);
    for (auto _ : state) {
        bool ok = true;
        if (part == 0)
            ok = ExportOrderList(dm).ok;
        else if (part == 1)
            ok = SendOrder(dm, exported.orderId).ok();
        else
            ok = ConfirmOrder(dm, exported.orderId, 0).confirmed();
        if (!ok) {
            state.SkipWithError("the part failed");
            break;
        }
    }
    state.SetLabel(part == 0 ? "export" : part == 1 ? "/ORDER" : "confirmation");
}
BENCHMARK(BM_SendParts)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

static void BM_GzipBase64Curl(benchmark::State& state)
{
    Setup& s = setup();
    const QString order = s.folder.file(QStringLiteral("ORDER.XML"));
    const QString script =
        QStringLiteral("gzip -9 -c '%1' | base64 -w0 > '%2' && curl -sS --fail --cacert '%3' "
                       "-u '%4:%5' --data-urlencode ACCOUNT=1234 --data-urlencode ID=00BN0001 "
                       "--data-urlencode ORDER@'%2' --data-urlencode DB=127.0.0.1:VELTRAN "
                       "-o /dev/null '%6/ORDER'")
            .arg(order, s.folder.file(QStringLiteral("packed.b64")), LabsimProcess::caFile(),
                 LabsimProcess::user(), LabsimProcess::password(), s.sim.serviceUrl());
    QElapsedTimer timer;
    qint64 ns = 0;
    for (auto _ : state) {
        timer.start();
        QProcess shell;
        shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), script});
        const bool ok = shell.waitForFinished(60000) && shell.exitCode() == 0;
        ns += timer.nsecsElapsed();
        if (!ok) {
            state.SkipWithError(shell.readAllStandardError().constData());
            break;
        }
    }
    curlSeconds = double(ns) / 1e9 / double(state.iterations());
}
BENCHMARK(BM_GzipBase64Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sendSeconds > 0 && curlSeconds > 0)
        std::printf("send of %d patients: %.3f s (goal 1.5 s); gzip -9 | base64 | curl: %.3f s; "
                    "ratio %.2f (goal 1.2)\n",
                    Patients, sendSeconds, curlSeconds, sendSeconds / curlSeconds);
    return 0;
}
