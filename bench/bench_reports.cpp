// Report speed: the order list of about 100 pages and the barcode order
// sheet of 500 patients, each produced from a local list on a real embedded
// database and written as PDF; beside each, in the same run and in turns
// with it, the same number of pages of text drawn straight with QPainter on
// QPdfWriter (the anchor; counter "text_ratio", the medians' ratio, goal at
// most 1.5), and the time QPdfWriter takes to write as many blank pages
// (counter "ratio"). Each report runs at least five times, each run
// followed by a run of its anchor; the counters are medians, on the wall
// clock and in CPU time of the process ("cpu_ratio"), and the label names
// the load average at the end. The runs of 2,000 patients also print the
// peak memory of the process (counter "peak_mb", goal at most 80 MB); run
// each alone to see its own peak:
//     build/bench/bench_reports
//     build/bench/bench_reports --benchmark_filter=OrderListToPdf2000
#include "BenchMeasures.h"
#include "TestFolder.h"
#include "app/Account.h"
#include "app/ConfigStore.h"
#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/print/Spooler.h"
#include "printing/reports/BarcodeSheet.h"
#include "printing/reports/OrderListReport.h"
#include "printing/reports/ReportSources.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A program folder with a local list of `patients` patients of
// `linesEach` procedure lines each, and what the reports read.
struct ReportBench
{
    ReportBench(int patients, int linesEach)
    {
        folder.installDatabase();
        folder.installLogos();
        openTestDatabase(db, folder.file(QStringLiteral("WEBDAV_NEW.FDB")));
        Transaction work(db);
        db.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('HEM', 'HEMATOLOGY', 'HE')"));
        db.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('CHE', 'CHEMISTRY', 'CH')"));
        const char* const procedures[][4] = {
            {"CBC", "CBC W/DIFF AND PLATELETS", "HEM", "A"},
            {"ESR", "SEDIMENTATION RATE", "HEM", "A"},
            {"GLU", "GLUCOSE FASTING", "CHE", "R"},
            {"TSH", "THYROID STIMULATING HORMONE", "CHE", "F"},
            {"LIPID", "LIPID PANEL WITH DIRECT LDL CHOLESTEROL", "CHE", "R"},
            {"XMISC", "SEND-OUT", "CHE", "-"},
        };
        for (const auto& p : procedures)
            db.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                      "PARAM1) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(p[0]), QString::fromLatin1(p[1]),
                        QString::fromLatin1(p[2]), QString::fromLatin1(p[3])});
        for (int i = 1; i <= patients; ++i) {
            db.execute(
                QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, AGE, "
                               "AGEU, BDATE, RLABID, PHYSICIAN, NOTES, PARAMS) "
                               "VALUES (?, ?, ?, ?, 'F', 47, 'Y', ?, ?, 'DR. HOUSE', ?, ?)"),
                {i, i, QStringLiteral("LASTNAME%1").arg(i), QStringLiteral("FIRSTNAME"),
                 QDate(1977, 5, 17),
                 QStringLiteral("00BN%1").arg(i, 4, 36, QLatin1Char('0')).toUpper(),
                 QByteArray("FASTING SINCE 8 PM\r\nRIGHT ARM"),
                 QByteArray("P1=120/80\r\nP2=72 KG\r\n")});
            for (int l = 0; l < linesEach; ++l)
                db.executeProcedure(QStringLiteral("PROCEDURES_ADD"),
                                    {i, QString::fromLatin1(procedures[l % 6][0])});
        }
        work.commit();
        config.AddConfig(Config::UserAccount, QStringLiteral("1234"));
        account.AccountNo = QStringLiteral("1234");
        account.AccountName = QStringLiteral("SAINT BARTHOLOMEW REGIONAL MEDICAL CENTER");
    }

    TestFolder folder;
    Database db;
    ConfigStore config{db};
    Account account;
    SystemClock clock;
    Spooler spooler;
    ReportSources sources{db, config, account, clock, folder.path(), spooler};
};

// The fastest of a few runs of writing blank Letter pages with QPdfWriter.
double blankPagesMs(int pages)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                             QMarginsF(0, 0, 0, 0)));
            QPainter painter(&writer);
            for (int i = 1; i < pages; ++i)
                writer.newPage();
        }
        benchmark::DoNotOptimize(pdf);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The anchor of a report: as many Letter pages of as many lines of text,
