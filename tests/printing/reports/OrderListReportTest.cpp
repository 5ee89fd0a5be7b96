// The order list report from a real local list: Last.xml and LIST.TIME,
// the pages as recorded, and the PDF read back (text with pdftotext, the
// order id's Code 39 with zxing-cpp).
#include "PrintCapture.h"
#include "ReportFixture.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "printing/reports/ContextReports.h"
#include "printing/reports/LastList.h"
#include "printing/reports/StorageCounts.h"

#include <QDir>
#include <QFile>

namespace {

// Every request carries this caption, and it heads the list title.
const QString kCaption = QStringLiteral("Vs 10.0-TEST-12");

// The Code 39 check character of a text.
QChar code39Check(const QString& text)
{
    // The 43 Code 39 characters in value order: digits 0–9, letters 10–35, then "-" 36, "." 37,
    // space 38, "$" 39, "/" 40, "+" 41, "%" 42.
    const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    int sum = 0;
    for (const QChar c : text)
        sum += int(set.indexOf(c));
    // The check character is the value sum modulo 43: "00C4K2X9" gives 0+0+12+4+20+2+33+9 = 80, 80
    // % 43 = 37, so "."; "00RL0001" gives 27+21+1 = 49, 49 % 43 = 6, so "6".
    return set.at(sum % 43);
}

class OrderListReport : public ReportFixture
{
protected:
    // With the defaults, this produces a preliminary list with order id "0000".
    PageDocument produce(bool finalList = false, const QString& orderId = QStringLiteral("0000"))
    {
        OrderListRequest request;
        request.finalList = finalList;
        request.orderId = orderId;
        request.versionCaption = kCaption;
        return OrderListDocument(*dm, request);
    }

    // Two patients: three lines and two lines.
    void addTwoPatients()
    {
        // Patient 1 takes the fixture defaults with three codes; patient 2 is ROE, RICHARD, aged 7
        // in unit "M" and printed as "7M", with two codes, so the list has five lines.
        Patient first;
        first.labId = 1;
        first.codes = {QStringLiteral("CBC"), QStringLiteral("ESR"), QStringLiteral("GLU")};
        addPatient(first);
        Patient second;
        second.labId = 2;
        second.last = QStringLiteral("ROE");
        second.first = QStringLiteral("RICHARD");
        second.sex = QStringLiteral("M");
        second.age = 7;
        second.ageUnit = QStringLiteral("M");
        second.codes = {QStringLiteral("TSH"), QStringLiteral("XMISC")};
        addPatient(second);
    }

    // The tops of the rows whose first cell is the patient's RLABID.
    QList<double> rowTops(const PageDocument& doc, int page)
    {
        // One top for each text starting "00RL", the fixture's RLABID form; with one such text per
        // procedure line, the count equals the number of lines.
        QList<double> tops;
        for (const PageItem& item : doc.pages[page].items)
            if (const auto* t = std::get_if<PageText>(&item))
                if (t->text.startsWith(QStringLiteral("00RL")))
                    tops << t->topLeft.y();
        return tops;
    }
};

} // namespace

