// The printer settings window and the label preview, on a real database and
// the rig's CUPS server.
#include "NamedChild.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "TestFolder.h"
#include "app/ConfigStore.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "printing/windows/LabelPageView.h"
#include "printing/windows/TfPrint.h"
#include "printing/windows/TftagwellNew.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Gives each test a database copy from the test folder, a config store on it and a spooler on the
// rig's main server.
class PrinterWindows : public PrintRigTest<>
{
protected:
    void SetUpOnRig() override { openTestDatabase(db_, folder_.installDatabase()); }
    QString stored(const char* key) { return config_.GetConfig(QString::fromLatin1(key)); }

    TestFolder folder_;
    Database db_;
    // Declared after db_, which it is built on, so it is constructed second.
    ConfigStore config_{db_};
    Spooler spooler_{PrintCapture::mainServer()};
};

} // namespace

TEST_F(PrinterWindows, settingsWindowLoadsTheStoredChoices)
{
    // The stored names differ in case from the queue names, which checks that loading matches them
    // in any case.
    config_.AddConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("thermal_labels_2"));
    config_.AddConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("LABELS"));
    config_.AddConfig(QStringLiteral("BARCODE.SIZE"), QStringLiteral("2.5"));
    config_.AddConfig(QStringLiteral("BARCODE.DRIVER"), QStringLiteral("G"));
    TfPrint window(config_, spooler_);
    window.FormCreate();
    EXPECT_EQ(window.size(), QSize(629, 624));
    EXPECT_EQ(named<QLabel>(&window, "Label1")->text(), QStringLiteral("  Select Printers"));
    const QStringList all{QStringLiteral("LABELS"), QStringLiteral("Office_Laser"),
                          QStringLiteral("Thermal_Labels_2")};
    const auto* labelPrinters = named<QButtonGroup>(&window, "rgPrinters1");
    const auto* reportPrinters = named<QButtonGroup>(&window, "rgPrinters2");
    EXPECT_EQ(window.printerEntries(labelPrinters), all);
    EXPECT_EQ(window.printerEntries(reportPrinters), all);
    EXPECT_EQ(window.selectedPrinter(labelPrinters), QStringLiteral("Thermal_Labels_2"));
    EXPECT_EQ(window.selectedPrinter(reportPrinters), QStringLiteral("LABELS"));
    EXPECT_EQ(spooler_.currentPrinter(), QStringLiteral("LABELS"))
        << "the report printer is current";
    EXPECT_DOUBLE_EQ(named<QDoubleSpinBox>(&window, "bcSize")->value(), 2.5);
    // Margins that are not stored show 20 and 50.
    EXPECT_EQ(named<QSpinBox>(&window, "bcTextM")->value(), 20);
    EXPECT_EQ(named<QSpinBox>(&window, "bcBcMargin")->value(), 50);
    // Driver "G" checks the graphic box; the preview box stays unchecked because nothing is stored
    // for it.
    EXPECT_TRUE(named<QCheckBox>(&window, "cbGraph")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(&window, "cbPreview")->isChecked());
    // loading stores nothing
    EXPECT_EQ(stored("BARCODE.TEXTMARGIN"), QString());
}

TEST_F(PrinterWindows, settingsWindowStoresEveryChoiceAtOnce)
{
    // A printer no longer on the server, and a driver value that leaves the graphic box unchecked.
    config_.AddConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("GONE"));
    config_.AddConfig(QStringLiteral("BARCODE.DRIVER"), QStringLiteral("Z"));
    TfPrint window(config_, spooler_);
    window.FormCreate();
    auto* labelPrinters = named<QButtonGroup>(&window, "rgPrinters1");
    auto* labelWidth = named<QDoubleSpinBox>(&window, "bcSize");
    auto* graphic = named<QCheckBox>(&window, "cbGraph");
    EXPECT_EQ(window.selectedPrinter(labelPrinters), QString()) << "a printer no longer there";
    EXPECT_EQ(spooler_.currentPrinter(), QStringLiteral("Office_Laser"))
        << "no report printer: default";
    EXPECT_FALSE(graphic->isChecked());
    EXPECT_EQ(stored("BARCODE.DRIVER"), QStringLiteral("Z")) << "Z stays until the box is clicked";

    // Each click and value change is stored at once, so the settings can be read with no save
    // step.
    window.clickPrinter(labelPrinters, QStringLiteral("LABELS"));
    window.clickPrinter(named<QButtonGroup>(&window, "rgPrinters2"),
                        QStringLiteral("Office_Laser"));
    labelWidth->setValue(2.5);
    named<QSpinBox>(&window, "bcTextM")->setValue(30);
    named<QSpinBox>(&window, "bcBcMargin")->setValue(45);
    // A click checks the box and stores "G"; the second click unchecks it and stores "E".
    graphic->click();
    EXPECT_EQ(stored("BARCODE.DRIVER"), QStringLiteral("G"));
    graphic->click();
    named<QCheckBox>(&window, "cbPreview")->click();
    EXPECT_EQ(stored("BARCODE.PRINTER"), QStringLiteral("LABELS"));
    EXPECT_EQ(stored("REPORT.PRINTER"), QStringLiteral("Office_Laser"));
    EXPECT_EQ(stored("BARCODE.SIZE"), QStringLiteral("2.5"));
    EXPECT_EQ(stored("BARCODE.TEXTMARGIN"), QStringLiteral("30"));
    EXPECT_EQ(stored("BARCODE.BCMARGIN"), QStringLiteral("45"));
    EXPECT_EQ(stored("BARCODE.DRIVER"), QStringLiteral("E"));
    EXPECT_EQ(stored("BARCODE.PREVIEW"), QStringLiteral("T"));
    labelWidth->setValue(2.0);
    // A size of 2.0 is stored as "2", with no decimal part.
    EXPECT_EQ(stored("BARCODE.SIZE"), QStringLiteral("2"));
}

