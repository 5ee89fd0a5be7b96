// " Send Final List" of 2,000 patients with 5 procedures each against the
// laboratory simulator, end to end on the wall clock: the export to
// ORDER.XML, the server choice, packing, the "/ORDER" call and the
// confirmation query; and the whole send as the user starts it, the
// clearing of the list, the bag labels and the final order list included.
// Beside them, in the same run, the plain pipeline the send is measured
// against: the same ORDER.XML through gzip -9 and base64, posted with curl
// to the same simulator. The goals are at most 1.5 s for the whole send and
// at most 1.2 times the curl pipeline for the exchange.
//
// The whole send prints, so it needs the CUPS rig:
//   scripts/rig.sh build/bench/bench_send
// Subject and anchor run in turns, five rounds, and the medians are
// compared.
#include "BenchMeasures.h"
#include "ClinicCatalogue.h"
#include "LabsimContext.h"
#include "PrintCapture.h"
#include "app/ConfigKeys.h"
#include "server/order/FinalListSend.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderClearing.h"
#include "server/order/OrderExport.h"
#include "server/order/SendParts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr int Patients = 2000;
constexpr int Rounds = 5;

struct Setup : LabsimContext
{
    Setup()
    {
        folder.write(QStringLiteral("servers_dns_emp.ini"),
                     QStringLiteral("[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%1\r\nWEB.SERVICE=%2\r\n")
                         .arg(sim.baseUrl(), LabsimProcess::servicePath())
                         .toUtf8());
        folder.installLogos();
        addClinicCatalogue(dm->ibdb);
        dm->account.AccountNo = QStringLiteral("1234");
        dm->config().AddConfig(Config::UserName, QStringLiteral("ACME CLINIC"));
        dm->config().AddConfig(Config::BarcodePrinter, QStringLiteral("LABELS"));
        dm->config().AddConfig(Config::ReportPrinter, QStringLiteral("LABELS"));
        seedList(0);
    }

    // The order list as order entry leaves it: demographics, insurance,
    // collection times, five procedure lines each. Each round has specimen
    // ids of its own, so that each send has an order id of its own.
    void seedList(int round)
    {
        dm->ibdb.execute(
            QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, AGE, AGEU, BDATE, RLABID, "
                "PHYSICIAN, EXLABID, LOCATION, ROOM, SS, INSID, MEMBERID, PAYERID, XLIST) VALUES "
                "(:I, :I, 'PATIENT' || :I, 'JANE', 'F', 34, 'Y', '1990-03-04', "
                "'%2' || LPAD(:I, 4, '0'), 'DR SMITH', 'EX' || :I, 'WARD 3', '12', '123-45-' || "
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
                "'XMISC'); "
                "I = I + 1; END END")
                .arg(Patients)
                .arg(QStringLiteral("%1BN").arg(round, 2, 10, QLatin1Char('0'))));
        dm->tbPats.close();
        dm->tbPats.open();
        dm->RefreshPatientProcedures();
    }

    // gzip -9 | base64 | curl of the ORDER.XML on disk; seconds, or a
    // negative figure with the shell's complaint in `error`.
    double curlPipeline(QByteArray& error)
    {
        const QString script =
            QStringLiteral("gzip -9 -c '%1' | base64 -w0 > '%2' && curl -sS --fail --cacert '%3' "
                           "-u '%4:%5' --data-urlencode ACCOUNT=1234 --data-urlencode ID=00BN0001 "
                           "--data-urlencode ORDER@'%2' --data-urlencode DB=127.0.0.1:VELTRAN "
                           "-o /dev/null '%6/ORDER'")
                .arg(folder.file(QStringLiteral("ORDER.XML")),
                     folder.file(QStringLiteral("packed.b64")), LabsimProcess::caFile(),
                     LabsimProcess::user(), LabsimProcess::password(), sim.serviceUrl());
        return timedPipeline(script, error);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Marks the moments the send passes: the panel hides once the list is
// confirmed (the exchange is over), and the confirmation is told once the
// list is cleared, before its papers print.
class TimedProgress final : public SendProgress
{
public:
    QElapsedTimer clock;
    qint64 exchangedNs = -1;
    qint64 clearedNs = -1;

    void showPanel(const QString&) override {}
    void hidePanel() override
    {
        if (exchangedNs < 0)
            exchangedNs = clock.nsecsElapsed();
    }
    void setFinalList(bool) override {}
    void listConfirmed(const QString&, const QString&) override
    {
        clearedNs = clock.nsecsElapsed();
    }
};

// Medians of the comparisons, for the summary at the end.
double exchangeSeconds = 0;
double exchangeCurlSeconds = 0;
double wholeSendSeconds = 0;
double wholeSendCurlSeconds = 0;
double wholeSendPeakMb = 0;
QString sendLoad;
QString wholeSendLoad;
// The curl pipeline's turn after a run of the subject that took
// subjectSeconds: its time joins the anchor's, and the iteration counts the
// subject's; false, with the benchmark stopped, when curl failed.
bool anchorTurn(benchmark::State& state, Setup& s, double subjectSeconds,
                std::vector<double>& anchor)
{
    QByteArray error;
    const double curl = s.curlPipeline(error);
    if (curl < 0) {
        state.SkipWithError(error.constData());
        return false;
    }
    anchor.push_back(curl);
    state.SetIterationTime(subjectSeconds);
    return true;
}

} // namespace

