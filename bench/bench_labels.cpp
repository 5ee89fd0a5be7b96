// Label printing speed: a specimen label in EPL and in ZPL along the whole
// raw path of a printed label (command text, the job handed to the CUPS
// spooler, LastLabel.txt written), timed on the wall clock against the test
// rig's capture queue; and a drawn label with its barcode rendered to PDF.
// The raw benchmarks need the CUPS rig: scripts/rig.sh build/bench/bench_labels
#include "PrintCapture.h"
#include "app/labeldriver/LabelPage.h"
#include "app/labeldriver/Tagwell.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

namespace {

// A specimen label of five procedures, as the label operations build it.
void buildSpecimenLabel(TTagwell& d)
{
    d.BarCodeHeight = 80;
    d.BarCodeType = QStringLiteral("3");
    d.StartLabel();
    d.FontSize = 10;
    d.AddText(20, 18, QStringLiteral("[R] SAINT BARTHOLOMEW REGIONAL MEDICAL CENTER"));
    d.FontSize = 7;
    d.AddText(20, 123, QStringLiteral("DOE, JANE"));
    d.AddText(20, 143, QStringLiteral("ExLID:EXT-9/Rec:445"));
    d.AddText(20, 162, QStringLiteral("1234-00a1b2c3-HE Sex:F Age:34Y"));
    d.FontSize = 6;
    for (int i = 0; i < 5; ++i)
        d.AddText(20, 180 + 12 * i, QStringLiteral("(%1)CBC W/DIFF AND PLATELETS").arg(i + 1));
    d.AddBarCode(50, 40, QStringLiteral("00A1B2C3HE"));
}

void printedLabel(benchmark::State& state, const QString& mode)
{
    if (!PrintCapture::available()) {
        state.SkipWithError(PrintCapture::rigMissingText().toUtf8().constData());
        return;
    }
    const QString queue = QStringLiteral("LABELS");
    PrintCapture capture;
    QTemporaryDir folder;
    TTagwell driver(folder.path());
    driver.PrinterType = mode;
    driver.PrinterName = queue;
    for (auto _ : state) {
        buildSpecimenLabel(driver);
        driver.PrintLabel();
    }
    // every job reached the printer's side of the queue
    QElapsedTimer waited;
    waited.start();
    while (capture.newJobFiles(queue).size() < state.iterations() && waited.elapsed() < 60000)
        QThread::msleep(20);
    if (capture.newJobFiles(queue).size() != state.iterations())
        state.SkipWithError("not every label reached the capture queue");
    state.SetItemsProcessed(state.iterations());
}

void BM_EplSpecimenLabelPrinted(benchmark::State& state)
{
    printedLabel(state, QStringLiteral("E"));
}
BENCHMARK(BM_EplSpecimenLabelPrinted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

void BM_ZplSpecimenLabelPrinted(benchmark::State& state)
{
    printedLabel(state, QStringLiteral("Z"));
}
BENCHMARK(BM_ZplSpecimenLabelPrinted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200);

void BM_GraphicSpecimenLabelToPdf(benchmark::State& state)
{
    for (auto _ : state) {
        LabelPage page;
        page.begin(300, 300, 2.25, QStringLiteral("Veltran Tagwell v2"));
        page.addText(20, 18, QStringLiteral("[R] SAINT BARTHOLOMEW REGIONAL"), 10);
        page.addText(20, 123, QStringLiteral("DOE, JANE"), 7);
        page.addText(20, 143, QStringLiteral("ExLID:EXT-9/Rec:445"), 7);
        page.addText(20, 162, QStringLiteral("1234-00a1b2c3-HE Sex:F Age:34Y"), 7);
        for (int i = 0; i < 5; ++i)
            page.addText(20, 180 + 12 * i, QStringLiteral("(%1)CBC W/DIFF").arg(i + 1), 6);
        page.addBarcode(BarcodeSymbology::Code39, "00A1B2C3HE", 50.0 / 300, 40.0 / 300 + 0.03125,
                        80.0 / 300 - 0.015625);
        QByteArray pdf = page.toPdf();
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(BM_GraphicSpecimenLabelToPdf)->Unit(benchmark::kMillisecond);

} // namespace
