// Report speed: the order list of about 100 pages and the barcode order
// sheet of 500 patients, each produced from a local list on a real embedded
// database and written as PDF; beside each, in the same run, the time
// QPdfWriter takes to write as many blank pages (the counter "ratio" is
// the report's time over that baseline), and the time the same number of
// pages of text takes drawn straight with QPainter (counter "text_ratio",
// goal at most 1.5). The runs of 2,000 patients also
// print the peak memory of the process (counter "peak_mb", goal at most
// 80 MB); run each alone to see its own peak:
//     build/bench/bench_reports
//     build/bench/bench_reports --benchmark_filter=OrderListToPdf2000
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
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <sys/resource.h>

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

// The peak resident memory of this process so far, in megabytes.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The anchor of a report: as many Letter pages of as many lines of text,
// drawn straight with QPainter on QPdfWriter (one patient's line of name,
// ids and procedures each), the fastest of a few runs.
double textPagesMs(int pages, int linesEach)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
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
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(benchmark::State& state, const std::function<PageDocument()>& produce)
{
    int pages = 0;
    qint64 producing = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        QElapsedTimer part;
        part.start();
        const PageDocument doc = produce();
        producing += part.nsecsElapsed();
        QByteArray pdf = doc.toPdf();
        benchmark::DoNotOptimize(pdf);
        pages = doc.pageCount();
    }
    const double reportMs = timer.nsecsElapsed() / 1e6 / double(state.iterations());
    state.counters["produce_ms"] = producing / 1e6 / double(state.iterations());
    // before the anchors draw anything
    state.counters["peak_mb"] = peakMegabytes();
    const double blank = blankPagesMs(pages);
    state.counters["pages"] = pages;
    state.counters["blank_ms"] = blank;
    state.counters["ratio"] = reportMs / blank;
    // the goal: at most 1.5 times the same amount of text drawn straight
    const double text = textPagesMs(pages, 40);
    state.counters["text_ms"] = text;
    state.counters["text_ratio"] = reportMs / text;
}

void BM_OrderListToPdf(benchmark::State& state)
{
    // five lines and a gap a patient: about 100 pages
    static ReportBench bench(470, 5);
    OrderListRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return OrderListDocument(bench.sources, request); });
}
BENCHMARK(BM_OrderListToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_BarcodeSheetToPdf(benchmark::State& state)
{
    static ReportBench bench(500, 3);
    BarcodeSheetRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return BarcodeSheetDocument(bench.sources, request); });
}
BENCHMARK(BM_BarcodeSheetToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A large site's day: 2,000 patients.
void BM_OrderListToPdf2000(benchmark::State& state)
{
    static ReportBench bench(2000, 3);
    OrderListRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return OrderListDocument(bench.sources, request); });
}
BENCHMARK(BM_OrderListToPdf2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BarcodeSheetToPdf2000(benchmark::State& state)
{
    static ReportBench bench(2000, 3);
    BarcodeSheetRequest request;
    request.versionCaption = QStringLiteral("Vs 10.0-BENCH-1");
    report(state, [&] { return BarcodeSheetDocument(bench.sources, request); });
}
BENCHMARK(BM_BarcodeSheetToPdf2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