// drawn straight with QPainter on QPdfWriter (one patient's line of name,
// ids and procedures each).
void drawTextPages(int pages, int linesEach)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10)));
        QPainter painter(&writer);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(9);
        painter.setFont(font);
        const int step = writer.height() / (linesEach + 2);
        int n = 0;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            painter.drawText(0, step,
                             QStringLiteral("SAINT BARTHOLOMEW REGIONAL MEDICAL "
                                            "CENTER  Order list  Page %1")
                                 .arg(page + 1));
            for (int line = 0; line < linesEach; ++line, ++n)
                painter.drawText(0, step * (line + 2),
                                 QStringLiteral("%1  LASTNAME%1, FIRSTNAME  F 47Y  05/17/1977 "
                                                " 00BN%2  CBC ESR GLU  DR. HOUSE")
                                     .arg(n)
                                     .arg(n, 4, 36, QLatin1Char('0')));
        }
    }
    benchmark::DoNotOptimize(pdf);
}

// Milliseconds on the wall clock and of CPU time of the process.
struct Spent
{
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename Work> Spent timed(Work&& work)
{
    const double cpu = cpuMs();
    QElapsedTimer timer;
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpu};
}

// The report produced and written as PDF, then its anchor of as many pages,
// in turns; the iteration time is the report's.
void report(benchmark::State& state, const std::function<PageDocument()>& produce)
{
    std::vector<double> wall, cpu, producing, writing, anchorWall, anchorCpu;
    int pages = 0;
    for (auto _ : state) {
        Spent made;
        const Spent whole = timed([&] {
            PageDocument doc;
            made = timed([&] { doc = produce(); });
            QByteArray pdf = doc.toPdf();
            benchmark::DoNotOptimize(pdf);
            pages = doc.pageCount();
        });
        wall.push_back(whole.wallMs);
        cpu.push_back(whole.cpuMs);
        producing.push_back(made.wallMs);
        writing.push_back(whole.wallMs - made.wallMs);
        state.SetIterationTime(whole.wallMs / 1e3);
        // the anchor's turn: the same number of pages of text
        const Spent anchor = timed([&] { drawTextPages(pages, 40); });
        anchorWall.push_back(anchor.wallMs);
        anchorCpu.push_back(anchor.cpuMs);
    }
    // the anchors draw far less than the reports: the peak is the reports'
    state.counters["peak_mb"] = peakMegabytes();
    state.counters["produce_ms"] = median(producing);
    state.counters["pdf_ms"] = median(writing);
    state.counters["pages"] = pages;
    const double blank = blankPagesMs(pages);
    state.counters["blank_ms"] = blank;
    state.counters["ratio"] = median(wall) / blank;
    // the goal: at most 1.5 times the same amount of text drawn straight
    state.counters["text_ms"] = median(anchorWall);
    state.counters["text_ratio"] = median(wall) / median(anchorWall);
    state.counters["cpu_ms"] = median(cpu);
    state.counters["text_cpu_ms"] = median(anchorCpu);
    state.counters["cpu_ratio"] = median(cpu) / median(anchorCpu);
    state.SetLabel(QStringLiteral("load %1").arg(loadAverage()).toStdString());
}

void BM_OrderListToPdf(benchmark::State& state)
{
    // five lines and a gap a patient: about 100 pages
    static ReportBench bench(470, 5);
    OrderListRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return OrderListDocument(bench.sources, request); });
}
BENCHMARK(BM_OrderListToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_BarcodeSheetToPdf(benchmark::State& state)
{
    static ReportBench bench(500, 3);
    BarcodeSheetRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return BarcodeSheetDocument(bench.sources, request); });
}
BENCHMARK(BM_BarcodeSheetToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// A large site's day: 2,000 patients.
void BM_OrderListToPdf2000(benchmark::State& state)
{
    static ReportBench bench(2000, 3);
    OrderListRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return OrderListDocument(bench.sources, request); });
}
BENCHMARK(BM_OrderListToPdf2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_BarcodeSheetToPdf2000(benchmark::State& state)
{
    static ReportBench bench(2000, 3);
    BarcodeSheetRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return BarcodeSheetDocument(bench.sources, request); });
}
BENCHMARK(BM_BarcodeSheetToPdf2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

} // namespace
