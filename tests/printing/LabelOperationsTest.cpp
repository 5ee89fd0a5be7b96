// Specimen and bag labels of patients in a real local database, printed
// through the rig's CUPS queues and captured as the label printer gets them.
#include "printing/LabelOperations.h"

#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "TestFolder.h"
#include "app/ConfigStore.h"
#include "app/labeldriver/Tagwell.h"
#include "platform/core/Clock.h"
#include "platform/db/Database.h"
#include "platform/print/PrintErrors.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

// The bytes that begin every EPL label in these tests.
const QByteArray EplHeader("\nN\nq450\nD12\n");

// Fixture with a real database in a test folder, a configuration store over it, a fixed clock and
// a TTagwell printer writing into the folder; sources_ bundles them with the account 1234, ACME
// CLINIC.
class LabelOperations : public PrintRigTest<>
{
protected:
    void SetUpOnRig() override
    {
        // The database is installed into the test folder and opened before any row is added.
        openTestDatabase(db_, folder_.installDatabase());
        // The four departments give the group codes HE, CH, EN and CO. Both "RE" and "CORE" make a
        // department list contain "RE,", so the EN and CO groups print one label per procedure.
        // The letter A on the CORE procedures is shown as "[A]".
        const char* const statements[] = {
            "INSERT INTO DEPTS VALUES ('HEM', 'Hematology', 'HE')",
            "INSERT INTO DEPTS VALUES ('CHEM', 'Chemistry', 'CH')",
            "INSERT INTO DEPTS VALUES ('RE', 'Endocrinology', 'EN')",
            "INSERT INTO DEPTS VALUES ('CORE', 'Core lab', 'CO')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('CBC', 'CBC W/DIFF', 'HEM', 'R')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('GLU', 'GLUCOSE, FASTING', 'CHEM', 'F')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('TSH', 'TSH', 'RE', 'R')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('FT4', 'FT4', 'RE', 'R')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('FT4F', 'FT4 FREE', 'RE', 'R')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('A1C', 'HBA1C', 'CORE', 'A')",
            "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
            "('B12', 'VITAMIN B12', 'CORE', 'A')",
        };
        for (const char* sql : statements)
            db_.execute(QString::fromLatin1(sql));
        // The labels go to the rig's LABELS queue unless a test sets another printer.
        config_.AddConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("LABELS"));
    }

    // A patient with procedure lines; returns its label values.
    LabelPatient addPatient(int idx, const QString& rlabid, const QStringList& codes)
    {
        // The PATFILE row carries fixed name, external id, record number, sex and age, so only the
        // index and record id vary between patients.
        db_.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, RLABID, "
                                   "EXLABID, SS, SEX, AGE, AGEU) VALUES (?, ?, 'DOE', 'JANE', ?, "
                                   "'EXT-9', '445', 'F', 34, 'Y')"),
                    {idx, idx, rlabid});
        // An empty code list gives a patient without procedure lines.
        for (const QString& code : codes)
            db_.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {idx, code});
        return ReadLabelPatient(db_, idx);
    }

    // Waits for `count` jobs on LABELS, sorted (the group order is not fixed).
    static QList<QByteArray> jobs(PrintCapture& capture, int count)
    {
        QList<QByteArray> out;
        for (int i = 0; i < count; ++i)
            out.append(capture.nextJob(QStringLiteral("LABELS")));
        // Sorting the bytes makes the comparison independent of the order in which groups were
        // printed.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Members are built in declaration order: the folder comes before the database opened in it,
    // the database before the store that takes it, and the clock and printer before sources_,
    // which is given each of them.
    TestFolder folder_;
    Database db_;
    ConfigStore config_{db_};
    FixedClock clock_{QDateTime(QDate(2024, 3, 5), QTime(14, 7))};
    TTagwell printer_{folder_.path()};
    LabelSources sources_{
        config_, db_, printer_, clock_, {QStringLiteral("1234"), QStringLiteral("ACME CLINIC")}};
};

} // namespace