TEST_F(OrderListReport, saveLastListCopiesTheLinesAndStampsTheTime)
{
    addTwoPatients();
    // This returns true because the local list has lines, and the copy goes to Last.xml in the
    // folder.
    EXPECT_TRUE(SaveLastList(*dm));
    const MemTable saved = LoadLastList(folder.path());
    // There is one row per procedure line, so patient 1 appears three times and patient 2 twice.
    ASSERT_EQ(saved.rowCount(), 5);
    QStringList ids;
    for (int r = 0; r < saved.rowCount(); ++r)
        ids << saved.value(r, QStringLiteral("RLABID")).toString();
    EXPECT_EQ(ids, (QStringList{testRlabid(1), testRlabid(1), testRlabid(1), testRlabid(2),
                                testRlabid(2)}));
    EXPECT_EQ(dm->config().GetConfig(Config::ListTime), QStringLiteral("Jan/15/2024 09:00 am"));
    // The list time is the month name, a two-digit day, the year and a twelve-hour clock: 14:05
    // becomes 02:05 pm and 00:30 becomes 12:30 am.
    EXPECT_EQ(ListTimeText(QDateTime(QDate(2024, 1, 15), QTime(14, 5))),
              QStringLiteral("Jan/15/2024 02:05 pm"));
    EXPECT_EQ(ListTimeText(QDateTime(QDate(2023, 12, 1), QTime(0, 30))),
              QStringLiteral("Dec/01/2023 12:30 am"));

    // an empty local list leaves the copy and its time alone
    execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
    // The clock moves to a new day, so an overwritten stamp would show.
    clock.set(QDateTime(QDate(2024, 1, 16), QTime(8, 0)));
    // An empty local list returns false, and the earlier copy and its stamp are kept.
    EXPECT_FALSE(SaveLastList(*dm));
    EXPECT_EQ(LoadLastList(folder.path()).rowCount(), 5);
    EXPECT_EQ(dm->config().GetConfig(Config::ListTime), QStringLiteral("Jan/15/2024 09:00 am"));
}

TEST_F(OrderListReport, aCopyThatCannotBeWrittenIsAnErrorAndStampsNothing)
{
    addTwoPatients();
    // A directory named Last.xml means the copy cannot be written as a file.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Last.xml")))); // a folder in the way
    EXPECT_THROW(SaveLastList(*dm), KestrovaError);
    // The time stays unset, so a copy that was not saved gets no stamp.
    EXPECT_EQ(dm->config().GetConfig(Config::ListTime), QString());
    // the report does not go on with an old or missing copy
    EXPECT_THROW(produce(), KestrovaError);
}

