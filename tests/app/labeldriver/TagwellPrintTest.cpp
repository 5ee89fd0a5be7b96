// Labels printed through the rig's CUPS queues, captured as the printer
// receives them.
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "TestFolder.h"
#include "app/labeldriver/Tagwell.h"
#include "platform/print/PrintErrors.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Fixture giving each test a fresh driver bound to a temporary folder; the driver writes its
// LastLabel.txt log there, and logText reads it back.
class TagwellPrint : public PrintRigTest<>
{
protected:
    // A small specimen-like label: two texts and a barcode.
    void buildLabel(TTagwell& d)
    {
        // BarCodeType and BarCodeHeight are set before StartLabel and used when AddBarCode runs.
        // Type "3" is the one the graphic test decodes as Code39, and height 80 shows up in the
        // EPL B line and in ZPL ^BCN,80.
        d.BarCodeType = QStringLiteral("3");
        d.BarCodeHeight = 80;
        d.StartLabel();
        // Each AddText call uses the FontSize current at that moment, so the two texts get
        // different sizes. In the expected jobs, 10 becomes EPL font 3 or ZPL ^ADN,25,12, and 7
        // becomes EPL font 2 or ZPL ^ADN,17,8.
        d.FontSize = 10;
        d.AddText(20, 18, QStringLiteral("[R] ACME CLINIC"));
        d.FontSize = 7;
        d.AddText(20, 123, QStringLiteral("DOE, JANE"));
        d.AddBarCode(50, 40, QStringLiteral("00A1B2C3RE"));
    }

    QString logText() const
    {
        // The log is read as Latin-1 so each byte maps to one character when compared with the
        // expected text.
        return QString::fromLatin1(folder_.read(QStringLiteral("LastLabel.txt")));
    }

    // Declared before driver_ so it is constructed first, because driver_ takes its path in its
    // initializer.
    TestFolder folder_;
    TTagwell driver_{folder_.path()};
};

// Preview stub that counts showLabel calls and keeps the item count and printer name from the
// latest call, so a test can tell a preview from a printed job.
class RecordingPreview : public LabelPreview
{
public:
    void showLabel(const LabelPage& page, const QString& printerName) override
    {
        ++shown;
        items = page.items().size();
        printer = printerName;
    }
    int shown = 0;
    qsizetype items = 0;
    QString printer;
};

} // namespace

