// The barcode order sheet from a real local list: the barcode text of each
// patient, 2D.TXT and BC.xml, the grid of the pages as recorded, and the
// PDF417 symbols decoded from the PDF with zxing-cpp.
#include "PrintCapture.h"
#include "ReportFixture.h"
#include "platform/core/Error.h"
#include "platform/data/MemTable.h"
#include "printing/reports/BarcodeText.h"
#include "printing/reports/ContextReports.h"

namespace {

// Produces the barcode sheet for the fixture's started context and lists the symbol cells drawn on
// a page, so each test only adds patients and reads back the result.
class BarcodeSheet : public ReportFixture
{
protected:
    PageDocument produce()
    {
        return BarcodeSheetDocument(*dm,
                                    {QStringLiteral("0000"), QStringLiteral("Vs 10.0-TEST-12")});
    }

    static QList<QRectF> symbolsOn(const PageDocument& doc, int page)
    {
        QList<QRectF> rects;
        // Only images flagged sharp count as symbols, one per patient, in drawing order; the grid
        // checks below index into that order.
        for (const PageItem& item : doc.pages[page].items)
            if (const auto* i = std::get_if<PageImage>(&item))
                if (i->sharp)
                    rects << i->rect;
        return rects;
    }

    // Formatted without leading zeros, the same shape as "3/4/1990", and read at run time because
    // the barcode text carries the current date.
    QString today() const { return QDate::currentDate().toString(QStringLiteral("M/d/yyyy")); }
};

} // namespace