TEST_F(OrderListReport, preliminaryListOnPaper)
{
    addTwoPatients();
    const PageDocument doc = produce();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.title, QStringLiteral("Remote Order List"));

    // five rows, one line apart, with a line's gap between the patients
    const QList<double> tops = rowTops(doc, 0);
    ASSERT_EQ(tops.size(), 5);
    // The line step is measured rather than assumed, so the checks hold for any line height.
    const double step = tops[1] - tops[0];
    EXPECT_NEAR(tops[2] - tops[1], step, 1e-9);
    // Two steps lie between patient 1's last line and patient 2's first, which leaves one blank
    // line.
    EXPECT_NEAR(tops[3] - tops[2], 2 * step, 1e-9);
    EXPECT_NEAR(tops[4] - tops[3], step, 1e-9);

    const QByteArray pdf = doc.toPdf();
    const QString text = pdfText(pdf);
    // Header, account details, column headings, both patients, the storage totals (TOTAL 5 for
    // five lines) and the footer must all appear in the PDF's text.
    for (const QString& expected : {QStringLiteral("Vosk - vs 10.0"),
                                    QStringLiteral("Vs 10.0-TEST-12 - PRELIMINARY PATIENT LIST"),
                                    QStringLiteral("Account Name"),
                                    QStringLiteral("ACME CLINIC"),
                                    QStringLiteral("AC-77 / 1234"),
                                    QStringLiteral("555-0100 / 555-0101"),
                                    QStringLiteral("Jan/15/2024 09:00 am"),
                                    QStringLiteral("Page 1"),
                                    QStringLiteral("LabID"),
                                    QStringLiteral("Patient Name"),
                                    QStringLiteral("VOSK Code"),
                                    QStringLiteral("DOE, JANE"),
                                    QStringLiteral("ROE, RICHARD"),
                                    QStringLiteral("34Y"),
                                    QStringLiteral("7M"),
                                    QStringLiteral("SEDIMENTATION RATE"),
                                    QStringLiteral("R-CHE"),
                                    QStringLiteral("--CHE"),
                                    QStringLiteral("[A]mbiente"),
                                    QStringLiteral("Firmas"),
                                    QStringLiteral("Count 2"),
                                    QStringLiteral("Others 1"),
                                    QStringLiteral("TOTAL 5"),
                                    QStringLiteral("1.Recolector"),
                                    QStringLiteral("2.Laboratorio"),
                                    QStringLiteral("Order Posted")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // A preliminary list never says FINAL.
    EXPECT_FALSE(text.contains(QStringLiteral("FINAL")));
    // the order id's code, with its check character
    EXPECT_EQ(decodeBarcodesInPdf(pdf), QStringList{QStringLiteral("Code39\t00000")});
}

TEST_F(OrderListReport, finalListKeepsItsTitleAndIdWhateverTheContextDoesNext)
{
    addTwoPatients();
    // the send saves the list, clears it, and a patient the export left out stays
    ASSERT_TRUE(SaveLastList(*dm));
    execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
    execute(QStringLiteral("DELETE FROM PATFILE"));
    Patient unsent;
    unsent.labId = 3;
    unsent.last = QStringLiteral("UNSENT");
    addPatient(unsent);

    OrderListRequest request;
    request.finalList = true;
    request.orderId = QStringLiteral("00C4K2X9");
    request.confirmationText = QStringLiteral("Confirmation ID : 4711");
    request.versionCaption = kCaption;
    // Without saving first, the report prints the copy saved above, so patient 3 is absent.
    request.saveLastListFirst = false;
    const PageDocument doc = OrderListDocument(*dm, request);

    const QByteArray pdf = doc.toPdf();
    const QString text = pdfText(pdf);
    // A final list adds its order id to the title.
    EXPECT_TRUE(text.contains(QStringLiteral("Vs 10.0-TEST-12 - FINAL PATIENT LIST - 00C4K2X9")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Order Posted Confirmation ID : 4711")));
    EXPECT_TRUE(text.contains(QStringLiteral("ROE, RICHARD")));
    EXPECT_FALSE(text.contains(QStringLiteral("UNSENT")));
    // The Code 39 text is the order id followed by its check character, "." for "00C4K2X9" as
    // worked in code39Check.
    EXPECT_EQ(decodeBarcodesInPdf(pdf), QStringList{QStringLiteral("Code39\t00C4K2X9") +
                                                    code39Check(QStringLiteral("00C4K2X9"))});
    // Producing the PDF again from the same document gives the same text.
    EXPECT_EQ(pdfText(doc.toPdf()), text); // a reprint is the same list
}

TEST_F(OrderListReport, anEmptyLocalListPrintsTheLastSavedListWithItsDate)
{
    addTwoPatients();
    ASSERT_TRUE(SaveLastList(*dm));
    execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
    // A later clock shows that the printed date is the saved copy's stamp, not the current time.
    clock.set(QDateTime(QDate(2024, 2, 1), QTime(16, 45)));
    const QString text = pdfText(produce().toPdf());
    EXPECT_TRUE(text.contains(QStringLiteral("PRELIMINARY PATIENT LIST")));
    EXPECT_TRUE(text.contains(QStringLiteral("ROE, RICHARD")));
    EXPECT_TRUE(text.contains(QStringLiteral("Jan/15/2024 09:00 am")));
    EXPECT_FALSE(text.contains(QStringLiteral("Feb/01/2024")));
}

TEST_F(OrderListReport, noSavedListIsAnError)
{
    // No patient was added and nothing was saved, so producing the report must throw.
    try {
        produce();
        FAIL() << "a report without any saved list";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("No order list has been saved yet")))
            << e.text().toStdString();
    }
}

TEST_F(OrderListReport, everyPageRepeatsTheWholeHeader)
{
    // Forty-five one-line patients span more than one page.
    addPatients(45);
    const PageDocument doc = produce(true, QStringLiteral("00RL0001"));
    ASSERT_GE(doc.pageCount(), 2);
    for (int page = 0; page < doc.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = textsOn(doc, page);
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1").arg(page + 1)));
        EXPECT_TRUE(
            texts.contains(QStringLiteral("Vs 10.0-TEST-12 - FINAL PATIENT LIST - 00RL0001")));
        EXPECT_TRUE(texts.contains(QStringLiteral("LabID")));
        int pictures = 0;
        for (const PageItem& item : doc.pages[page].items)
            pictures += std::holds_alternative<PageImage>(item);
        // Every page has two images, and the rendered page decodes to exactly the order id's Code
        // 39 with check character "6", as worked in code39Check.
        EXPECT_EQ(pictures, 2);
        EXPECT_EQ(decodeBarcodes(doc.pageImage(page, 200)),
                  QStringList{QStringLiteral("Code39\t00RL0001") +
                              code39Check(QStringLiteral("00RL0001"))});
    }
    // every patient once, in order, and the totals on the last page
    QStringList patients;
    // Patient names are the texts starting "PATIENT"; gathering them across pages checks that none
    // is repeated or dropped at a page break.
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const QString& t : textsOn(doc, page))
            if (t.startsWith(QStringLiteral("PATIENT")))
                patients << t;
    ASSERT_EQ(patients.size(), 45);
    EXPECT_EQ(patients.first(), QStringLiteral("PATIENT1, JANE"));
    EXPECT_EQ(patients.last(), QStringLiteral("PATIENT45, JANE"));
    // TOTAL counts lines, and each patient here has one, so it reads 45.
    EXPECT_TRUE(textsOn(doc, doc.pageCount() - 1).contains(QStringLiteral("TOTAL 45")));
}

