// Label building speed: the EPL / ZPL command text of a specimen label, and
// a drawn label with its barcode rendered to PDF.
#include "printing/driver/LabelPage.h"
#include "printing/driver/Tagwell.h"

#include <QGuiApplication>
#include <QTemporaryDir>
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

void rawLabel(benchmark::State& state, const QString& mode)
{
    QTemporaryDir folder;
    TTagwell driver(folder.path(), Spooler(QStringLiteral("/nonexistent/cups.sock")));
    driver.PrinterType = mode;
    for (auto _ : state) {
        buildSpecimenLabel(driver);
        // the job as PrintLabel hands it to the spooler
        QByteArray job = (driver.commandBuffer() + QStringLiteral("P1\n")).toLatin1();
        benchmark::DoNotOptimize(job);
    }
}

void BM_EplSpecimenLabel(benchmark::State& state)
{
    rawLabel(state, QStringLiteral("E"));
}
BENCHMARK(BM_EplSpecimenLabel)->Unit(benchmark::kMicrosecond);

void BM_ZplSpecimenLabel(benchmark::State& state)
{
    rawLabel(state, QStringLiteral("Z"));
}
BENCHMARK(BM_ZplSpecimenLabel)->Unit(benchmark::kMicrosecond);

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

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