TEST_F(BarcodeSheet, theBarcodeTextOfAPatient)
{
    Patient p;
    p.labId = 12;
    p.codes = {QStringLiteral("CBC"), QStringLiteral("ESR")};
    // Padding and a CRLF show that the text trims the notes and turns the line break into "_",
    // giving "A_B".
    p.notes = QStringLiteral("  A\r\nB  ");
    // A "|" inside a field would split it, so the text turns it into ","; line breaks become "_"
    // and the trailing one is dropped, giving "P1=x,y_P2=".
    p.params = QStringLiteral("P1=x|y\r\nP2=\r\n");
    addPatient(p);
    // A message row for the same LabID, there only so the expected text proves it is not taken in.
    execute(QStringLiteral("INSERT INTO MESSAGES (IDX, MESS) VALUES (12, 'MSH|not in the text')"));
    // Besides returning the text, the call writes the patient's fields to 2D.TXT in the folder,
    // which is read back below.
    const QString text = BuildBarcodeText(dm->ibdb, QStringLiteral("1234"), folder.path(), 12);
    // LabID 12 becomes "00RL0012", and the codes get a comma after each, so CBC and ESR give
    // "CBC,ESR,".
    EXPECT_EQ(text, QStringLiteral("00RL0012|12|DOE, JANE|3/4/1990|34|Y|F|1234|") + today() +
                        QStringLiteral("||||||A_B|P1=x,y_P2=|CBC,ESR,||||"));
    // Counting separators fails on a field that gained or lost one, even where the joined text is
    // hard to compare by eye.
    EXPECT_EQ(text.count(QLatin1Char('|')), 20);
    const QStringList file =
        QString::fromUtf8(folder.read(QStringLiteral("2D.TXT"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(file.size(), 23); // 20 fields, an empty line, the text, the last line end
    // Each line holds the field index in parentheses, padded to two places, then the name padded
    // to a fixed width before "= ".
    EXPECT_EQ(file[0], QStringLiteral("( 0) RLABID          = 00RL0012"));
    EXPECT_EQ(file[14], QStringLiteral("(14) NOTES           = A_B"));
    EXPECT_EQ(file[19], QStringLiteral("(19) PAYERID         = "));
    EXPECT_EQ(file[20], QString());
    EXPECT_EQ(file[21], text);
}

TEST_F(BarcodeSheet, eighteenPatientsFillOnePageAndTheNineteenthStartsTheNext)
{
    addPatients(18);
    const PageDocument full = produce();
    ASSERT_EQ(full.pageCount(), 1);
    const QList<QRectF> cells = symbolsOn(full, 0);
    ASSERT_EQ(cells.size(), 18);
    // Cells are 2.4 by 1.0, three to a row; columns step 2.8 from 0.3 and rows step 1.25 from
    // 2.65, so cell 17 (row 5, column 2) sits at 0.3 + 2 × 2.8 = 5.9 and 2.65 + 5 × 1.25 = 8.9,
    // with EXPECT_NEAR absorbing the rounding of those sums.
    EXPECT_EQ(cells[0], QRectF(0.3, 2.65, 2.4, 1.0));
    EXPECT_EQ(cells[1].topLeft(), QPointF(3.1, 2.65));
    EXPECT_EQ(cells[3].topLeft(), QPointF(0.3, 3.9));
    EXPECT_NEAR(cells[17].left(), 5.9, 1e-9);
    EXPECT_NEAR(cells[17].top(), 8.9, 1e-9);

    Patient nineteenth;
    nineteenth.labId = 19;
    addPatient(nineteenth);
    const PageDocument doc = produce();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(symbolsOn(doc, 0).size(), 18);
    // The nineteenth patient opens page 2 in the first cell of the grid.
    EXPECT_EQ(symbolsOn(doc, 1), QList<QRectF>{QRectF(0.3, 2.65, 2.4, 1.0)});
    // the header on both pages, without the order list's column headings
    for (int page = 0; page < 2; ++page) {
        const QStringList texts = textsOn(doc, page);
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1").arg(page + 1)));
        EXPECT_TRUE(texts.contains(QStringLiteral("Vs 10.0-TEST-12 - PRELIMINARY PATIENT LIST")));
        EXPECT_FALSE(texts.contains(QStringLiteral("LabID")));
    }
    // The detail line joins LabID, name, birth date, age, age unit and sex with "-".
    EXPECT_TRUE(textsOn(doc, 1).contains(QStringLiteral("19-DOE, JANE-3/4/1990-34-Y-F")));
    EXPECT_TRUE(textsOn(doc, 1).contains(testRlabid(19)));

    // every symbol read back from the PDF holds its patient's exact text (the
    // decoder may report a symbol twice)
    QStringList expected{QStringLiteral("Code39\t00000")};
    // The list starts with the order id "0000" and its Code 39 check character "0" (each "0" has
    // value 0, the sum is 0 and 0 % 43 picks "0"); one PDF417 text per patient follows, so 19
    // patients make 20 entries.
    for (const BarcodePatient& p : ReadBarcodePatients(dm->ibdb, QStringLiteral("1234")))
        expected << QStringLiteral("PDF417\t") + p.text;
    ASSERT_EQ(expected.size(), 20);
    QStringList decoded = decodeBarcodesInPdf(doc.toPdf());
    // Removing duplicates and sorting both lists makes the check ignore repeats and the order in
    // which the decoder finds the symbols.
    decoded.removeDuplicates();
    decoded.sort();
    expected.sort();
    EXPECT_EQ(decoded, expected);
}

TEST_F(BarcodeSheet, detailAndIdLinesComeFromTheFieldsWhateverTheirValues)
{
    struct Case
    {
        const char* name;
        QString account;
        int age;
    };
    // an age equal to the account, and an account written with a leading
    // zero, which the export holds as the number 123
    const Case cases[] = {{"age equals account", QStringLiteral("34"), 34},
                          {"account with a leading zero", QStringLiteral("0123"), 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied so that each case sees only its own patient 5.
        execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
        execute(QStringLiteral("DELETE FROM PATFILE"));
        dm->account.AccountNo = c.account;
        Patient p;
        p.labId = 5;
        p.age = c.age;
        addPatient(p);
        // The detail line must show the age even when it equals the account, and the id line must
        // hold the RLABID whatever form the account takes.
        const QStringList texts = textsOn(produce(), 0);
        EXPECT_TRUE(texts.contains(QStringLiteral("5-DOE, JANE-3/4/1990-%1-Y-F").arg(c.age)))
            << texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(texts.contains(testRlabid(5)));
    }
}

TEST_F(BarcodeSheet, leavesTheExportAndTheLastPatientsFieldsInTheFolder)
{
    addPatients(3);
    const PageDocument doc = produce();
    MemTable exported;
    // The export is written while the sheet is produced: one row per patient, with an XLIST field.
    exported.loadFromFile(folder.file(QStringLiteral("BC.xml")));
    ASSERT_EQ(exported.rowCount(), 3);
    EXPECT_TRUE(exported.hasField(QStringLiteral("XLIST")));
    EXPECT_EQ(exported.value(2, QStringLiteral("RLABID")).toString(), testRlabid(3));
    // 2D.TXT is left holding the fields of the last patient, patient 3 here.
    EXPECT_TRUE(folder.read(QStringLiteral("2D.TXT"))
                    .startsWith(QByteArray(QByteArray("( 0) RLABID          = ") +
                                           testRlabid(3).toLatin1() + "\r\n")));
    // the local list was saved for the order list as well
    MemTable last;
    last.loadFromFile(folder.file(QStringLiteral("Last.xml")));
    EXPECT_EQ(last.rowCount(), 3);
    // Producing the sheet also stamped the list time and gave the document the order list's title.
    EXPECT_EQ(dm->config().GetConfig(Config::ListTime), QStringLiteral("Jan/15/2024 09:00 am"));
    EXPECT_EQ(doc.title, QStringLiteral("Remote Order List"));
}

TEST_F(BarcodeSheet, anOrderTooLongForASymbolNamesThePatient)
{
    addPatients(1);
    Patient talker;
    talker.labId = 2;
    // Once the line break becomes "_", the notes field is 2400 + 1 + 2400 = 4801 characters, more
    // than one PDF417 symbol holds.
    talker.notes =
        QString(2400, QLatin1Char('N')) + QStringLiteral("\r\n") + QString(2400, QLatin1Char('O'));
    addPatient(talker);
    try {
        produce();
        FAIL() << "a sheet with an order that does not fit";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().startsWith(
            QStringLiteral("The order of the patient with LabID 2 does not fit a PDF417 barcode")))
            << e.text().toStdString();
    }
    // 2D.TXT already holds patient 2's fields, so the failing patient's data is left in the
    // folder.
    EXPECT_TRUE(folder.read(QStringLiteral("2D.TXT"))
                    .startsWith(QByteArray(QByteArray("( 0) RLABID          = ") +
                                           testRlabid(2).toLatin1())));
}

TEST_F(BarcodeSheet, anAccountThatIsNotAWholeNumberStopsTheSheet)
{
    addPatients(2);
    dm->account.AccountNo = QStringLiteral("12 OR 1=1");
    EXPECT_THROW(produce(), KestrovaError);
    // The check on the account comes before the export, so no BC.xml is written.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("BC.xml"))));
}