// GLU (CH) and CBC (HE) make two groups and two labels; sorting puts the "[F]" label first.
TEST_F(LabelOperations, patientWithTwoGroupsGetsTwoEplLabels)
{
    const LabelPatient patient =
        addPatient(1, QStringLiteral("00A1B2C3"), {QStringLiteral("CBC"), QStringLiteral("GLU")});
    EXPECT_EQ(patient.patname, QStringLiteral("DOE, JANE"));
    PrintCapture capture;
    PrintPatientLabels(sources_, patient);
    // Header at y 18, name at 123, external id and record at 143, account, lowercase record id and
    // group with sex and age at 162, procedures from 180, and the barcode at x 50, y 40 with the
    // record id and group code as its data.
    const QList<QByteArray> expected = {
        EplHeader + "A20,18,0,3,1,1,N,\"[F] ACME CLINIC\"\n"
                    "A20,123,0,2,1,1,N,\"DOE, JANE\"\n"
                    "A20,143,0,2,1,1,N,\"ExLID:EXT-9/Rec:445\"\n"
                    "A20,162,0,2,1,1,N,\"1234-00a1b2c3-CH Sex:F Age:34Y\"\n"
                    "A20,180,0,1,1,1,N,\"(1)GLUCOSE, FASTING\"\n"
                    "B50,40,0,3,2,4,80,N,\"00A1B2C3CH\"\n"
                    "P1\n",
        EplHeader + "A20,18,0,3,1,1,N,\"[R] ACME CLINIC\"\n"
                    "A20,123,0,2,1,1,N,\"DOE, JANE\"\n"
                    "A20,143,0,2,1,1,N,\"ExLID:EXT-9/Rec:445\"\n"
                    "A20,162,0,2,1,1,N,\"1234-00a1b2c3-HE Sex:F Age:34Y\"\n"
                    "A20,180,0,1,1,1,N,\"(1)CBC W/DIFF\"\n"
                    "B50,40,0,3,2,4,80,N,\"00A1B2C3HE\"\n"
                    "P1\n",
    };
    EXPECT_EQ(jobs(capture, 2), expected);
    // Nothing beyond the two labels reaches the queue.
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

// TSH and FT4 both belong to RE, so each gets its own label under the same EN barcode, and
// printing one by the description "TSH" sends only its own label.
TEST_F(LabelOperations, reGroupsPrintOneLabelPerProcedureAndPrintOneOnlyItsOwn)
{
    const LabelPatient patient =
        addPatient(2, QStringLiteral("00A1B2C4"), {QStringLiteral("TSH"), QStringLiteral("FT4")});
    PrintCapture capture;
    PrintPatientLabels(sources_, patient);
    const QList<QByteArray> all = jobs(capture, 2);
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(
        all[0].contains("A20,180,0,1,1,1,N,\"(1)FT4\"\nB50,40,0,3,2,4,80,N,\"00A1B2C4EN\""));
    EXPECT_TRUE(
        all[1].contains("A20,180,0,1,1,1,N,\"(1)TSH\"\nB50,40,0,3,2,4,80,N,\"00A1B2C4EN\""));

    PrintProcedureLabels(sources_, patient, QStringLiteral("EN"), QStringLiteral("TSH"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("\"(1)TSH\""));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

TEST_F(LabelOperations, printOneOnFt4FreeLabelsBothFt4Items)
{
    const LabelPatient patient =
        addPatient(3, QStringLiteral("00A1B2C5"),
                   {QStringLiteral("FT4"), QStringLiteral("FT4F"), QStringLiteral("CBC")});
    PrintCapture capture;
    // The description "FT4 FREE" selects the FT4 and FT4 FREE lines but not CBC, which is in the
    // HE group, so exactly two jobs come.
    PrintProcedureLabels(sources_, patient, QStringLiteral("EN"), QStringLiteral("FT4 FREE"));
    const QList<QByteArray> two = jobs(capture, 2);
    // sorted: a blank comes before the closing quote
    EXPECT_TRUE(two[0].contains("\"(1)FT4 FREE\""));
    EXPECT_TRUE(two[1].contains("\"(1)FT4\""));
    // A department code with no lines prints nothing.
    PrintProcedureLabels(sources_, patient, QStringLiteral("ZZ"), QStringLiteral("X"));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

// A1C and B12 are both CORE, so the CO group splits into two labels. The patient without lines is
// printed first and adds nothing, so exactly two jobs arrive; "(1)H" sorts before "(1)V".
TEST_F(LabelOperations, coreGroupSplitsAndPatientWithoutLinesPrintsNothing)
{
    const LabelPatient patient =
        addPatient(4, QStringLiteral("00A1B2C6"), {QStringLiteral("A1C"), QStringLiteral("B12")});
    const LabelPatient none = addPatient(5, QStringLiteral("00A1B2C7"), {});
    PrintCapture capture;
    PrintPatientLabels(sources_, none);
    PrintPatientLabels(sources_, patient);
    const QList<QByteArray> two = jobs(capture, 2);
    EXPECT_TRUE(two[0].contains("[A] ACME CLINIC") && two[0].contains("\"(1)HBA1C\""));
    EXPECT_TRUE(two[1].contains("\"(1)VITAMIN B12\""));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

// Procedure rows go down 12 dots from 180: 180, 192, 204, 216, 228, and the barcode command
// follows the fifth row.
TEST_F(LabelOperations, fiveProceduresEndAtY228AndZplUsesItsFontHeights)
{
    LabelPatient patient;
    patient.rlabid = QStringLiteral("00A1B2C8");
    patient.patname = QStringLiteral("ROE, RICHARD");
    const QString procs = QStringLiteral("\"P1\",\"P2\",\"P3\",\"P4\",\"P5\",");
    PrintCapture capture;
    PrintSpecimenLabel(sources_, patient, QStringLiteral("HE"), QStringLiteral("R"), procs,
                       patient.rlabid);
    const QByteArray epl = capture.nextJob(QStringLiteral("LABELS"));
    EXPECT_TRUE(epl.contains("A20,216,0,1,1,1,N,\"(4)P4\"\nA20,228,0,1,1,1,N,\"(5)P5\"\nB50,40"))
        << epl.constData();

    // Settings are read again on each print: driver Z and text margin 25 give ^FO25 on every text
    // field, while the barcode keeps the default margin of 50. The empty patient fields leave
    // "ExLID:/Rec:" and "Sex: Age:".
    config_.AddConfig(QStringLiteral("BARCODE.DRIVER"), QStringLiteral("Z"));
    config_.AddConfig(QStringLiteral("BARCODE.TEXTMARGIN"), QStringLiteral("25"));
    PrintSpecimenLabel(sources_, patient, QStringLiteral("HE"), QStringLiteral("R"),
                       QStringLiteral("\"P1\","), patient.rlabid);
    EXPECT_EQ(capture.nextJob(QStringLiteral("LABELS")),
              QByteArray("^XA^PW450~SD12^PR3^LH1,1"
                         "^FO25,18^ADN,25,12^FD[R] ACME CLINIC^FS"
                         "^FO25,123^ADN,17,8^FDROE, RICHARD^FS"
                         "^FO25,143^ADN,17,8^FDExLID:/Rec:^FS"
                         "^FO25,162^ADN,17,8^FD1234-00a1b2c8-HE Sex: Age:^FS"
                         "^FO25,180^ADN,15,7^FD(1)P1^FS"
                         "^FO50,40^BCN,80^FD00A1B2C8HE^FS^XZ"));
}

// In EPL the header line comes out 35 characters long, "[R] " included, while the ZPL label keeps
// the whole name.
TEST_F(LabelOperations, longAccountNameIsCutInEplOnly)
{
    sources_.account.accountName = QStringLiteral("SAINT BARTHOLOMEW REGIONAL MEDICAL CENTER");
    LabelPatient patient;
    patient.rlabid = QStringLiteral("00A1B2C9");
    PrintCapture capture;
    PrintSpecimenLabel(sources_, patient, QStringLiteral("HE"), QStringLiteral("R"),
                       QStringLiteral("\"CBC\","), patient.rlabid);
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS"))
                    .contains("A20,18,0,3,1,1,N,\"[R] SAINT BARTHOLOMEW REGIONAL MEDI\"\n"));
    config_.AddConfig(QStringLiteral("BARCODE.DRIVER"), QStringLiteral("Z"));
    PrintSpecimenLabel(sources_, patient, QStringLiteral("HE"), QStringLiteral("R"),
                       QStringLiteral("\"CBC\","), patient.rlabid);
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS"))
                    .contains("^FD[R] SAINT BARTHOLOMEW REGIONAL MEDICAL CENTER^FS"));
}

// A bag label has no letter in brackets and no procedure rows, its date line comes from the fixed
// clock (14:07 gives 02:07 pm), and its barcode data is the order id alone with no group code.
// Three calls give three identical jobs.
TEST_F(LabelOperations, threeIdenticalBagLabels)
{
    PrintCapture capture;
    for (int i = 0; i < 3; ++i)
        PrintBagLabels(sources_, QStringLiteral("00K9ZQ12"));
    const QByteArray expected = EplHeader + "A20,18,0,3,1,1,N,\"ACME CLINIC\"\n"
                                            "A20,123,0,2,1,1,N,\"VOSK BAG BARCODE\"\n"
                                            "A20,143,0,2,1,1,N,\"ORDER:00K9ZQ12\"\n"
                                            "A20,162,0,2,1,1,N,\"DT/TM:Mar/05/2024 02:07 pm\"\n"
                                            "B50,40,0,3,2,4,80,N,\"00K9ZQ12\"\n"
                                            "P1\n";
    EXPECT_EQ(jobs(capture, 3), (QList<QByteArray>{expected, expected, expected}));
}

// Driver G sends each label as a PDF whose Code 39 barcodes decode to the record id followed by
// the group code.
TEST_F(LabelOperations, graphicDriverLabelsDecodeToPatientIdAndGroupCode)
{
    const LabelPatient patient =
        addPatient(6, QStringLiteral("00A1B2D1"), {QStringLiteral("CBC"), QStringLiteral("GLU")});
    config_.AddConfig(QStringLiteral("BARCODE.DRIVER"), QStringLiteral("G"));
    PrintCapture capture;
    PrintPatientLabels(sources_, patient);
    QStringList decoded;
    for (const QByteArray& pdf : jobs(capture, 2)) {
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        decoded += decodeBarcodesInPdf(pdf);
    }
    decoded.sort();
    EXPECT_EQ(decoded, (QStringList{QStringLiteral("Code39\t00A1B2D1CH"),
                                    QStringLiteral("Code39\t00A1B2D1HE")}));
}

// Both failures come before any output: a non-numeric barcode margin throws KestrovaError, and an
// unknown printer name throws ERAWPrintErrorPrinterName. After both, neither queue has a job and
// no label log file exists.
TEST_F(LabelOperations, badSettingsAndMissingPrinterStopBeforeAnythingIsSent)
{
    const LabelPatient patient =
        addPatient(7, QStringLiteral("00A1B2D2"), {QStringLiteral("CBC"), QStringLiteral("GLU")});
    PrintCapture capture;
    config_.AddConfig(QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("fifty"));
    EXPECT_THROW(PrintPatientLabels(sources_, patient), KestrovaError);
    config_.AddConfig(QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("50"));
    config_.AddConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("ZEBRA-GONE"));
    try {
        PrintPatientLabels(sources_, patient);
        ADD_FAILURE() << "printed to a missing printer";
    } catch (const ERAWPrintErrorPrinterName& e) {
        EXPECT_EQ(e.text(), QStringLiteral("The printer \"ZEBRA-GONE\" is not available."));
    }
    for (const QString& queue : {QStringLiteral("LABELS"), QStringLiteral("Office_Laser")})
        EXPECT_TRUE(capture.newJobFiles(queue).isEmpty());
    EXPECT_FALSE(QFile::exists(printer_.logFilePath()));
}

// A printer that fails part-way: the labels sent before stay sent, the
// error ends the run with the printer's message, and nothing after it is
// sent or logged as sent.
TEST_F(LabelOperations, aPrinterFailingAfterTheFirstLabelStopsTheRest)
{
    const LabelPatient patient = addPatient(
        8, QStringLiteral("00A1B2D3"),
        {QStringLiteral("CBC"), QStringLiteral("GLU"), QStringLiteral("A1C")}); // three groups
    // The failing queue's own name is stored as the printer, so the labels go there; the test
    // expects one label to arrive before the error.
    const FailingLabelQueue failing(1);
    config_.AddConfig(QStringLiteral("BARCODE.PRINTER"), failing.name());
    PrintCapture capture;
    try {
        PrintPatientLabels(sources_, patient);
        ADD_FAILURE() << "every label was printed";
    } catch (const ERAWPrintError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error printing the document \"Corvane Tagwell\"."));
    }
    const QByteArray first = capture.nextJob(QStringLiteral("LABELS"));
    ASSERT_TRUE(first.startsWith(EplHeader)) << first.constData();
    // The pause gives a late job time to show up before the queue is checked for nothing new.
    QThread::msleep(500); // time for a job that should not come
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
    // the label log holds the one label that went out
    const qsizetype barcode = first.indexOf("\nB50,");
    ASSERT_GE(barcode, 0);
    EXPECT_TRUE(
        folder_.read(QStringLiteral("LastLabel.txt"))
            .contains(first.mid(barcode + 1, first.indexOf('\n', barcode + 1) - barcode - 1)));
}