TEST_F(TagwellPrint, freshInstanceFailsOnNoPrinterAndLogsNothing)
{
    // The capture is created before PrintLabel so any job that reached the LABELS queue would show
    // up as a new job file.
    PrintCapture capture;
    try {
        driver_.PrintLabel();
        FAIL() << "a job reached \"NO PRINTER\"";
    } catch (const ERAWPrintErrorPrinterName& e) {
        EXPECT_EQ(e.text(), QStringLiteral("The printer \"NO PRINTER\" is not available."));
    }
    // Neither a log nor a job appears, so the printer name is checked before anything is written
    // or sent.
    EXPECT_FALSE(QFile::exists(driver_.logFilePath()));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

TEST_F(TagwellPrint, eplJobArrivesByteForByteAndIsLogged)
{
    PrintCapture capture;
    driver_.PrinterName = QStringLiteral("LABELS");
    driver_.PrinterType = QStringLiteral("E");
    buildLabel(driver_);
    driver_.PrintLabel();
    // The EPL job starts with a bare newline, ends each command with one, and closes with P1.
    EXPECT_EQ(capture.nextJob(QStringLiteral("LABELS")),
              QByteArray("\nN\nq450\nD12\n"
                         "A20,18,0,3,1,1,N,\"[R] ACME CLINIC\"\n"
                         "A20,123,0,2,1,1,N,\"DOE, JANE\"\n"
                         "B50,40,0,3,2,4,80,N,\"00A1B2C3RE\"\n"
                         "P1\n"));
    // The log has a header naming the printer and mode, then the job with every newline turned
    // into CR LF; the job's leading newline gives the empty line after "Command:".
    EXPECT_EQ(logText(), QStringLiteral("Printer:(LABELS) PRINTER MODE:(E)\r\n"
                                        "Command:\r\n"
                                        "\r\n"
                                        "N\r\nq450\r\nD12\r\n"
                                        "A20,18,0,3,1,1,N,\"[R] ACME CLINIC\"\r\n"
                                        "A20,123,0,2,1,1,N,\"DOE, JANE\"\r\n"
                                        "B50,40,0,3,2,4,80,N,\"00A1B2C3RE\"\r\n"
                                        "P1\r\n"));
    // PrintLabel leaves the buffer; the next StartLabel replaces it.
    EXPECT_TRUE(driver_.commandBuffer().endsWith(QStringLiteral("\"00A1B2C3RE\"\n")));
}

TEST_F(TagwellPrint, zplJobArrivesByteForByteAndIsLogged)
{
    PrintCapture capture;
    driver_.PrinterName = QStringLiteral("Thermal_Labels_2");
    driver_.PrinterType = QStringLiteral("ZPL2");
    buildLabel(driver_);
    driver_.PrintLabel();
    // ZPL commands carry no newlines, so the log holds the whole job on one line followed by a
    // single CR LF.
    const QByteArray job("^XA^PW450~SD12^PR3^LH1,1"
                         "^FO20,18^ADN,25,12^FD[R] ACME CLINIC^FS"
                         "^FO20,123^ADN,17,8^FDDOE, JANE^FS"
                         "^FO50,40^BCN,80^FD00A1B2C3RE^FS"
                         "^XZ");
    EXPECT_EQ(capture.nextJob(QStringLiteral("Thermal_Labels_2")), job);
    EXPECT_EQ(logText(), QStringLiteral("Printer:(Thermal_Labels_2) PRINTER MODE:(ZPL2)\r\n"
                                        "Command:\r\n") +
                             QString::fromLatin1(job) + QStringLiteral("\r\n"));
}

TEST_F(TagwellPrint, emptyPrinterNameGoesToTheDefaultPrinter)
{
    PrintCapture capture;
    // An empty name sends the job to the rig's default queue. The log header records the name as
    // given, empty, together with mode E, which is what a fresh instance uses.
    driver_.PrinterName.clear();
    buildLabel(driver_);
    driver_.PrintLabel();
    EXPECT_TRUE(capture.nextJob(QStringLiteral("Office_Laser")).startsWith("\nN\nq450"));
    EXPECT_TRUE(logText().startsWith(QStringLiteral("Printer:() PRINTER MODE:(E)\r\n")));
}

TEST_F(TagwellPrint, noDefaultPrinterIsAnErrorAndKeepsTheOldLog)
{
    // An earlier log is seeded so the test can show that a failed print leaves it untouched
    // instead of truncating it.
    folder_.write(QStringLiteral("LastLabel.txt"), "earlier label\r\n");
    // This server has no default printer, so the empty name below cannot be resolved.
    driver_.setSpooler(Spooler(PrintCapture::noDefaultServer()));
    driver_.PrinterName.clear();
    buildLabel(driver_);
    try {
        driver_.PrintLabel();
        FAIL() << "printed without a default printer";
    } catch (const ERAWPrintErrorPrinterName& e) {
        EXPECT_EQ(e.text(), QStringLiteral("No default printer found."));
    }
    EXPECT_EQ(logText(), QStringLiteral("earlier label\r\n"));
}

TEST_F(TagwellPrint, jobRefusedByTheQueueIsAnErrorAndNotLogged)
{
    // The closed queue lives on this server. Both raw modes are tried, and each refusal raises the
    // same error naming the document.
    driver_.setSpooler(Spooler(PrintCapture::noDefaultServer()));
    driver_.PrinterName = QStringLiteral("Closed_Queue");
    for (const QString& type : {QStringLiteral("E"), QStringLiteral("Z")}) {
        driver_.PrinterType = type;
        buildLabel(driver_);
        try {
            driver_.PrintLabel();
            ADD_FAILURE() << "a closed queue took the job";
        } catch (const ERAWPrintError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Error printing the document \"Corvane Tagwell\"."));
        }
    }
    // A refused job writes no log in either mode.
    EXPECT_FALSE(QFile::exists(driver_.logFilePath()));
}