// The exchange (export, "/ORDER", confirmation) and the curl pipeline in
// turns.
static void BM_SendVsCurl(benchmark::State& state)
{
    Setup& s = setup();
    const SendParts parts = SendPartsOf(*s.dm);
    std::vector<double> subject;
    std::vector<double> anchor;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const OrderExport exported =
            ExportOrderList(parts.db, parts.accountNo, parts.folder.orderList);
        const bool sent = exported.ok && SendOrder(parts.lab, parts.folder, exported.orderId).ok();
        const bool confirmed = sent && ConfirmOrder(parts.lab, exported.orderId, 0).confirmed();
        subject.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (!confirmed || exported.labIds.size() != Patients) {
            state.SkipWithError("the list was not confirmed");
            return;
        }
        if (!anchorTurn(state, s, subject.back(), anchor))
            return;
    }
    exchangeSeconds = median(subject);
    exchangeCurlSeconds = median(anchor);
    sendLoad = loadAverage();
    state.counters["send_s"] = exchangeSeconds;
    state.counters["curl_s"] = exchangeCurlSeconds;
    state.counters["ratio"] = exchangeSeconds / exchangeCurlSeconds;
}
BENCHMARK(BM_SendVsCurl)->Unit(benchmark::kMillisecond)->Iterations(Rounds)->UseManualTime();

// The parts of the exchange, to see where its time goes.
static void BM_SendParts(benchmark::State& state)
{
    const SendParts parts = SendPartsOf(*setup().dm);
    const int part = int(state.range(0));
    const auto exportList = [&parts] {
        return ExportOrderList(parts.db, parts.accountNo, parts.folder.orderList);
    };
    const OrderExport exported = exportList();
    for (auto _ : state) {
        bool ok = true;
        if (part == 0)
            ok = exportList().ok;
        else if (part == 1)
            ok = SendOrder(parts.lab, parts.folder, exported.orderId).ok();
        else
            ok = ConfirmOrder(parts.lab, exported.orderId, 0).confirmed();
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
    ->Iterations(Rounds)
    ->UseRealTime();

// The whole send as "Send Final List" runs it: the exchange, the list
// cleared, the bag labels and the final order list printed; in turns with
// the curl pipeline. Each round sends a freshly entered list.
static void BM_SendFinalList(benchmark::State& state)
{
    if (!PrintCapture::available()) {
        state.SkipWithError(PrintCapture::rigMissingText().toUtf8().constData());
        return;
    }
    Setup& s = setup();
    TDM& dm = *s.dm;
    std::vector<double> subject;
    std::vector<double> anchor;
    std::vector<double> exchanged;
    std::vector<double> cleared;
    int round = 0;
    for (auto _ : state) {
        ++round;
        ClearAllOrders(dm);
        s.seedList(round);
        TimedProgress progress;
        progress.clock.start();
        const SendOutcome outcome =
            SendFinalList(SendPartsOf(dm), {1, QStringLiteral("Vs 10.0-WS-3")}, progress);
        subject.push_back(double(progress.clock.nsecsElapsed()) / 1e9);
        exchanged.push_back(double(progress.exchangedNs) / 1e9);
        cleared.push_back(double(progress.clearedNs - progress.exchangedNs) / 1e9);
        if (outcome.result != SendResult::Confirmed || outcome.patientsSent != Patients ||
            !outcome.paperFailures.isEmpty()) {
            state.SkipWithError("the list was not confirmed, or a paper did not print");
            return;
        }
        if (!anchorTurn(state, s, subject.back(), anchor))
            return;
    }
    wholeSendSeconds = median(subject);
    wholeSendCurlSeconds = median(anchor);
    wholeSendPeakMb = peakMegabytes();
    wholeSendLoad = loadAverage();
    state.counters["send_s"] = wholeSendSeconds;
    state.counters["exchange_s"] = median(exchanged);
    state.counters["clearing_s"] = median(cleared);
    state.counters["curl_s"] = wholeSendCurlSeconds;
    state.counters["peak_mb"] = wholeSendPeakMb;
    // the list the benchmarks before it read
    ClearAllOrders(dm);
    s.seedList(0);
}
BENCHMARK(BM_SendFinalList)->Unit(benchmark::kMillisecond)->Iterations(Rounds)->UseManualTime();

int main(int argc, char** argv)
{
    // the final order list is drawn: fonts need a GUI application
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (exchangeSeconds > 0 && exchangeCurlSeconds > 0)
        std::printf("send of %d patients (export, /ORDER, confirmation), median of %d: %.3f s; "
                    "gzip -9 | base64 | curl: %.3f s; ratio %.2f (goal 1.2); load %s\n",
                    Patients, Rounds, exchangeSeconds, exchangeCurlSeconds,
                    exchangeSeconds / exchangeCurlSeconds, qPrintable(sendLoad));
    if (wholeSendSeconds > 0)
        std::printf("whole send of %d patients (cleared, bag labels and final list printed), "
                    "median of %d: %.3f s (goal 1.5 s), peak %.0f MB; gzip -9 | base64 | curl: "
                    "%.3f s; load %s\n",
                    Patients, Rounds, wholeSendSeconds, wholeSendPeakMb, wholeSendCurlSeconds,
                    qPrintable(wholeSendLoad));
    return 0;
}