// A group whose procedures do not fit one row of GET_BARCODES goes on more
// than one label; every procedure is printed, under the group's barcode.
TEST_F(LabelOperations, aGroupTooLongForOneListGoesOnAsManyLabelsAsItNeeds)
{
    // Each description is "PANEL nn " (9 characters) plus 21 Z's, 30 in all; twelve make 12 × 33 =
    // 396 characters of list, and the thirteenth, at 429, needs a second label.
    QStringList codes;
    QStringList descriptions;
    // 30 characters each, 33 with quotes and comma: twelve fit one list
    for (int i = 0; i < 13; ++i) {
        codes << QStringLiteral("LNG%1").arg(i);
        // Zero-padding the number keeps the descriptions in sorted order, so "PANEL 10" follows
        // "PANEL 09" and the sorted printed list can be compared with them directly.
        descriptions << QStringLiteral("PANEL %1 ").arg(i, 2, 10, QLatin1Char('0')) +
                            QString(21, QLatin1Char('Z'));
        db_.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                   "PARAM1) VALUES (?, ?, 'CHEM', 'F')"),
                    {codes.last(), descriptions.last()});
    }
    const LabelPatient patient = addPatient(9, QStringLiteral("00A1B2D4"), codes);
    PrintCapture capture;
    PrintPatientLabels(sources_, patient);
    // The thirteen procedures arrive as two labels.
    const QList<QByteArray> labels = jobs(capture, 2);
    QStringList printed;
    for (const QByteArray& label : labels) {
        EXPECT_TRUE(label.contains("B50,40,0,3,2,4,80,N,\"00A1B2D4CH\"\n")) << label.constData();
        EXPECT_TRUE(label.contains("A20,18,0,3,1,1,N,\"[F] ACME CLINIC\"\n"));
        // Procedure rows are the small-font text lines that start with "("; the text after ")"
        // with its closing quote chopped is the description.
        for (const QByteArray& line : label.split('\n'))
            if (line.startsWith("A20,") && line.contains(",0,1,1,1,N,\"("))
                printed << QString::fromUtf8(line.mid(line.indexOf(')') + 1).chopped(1));
    }
    printed.sort();
    EXPECT_EQ(printed, descriptions);
    // After the pause no third label may have arrived.
    QThread::msleep(500);
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}