TEST_F(TagwellPrint, graphicLabelPrintsAsPdfWhoseBarcodeDecodes)
{
    PrintCapture capture;
    driver_.PrinterName = QStringLiteral("labels");
    driver_.PrinterType = QStringLiteral("G");
    buildLabel(driver_);
    // currentPrinter already resolves the lower-case name to the LABELS queue before PrintLabel;
    // in graphic mode the job arrives as a PDF.
    EXPECT_EQ(driver_.currentPrinter(), QStringLiteral("LABELS"));
    driver_.PrintLabel();
    const QByteArray pdf = capture.nextJob(QStringLiteral("LABELS"));
    ASSERT_TRUE(pdf.startsWith("%PDF")) << pdf.left(40).constData();
    // The decoder reports the symbology and the payload separated by a tab.
    EXPECT_EQ(decodeBarcodesInPdf(pdf), QStringList{QStringLiteral("Code39\t00A1B2C3RE")});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("[R] ACME CLINIC"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DOE, JANE"))) << text.toStdString();
    EXPECT_TRUE(pdfInfo(pdf).contains(QStringLiteral("Veltran Tagwell v2")))
        << pdfInfo(pdf).toStdString();
    EXPECT_FALSE(QFile::exists(driver_.logFilePath())) << "graphic labels are not logged";
}

TEST_F(TagwellPrint, graphicModeSelectsThePrinterByPartOfItsName)
{
    // On this server no queue is named LABELS exactly. The name is matched against part of a queue
    // name regardless of case, which gives Thermal_Labels_2.
    driver_.setSpooler(Spooler(PrintCapture::noDefaultServer()));
    driver_.PrinterName = QStringLiteral("LABELS");
    driver_.PrinterType = QStringLiteral("G");
    driver_.StartLabel();
    EXPECT_EQ(driver_.currentPrinter(), QStringLiteral("Thermal_Labels_2"));
    // Raw queues report no resolution: the label printer's 200 dots per inch.
    EXPECT_EQ(driver_.page().dpiX(), 200);
}

TEST_F(TagwellPrint, graphicFontPrefixChangesTheSizeForLaterTexts)
{
    driver_.PrinterName = QStringLiteral("LABELS");
    driver_.PrinterType = QStringLiteral("G");
    driver_.FontSize = 10;
    driver_.StartLabel();
    // A numeric prefix before "|" sets FontSize for this text and every later one. A non-numeric
    // prefix such as "x|" leaves it at 14.
    driver_.AddText(20, 18, QStringLiteral("14|HELLO"));
    driver_.AddText(20, 60, QStringLiteral("WORLD"));
    driver_.AddText(20, 90, QStringLiteral("x|SAME"));
    EXPECT_EQ(driver_.FontSize, 14);
    // StartLabel empties the page but keeps FontSize, so the next label's first text is 14 points.
    driver_.StartLabel();
    driver_.AddText(20, 18, QStringLiteral("NEXT LABEL"));
    ASSERT_EQ(driver_.page().items().size(), 1);
    EXPECT_EQ(driver_.page().items()[0].pointSize, 14);
    EXPECT_EQ(driver_.page().items()[0].text, QStringLiteral("NEXT LABEL"));
}

TEST_F(TagwellPrint, graphicBarcodeIsPlacedInInchesLowerAndShorter)
{
    driver_.PrinterName = QStringLiteral("LABELS");
    driver_.PrinterType = QStringLiteral("G");
    driver_.BarCodeType = QStringLiteral("3");
    driver_.BarCodeHeight = 80;
    driver_.StartLabel();
    driver_.AddBarCode(60, 40, QStringLiteral("ABC"));
    ASSERT_EQ(driver_.page().items().size(), 1);
    const LabelPage::Item& bar = driver_.page().items()[0];
    EXPECT_EQ(bar.symbology, BarcodeSymbology::Code39);
    // Positions are dots divided by 200 per inch. x 60 gives 0.3 inch. y 40 gives 0.2 plus 1/32,
    // which is 0.23125 inch. Height 80 gives 0.4 minus 1/64, which is 0.384375 inch.
    EXPECT_DOUBLE_EQ(bar.positionInches.x(), 60.0 / 200);
    EXPECT_DOUBLE_EQ(bar.positionInches.y(), 40.0 / 200 + 0.03125);
    EXPECT_DOUBLE_EQ(bar.heightInches, 80.0 / 200 - 0.015625);
}

TEST_F(TagwellPrint, previewShowsTheGraphicLabelInsteadOfPrinting)
{
    PrintCapture capture;
    RecordingPreview preview;
    driver_.setPreview(&preview);
    driver_.PrinterName = QStringLiteral("LABELS");
    driver_.PrinterType = QStringLiteral("G");
    // ShowForm set to exactly "T" sends the graphic label to the preview instead of the queue.
    driver_.ShowForm = QStringLiteral("T");
    buildLabel(driver_);
    driver_.PrintLabel();
    EXPECT_EQ(preview.shown, 1);
    // Three items: the two texts and the barcode from buildLabel.
    EXPECT_EQ(preview.items, 3);
    EXPECT_EQ(preview.printer, QStringLiteral("LABELS"));
    // jobs of a queue arrive in order: the next one is the marker sent now
    driver_.spooler().SendRawJob(QStringLiteral("LABELS"), QStringLiteral("marker"), "END");
    // Had the previewed label also been sent, nextJob would return its PDF ahead of this marker.
    EXPECT_EQ(capture.nextJob(QStringLiteral("LABELS")), QByteArray("END"));
    // Only exactly "T" previews.
    driver_.ShowForm = QStringLiteral("t");
    buildLabel(driver_);
    // With "t" the label prints: the preview count stays at 1 and exactly one PDF reaches the
    // queue.
    driver_.PrintLabel();
    EXPECT_EQ(preview.shown, 1);
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty()) << "one job only";
}