TEST_F(PrinterWindows, settingsWindowRejectsANonNumericStoredSize)
{
    // Each key in turn holds "wide", which makes FormCreate throw; the key is then reset to "1" so
    // that the next key is tested alone.
    for (const char* key : {"BARCODE.SIZE", "BARCODE.BCMARGIN", "BARCODE.TEXTMARGIN"}) {
        config_.AddConfig(QString::fromLatin1(key), QStringLiteral("wide"));
        TfPrint window(config_, spooler_);
        EXPECT_THROW(window.FormCreate(), KestrovaError) << key;
        config_.AddConfig(QString::fromLatin1(key), QStringLiteral("1"));
    }
}

TEST_F(PrinterWindows, previewShowsTheLabelAndPrintsOrSavesIt)
{
    LabelPage page;
    // A label page with one text and one Code 39 barcode, shown later for the LABELS printer.
    page.begin(300, 300, 2.25, QStringLiteral("Veltran Tagwell v2"));
    page.addText(20, 18, QStringLiteral("[R] ACME CLINIC"), 10);
    page.addBarcode(BarcodeSymbology::Code39, "00A1B2C3HE", 50.0 / 300, 40.0 / 300 + 0.03125,
                    80.0 / 300 - 0.015625);
    spooler_.SelectPrinterByName(QStringLiteral("LABELS"));

    TftagwellNew preview(spooler_);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Label Preview"));
    EXPECT_EQ(preview.size(), QSize(714, 480));
    auto* printer = named<QLabel>(&preview, "lbl1");
    auto* label = named<LabelPageView>(&preview, "Page");
    auto* print = named<QPushButton>(&preview, "btn1");
    // Before a label is shown, the printer caption is a placeholder and the view zoom is 300.
    EXPECT_EQ(printer->text(), QStringLiteral("<<Printer>>"));
    EXPECT_EQ(label->zoom(), 300);
    preview.showLabel(page, QStringLiteral("LABELS"));
    EXPECT_TRUE(preview.isVisible());
    EXPECT_FALSE(preview.isModal());
    // The window is shown without being modal, and the caption names the printer passed in with
    // the page.
    EXPECT_EQ(printer->text(), QStringLiteral("LABELS"));
    EXPECT_EQ(print->text(), QStringLiteral("Print Label"));

    // what the window shows decodes too
    const QImage shown = label->grab().toImage();
    EXPECT_EQ(decodeBarcodes(shown), QStringList{QStringLiteral("Code39\t00A1B2C3HE")});

    PrintCapture capture;
    // Print Label sends the page as a PDF job to LABELS.
    print->click();
    const QByteArray pdf = capture.nextJob(QStringLiteral("LABELS"));
    EXPECT_EQ(decodeBarcodesInPdf(pdf), QStringList{QStringLiteral("Code39\t00A1B2C3HE")});

    const QString path = folder_.file(QStringLiteral("label.pdf"));
    preview.saveAsPdf(path);
    EXPECT_EQ(decodeBarcodesInPdf(folder_.read(QStringLiteral("label.pdf"))),
              QStringList{QStringLiteral("Code39\t00A1B2C3HE")});
    // A path in a missing folder makes the save throw.
    EXPECT_THROW(preview.saveAsPdf(folder_.file(QStringLiteral("no/such/folder/x.pdf"))),
                 KestrovaError);
}

TEST_F(PrinterWindows, previewWithoutAnyPrinterAsksToSelectOne)
{
    // A spooler whose server has no default printer.
    Spooler none(PrintCapture::noDefaultServer());
    TftagwellNew preview(none);
    preview.show();
    EXPECT_EQ(named<QLabel>(&preview, "lbl1")->text(), QStringLiteral("** Select Printer **"));
}

TEST_F(PrinterWindows, driverPreviewsIntoTheWindowWhenAskedAndPrintsNothing)
{
    TftagwellNew preview(spooler_);
    TTagwell driver(folder_.path(), spooler_);
    driver.setPreview(&preview);
    // A graphic driver with preview on; the name "thermal" shows as Thermal_Labels_2 in the
    // preview.
    driver.PrinterType = QStringLiteral("G");
    driver.PrinterName = QStringLiteral("thermal");
    driver.ShowForm = QStringLiteral("T");
    PrintCapture capture;
    driver.StartLabel();
    driver.AddText(20, 18, QStringLiteral("PREVIEW ONLY"));
    driver.AddBarCode(50, 40, QStringLiteral("00A1B2C3RE"));
    driver.PrintLabel();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(named<QLabel>(&preview, "lbl1")->text(), QStringLiteral("Thermal_Labels_2"));
    // With a preview window set and ShowForm "T", printing fills the preview with two items, the
    // text and the barcode.
    EXPECT_EQ(named<LabelPageView>(&preview, "Page")->page().items().size(), 2);
    // jobs of a queue arrive in order: the next one is the marker sent now
    spooler_.SendRawJob(QStringLiteral("Thermal_Labels_2"), QStringLiteral("marker"), "END");
    // The marker was sent after the print, and a queue's jobs arrive in order, so receiving it
    // first proves that PrintLabel sent nothing.
    EXPECT_EQ(capture.nextJob(QStringLiteral("Thermal_Labels_2")), QByteArray("END"));
}
