/*
 * Checks Spooler against two CUPS test servers named by PrintCapture: one whose default printer is
 * Office_Laser and one with no default and a queue that refuses jobs. Each test builds a
 * PrintCapture and compares the job files that arrive at a queue byte for byte, or checks that
 * none arrive. The tests cover listing printers, finding the default, raw jobs, PDF jobs streamed
 * through a QIODevice, failures, selection by name and resolution. Failures are compared by the
 * text of the exception, which errorText catches.
 */
#include "platform/print/Spooler.h"

#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "platform/print/PrintErrors.h"

#include <QIODevice>
#include <algorithm>
#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

// One Spooler for each test server, built fresh for each test.
class SpoolerTest : public PrintRigTest<>
{
protected:
    Spooler main_{PrintCapture::mainServer()};
    Spooler noDefault_{PrintCapture::noDefaultServer()};
};

// The name of the last completed job of a queue, as the server recorded it.
QString lastJobTitle(const QString& server, const char* queue)
{
    // Connects in the clear on the IPP port, trying one attempt with a 30-second timeout.
    http_t* http = httpConnect2(server.toLocal8Bit().constData(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes completed jobs, and 0 asks for every user's jobs. When the count
    // is zero or negative the loop does not run and the title stays empty.
    const int count = cupsGetJobs2(http, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    QString title;
    int newest = -1;
    for (int i = 0; i < count; ++i) {
        // The highest job id is taken as the newest job.
        if (jobs[i].id > newest) {
            newest = jobs[i].id;
            title = QString::fromUtf8(jobs[i].title);
        }
    }
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return title;
}

// Runs action and returns the text of a caught E. Exceptions of other types pass through, and "(no
// error)" makes a missing throw show up as a failed comparison.
template <typename E, typename F> QString errorText(F&& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.text();
    }
    return QStringLiteral("(no error)");
}

} // namespace

TEST_F(SpoolerTest, listsTheInstalledPrintersAndTheDefault)
{
    EXPECT_EQ(main_.printers(),
              (QStringList{QStringLiteral("LABELS"), QStringLiteral("Office_Laser"),
                           QStringLiteral("Thermal_Labels_2")}));
    EXPECT_EQ(main_.GetDefaultPrinterName(), QStringLiteral("Office_Laser"));
    EXPECT_EQ(noDefault_.printers(),
              (QStringList{QStringLiteral("Closed_Queue"), QStringLiteral("Office_Laser"),
                           QStringLiteral("Thermal_Labels_2")}));
    EXPECT_EQ(errorText<ERAWPrintErrorPrinterName>([&] { noDefault_.GetDefaultPrinterName(); }),
              QStringLiteral("No default printer found."));
    // A server that cannot be reached lists no printers and gives the same "no default" message,
    // not a connection error.
    const Spooler dead(QStringLiteral("/nonexistent/cups.sock"));
    EXPECT_TRUE(dead.printers().isEmpty());
    EXPECT_EQ(errorText<ERAWPrintErrorPrinterName>([&] { dead.GetDefaultPrinterName(); }),
              QStringLiteral("No default printer found."));
}

TEST_F(SpoolerTest, rawJobArrivesByteForByteWithItsTitle)
{
    PrintCapture capture;
    // CR LF, bytes above 127 and, in the lines after this, a NUL and 0xff show that the raw job
    // passes unchanged and is not cut at the NUL.
    QByteArray data("\nN\nq450\nD12\nA20,18,0,3,1,1,N,\"\xe9t\xe9\"\r\n");
    data.append('\0');
    data.append("\xff\x01P1\n");
    main_.SendRawJob(QStringLiteral("LABELS"), QStringLiteral("Corvane Tagwell"), data);
    EXPECT_EQ(capture.nextJob(QStringLiteral("LABELS")), data);
    EXPECT_EQ(lastJobTitle(PrintCapture::mainServer(), "LABELS"),
              QStringLiteral("Corvane Tagwell"));
}

// A document written onto the job as it is produced arrives whole, however
// it is cut into writes (small ones gathered, large ones passed on); one
// whose writing fails is cancelled and nothing of it arrives.
TEST_F(SpoolerTest, streamedPdfArrivesWholeOrNotAtAll)
{
    PrintCapture capture;
    QByteArray document("%PDF-1.4\n");
    // Small object lines are added until the document passes 300 KiB, and then a 200 KiB block
    // follows.
    for (int i = 0; document.size() < 300 * 1024; ++i)
        document.append(QByteArray::number(i) + " 0 obj << /Length 12 >> endobj\n");
    const QByteArray large(200 * 1024, 'x');
    document.append(large);
    main_.SendPdfJob(QStringLiteral("LABELS"), QStringLiteral("Order List"), [&](QIODevice& job) {
        const qsizetype head = document.size() - large.size();
        // The head is written in 7-byte pieces, with a shorter last piece, and the large block
        // goes in a single write.
        for (qsizetype at = 0; at < head; at += 7)
            job.write(document.mid(at, std::min<qsizetype>(7, head - at)));
        job.write(large);
    });
    EXPECT_EQ(capture.nextJob(QStringLiteral("LABELS")), document);

    // The writer throws after writing the whole document: SendPdfJob lets the ERAWPrintError out,
    // and no job file arrives.
    EXPECT_THROW(main_.SendPdfJob(QStringLiteral("LABELS"), QStringLiteral("Order List"),
                                  [&](QIODevice& job) {
                                      job.write(document);
                                      throw ERAWPrintError(QStringLiteral("drawing failed"));
                                  }),
                 ERAWPrintError);
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

TEST_F(SpoolerTest, emptyPrinterNameMeansTheDefaultPrinter)
{
    PrintCapture capture;
    // An empty printer name sends the job to the default, Office_Laser, and nothing reaches
    // LABELS.
    main_.SendRawJob(QString(), QStringLiteral("Corvane Tagwell"), "P1\n");
    EXPECT_EQ(capture.nextJob(QStringLiteral("Office_Laser")), QByteArray("P1\n"));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

TEST_F(SpoolerTest, failuresNameThePrinterOrTheDocumentAndSendNothing)
{
    PrintCapture capture;
    EXPECT_EQ(errorText<ERAWPrintErrorPrinterName>([&] {
                  main_.SendRawJob(QStringLiteral("NO PRINTER"), QStringLiteral("Corvane Tagwell"),
                                   "x");
              }),
              QStringLiteral("The printer \"NO PRINTER\" is not available."));
    EXPECT_EQ(errorText<ERAWPrintErrorPrinterName>([&] {
                  noDefault_.SendRawJob(QString(), QStringLiteral("Corvane Tagwell"), "x");
              }),
              QStringLiteral("No default printer found."));
    // Exact names only: a part of a name is not a printer.
    EXPECT_EQ(errorText<ERAWPrintErrorPrinterName>(
                  [&] { main_.SendRawJob(QStringLiteral("LABEL"), QStringLiteral("t"), "x"); }),
              QStringLiteral("The printer \"LABEL\" is not available."));
    // An unreachable server reports the printer as unavailable, not the connection.
    const Spooler dead(QStringLiteral("/nonexistent/cups.sock"));
    EXPECT_EQ(errorText<ERAWPrintErrorPrinterName>(
                  [&] { dead.SendRawJob(QStringLiteral("LABELS"), QStringLiteral("t"), "x"); }),
              QStringLiteral("The printer \"LABELS\" is not available."));
    // None of the failures above left a job at any queue.
    for (const QString& queue : {QStringLiteral("LABELS"), QStringLiteral("Office_Laser"),
                                 QStringLiteral("Thermal_Labels_2")})
        EXPECT_TRUE(capture.newJobFiles(queue).isEmpty()) << queue.toStdString();
}

TEST_F(SpoolerTest, aQueueThatRefusesTheJobNamesTheDocument)
{
    // A queue that refuses the job raises ERAWPrintError naming the document's title, not an error
    // naming the printer.
    EXPECT_EQ(errorText<ERAWPrintError>([&] {
                  noDefault_.SendRawJob(QStringLiteral("Closed_Queue"),
                                        QStringLiteral("Corvane Tagwell"), "P1\n");
              }),
              QStringLiteral("Error printing the document \"Corvane Tagwell\"."));
    // This overload takes the PDF bytes directly, not a writer.
    EXPECT_EQ(errorText<ERAWPrintError>([&] {
                  noDefault_.SendPdfJob(QStringLiteral("Closed_Queue"),
                                        QStringLiteral("Veltran Tagwell v2"), "%PDF-1.4");
              }),
              QStringLiteral("Error printing the document \"Veltran Tagwell v2\"."));
}

// Matching ignores case and looks for the name anywhere in a printer's name, taking the first
// match in list order. With no match it falls back to the default, or to an empty name when there
// is none, and currentPrinter shows the same result afterwards.
TEST_F(SpoolerTest, selectsTheFirstPrinterContainingTheName)
{
    struct Case
    {
        const Spooler* spooler;
        QString name;
        QString expected;
    };
    // On the no-default server there is no LABELS queue, so "LABELS" matches Thermal_Labels_2.
    const Case cases[] = {
        {&noDefault_, QStringLiteral("LABELS"), QStringLiteral("Thermal_Labels_2")},
        {&noDefault_, QStringLiteral("laser"), QStringLiteral("Office_Laser")},
        {&noDefault_, QStringLiteral("Zebra"), QString()}, // no match, no default
        {&main_, QStringLiteral("labels"), QStringLiteral("LABELS")},
        {&main_, QStringLiteral("thermal"), QStringLiteral("Thermal_Labels_2")},
        {&main_, QStringLiteral("Zebra"), QStringLiteral("Office_Laser")},
        {&main_, QString(), QStringLiteral("Office_Laser")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.spooler->SelectPrinterByName(c.name), c.expected) << c.name.toStdString();
        EXPECT_EQ(c.spooler->currentPrinter(), c.expected) << c.name.toStdString();
    }
}

TEST_F(SpoolerTest, rawQueuesReportNoResolution)
{
    // The graphic driver then assumes 300 pixels per inch.
    EXPECT_FALSE(main_.resolution(QStringLiteral("LABELS")).has_value());
    EXPECT_FALSE(main_.resolution(QStringLiteral("NO PRINTER")).has_value());
    // defaultPrinterOrEmpty returns an empty name where GetDefaultPrinterName throws.
    EXPECT_EQ(noDefault_.defaultPrinterOrEmpty(), QString());
}