TEST_F(OrderListReport, missingLogosDrawNothingAndStopNothing)
{
    addTwoPatients();
    // One logo file is removed and the other is replaced by bytes that are not an image.
    QFile::remove(folder.file(QStringLiteral("VELTRAN2.BMP")));
    folder.write(QStringLiteral("VOSK.BMP"), "not a picture");
    const PageDocument doc = produce();
    // Neither logo yields an image item, yet the list is still produced.
    for (const PageItem& item : doc.pages[0].items)
        EXPECT_FALSE(std::holds_alternative<PageImage>(item));
    EXPECT_TRUE(pdfText(doc.toPdf()).contains(QStringLiteral("DOE, JANE")));
}

TEST(StorageCounts, countsRowOfTheTotalsTable)
{
    struct Case
    {
        const char* name;
        QStringList catalogue;
        QStringList lines;
        QStringList row;
    };
    // In every case the row has three "Count" cells for A, F and R, then a last cell; a code the
    // catalogue lacks leaves its number empty, lines outside those three (here "-") count as
    // Others and share the last cell with TOTAL, and TOTAL counts every line.
    const Case cases[] = {
        {"others: their count and the total share a cell",
         {QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("R"), QStringLiteral("-")},
         {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("-")},
         {QStringLiteral("Count 2"), QStringLiteral("Count 0"), QStringLiteral("Count 1"),
          QStringLiteral("Others 1\nTOTAL 4")}},
        {"a code the catalogue lacks has an empty count",
         {QStringLiteral("A"), QStringLiteral("R")},
         {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("R"), QStringLiteral("-")},
         {QStringLiteral("Count 2"), QStringLiteral("Count "), QStringLiteral("Count 1"),
          QStringLiteral("Others 1\nTOTAL 4")}},
        {"no others: the total alone",
         {QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("R"), QStringLiteral("-")},
         {QStringLiteral("F"), QStringLiteral("R")},
         {QStringLiteral("Count 0"), QStringLiteral("Count 1"), QStringLiteral("Count 1"),
          QStringLiteral("TOTAL 2")}},
        {"codes compare without regard to case",
         {QStringLiteral("a"), QStringLiteral("f"), QStringLiteral("r")},
         {QStringLiteral("A"), QStringLiteral("a")},
         {QStringLiteral("Count 2"), QStringLiteral("Count 0"), QStringLiteral("Count 0"),
          QStringLiteral("TOTAL 2")}},
        {"an empty list",
         {QStringLiteral("A")},
         {},
         {QStringLiteral("Count 0"), QStringLiteral("Count "), QStringLiteral("Count "),
          QStringLiteral("TOTAL 0")}},
    };
    for (const Case& c : cases) {
        StorageCounts counts;
        // reset takes the catalogue, each add counts one line, and countsRow formats the result.
        counts.reset(c.catalogue);
        for (const QString& line : c.lines)
            counts.add(line);
        EXPECT_EQ(counts.countsRow(), c.row) << c.name;
    }
}
