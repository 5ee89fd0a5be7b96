// Reports printed through the rig's CUPS queues: the report printer chosen
// by REPORT.PRINTER, and the job as the printer receives it (a PDF).
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "ReportFixture.h"
#include "platform/print/Printers.h"
#include "printing/reports/ContextReports.h"
#include "printing/reports/ReportPrinterChoice.h"

namespace {

// Two patients are added once the rig is up, so every report here has content.
class ReportPrinting : public PrintRigTest<ReportFixture>
{
protected:
    void SetUpOnRig() override { addPatients(2); }

    // Clears the current printer through the class-level setter, so one test's selection does not
    // carry over to the next.
    void TearDown() override { Spooler::setCurrentPrinter(QString()); }

    PageDocument orderList()
    {
        // Produces a preliminary list with the caption "Vs 10.0".
        return OrderListDocument(*dm, OrderListRequestOf(*dm, false, QStringLiteral("Vs 10.0")));
    }
};

} // namespace

TEST_F(ReportPrinting, theReportPrinterIsMatchedByWholeNameInAnyCase)
{
    struct Case
    {
        QString configured;
        QString printer;
        QString caption;
    };
    // The default printer's caption starts with "Office_Laser," while its printer name is just
    // "Office_Laser"; every unmatched case falls back to it.
    const QString fallback = DefaultPrinterName();
    ASSERT_TRUE(fallback.startsWith(QStringLiteral("Office_Laser,")));
    const Case cases[] = {
        {QStringLiteral("thermal_labels_2"), QStringLiteral("Thermal_Labels_2"),
         QStringLiteral("Thermal_Labels_2")},
        {QStringLiteral("OFFICE_LASER"), QStringLiteral("Office_Laser"),
         QStringLiteral("Office_Laser")},
        {QStringLiteral("Thermal"), QStringLiteral("Office_Laser"), fallback}, // part of a name
        {QStringLiteral("No Such Printer"), QStringLiteral("Office_Laser"), fallback},
        {QString(), QStringLiteral("Office_Laser"), fallback},
    };
    // Only a whole name matches, in any case: "Thermal" is part of a printer name and falls back,
    // as do an unknown name and an empty setting.
    for (const Case& c : cases) {
        const ReportPrinterChoice choice = ChooseReportPrinter(c.configured, Spooler());
        EXPECT_EQ(choice.printer, c.printer) << c.configured.toStdString();
        EXPECT_EQ(choice.caption, c.caption) << c.configured.toStdString();
    }
    // no printer at all: the report is still produced, printing says why not
    const ReportPrinterChoice none =
        ChooseReportPrinter(QStringLiteral("Nothing"), Spooler(PrintCapture::noDefaultServer()));
    // With no default on the server, the choice has no printer.
    EXPECT_EQ(none.printer, QString());
}

TEST_F(ReportPrinting, theOrderListPrintsAsAPdfJobOnTheReportPrinter)
{
    setConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("office_laser"));
    PrintCapture capture;
    PrintReport(*dm, orderList());
    // The lowercase "office_laser" reached the Office_Laser queue, which received a PDF.
    const QByteArray job = capture.nextJob(QStringLiteral("Office_Laser"));
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).constData();
    EXPECT_TRUE(pdfText(job).contains(QStringLiteral("Vs 10.0 - PRELIMINARY PATIENT LIST")));
    EXPECT_TRUE(pdfText(job).contains(QStringLiteral("PATIENT2, JANE")));
    // The document title is written into the PDF's information.
    EXPECT_TRUE(pdfInfo(job).contains(QStringLiteral("Remote Order List")));
    EXPECT_EQ(decodeBarcodesInPdf(job), QStringList{QStringLiteral("Code39\t00000")});
}

TEST_F(ReportPrinting, aDocumentKeepsThePrinterItWasProducedFor)
{
    setConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("Thermal_Labels_2"));
    // The sheet is produced while REPORT.PRINTER is Thermal_Labels_2.
    const PageDocument sheet = BarcodeSheetDocument(*dm, QStringLiteral("Vs 10.0"));
    // a drawn label and another setting in between
    Spooler().SelectPrinterByName(QStringLiteral("LABELS"));
    setConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("Office_Laser"));
    PrintCapture capture;
    PrintReport(*dm, sheet);
    const QByteArray job = capture.nextJob(QStringLiteral("Thermal_Labels_2"));
    ASSERT_TRUE(job.startsWith("%PDF"));
    QStringList symbols = decodeBarcodesInPdf(job).filter(QStringLiteral("PDF417"));
    symbols.removeDuplicates();
    // There are two distinct PDF417 symbols, one for each patient added on the rig.
    EXPECT_EQ(symbols.size(), 2);
    // No job reached the other queues.
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("Office_Laser")).isEmpty());
}
