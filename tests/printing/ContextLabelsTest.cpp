// The label operations on the application context: the current patient of
// the patient list, the current procedure line, the account of the
// configuration, printed through the rig's LABELS queue.
#include "printing/ContextLabels.h"

#include "ContextTest.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"

namespace {

// Fixture on the print rig with an application context: the setup seeds one patient, three
// procedure lines in two departments and the account configuration, then makes that patient
// current.
class ContextLabels : public PrintRigTest<ContextTest>
{
protected:
    void SetUpOnRig() override
    {
        // The clock is fixed so the bag label's stamp is known: 09:41 on 2 November 2025 is
        // printed as "Nov/02/2025 09:41 am".
        clock.set(QDateTime(QDate(2025, 11, 2), QTime(9, 41)));
        {
            // HEM maps to group code HE and RE to EN; PARAM1 is the letter shown in brackets
            // before the account name, so CBC prints "[R]" and TSH and FT4 print "[F]". The
            // account number 5150 and name HILLSIDE CLINIC come from the two ADD_CONFIG rows.
            const char* const statements[] = {
                "INSERT INTO DEPTS VALUES ('HEM', 'Hematology', 'HE')",
                "INSERT INTO DEPTS VALUES ('RE', 'Endocrinology', 'EN')",
                "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
                "('CBC', 'CBC W/DIFF', 'HEM', 'R')",
                "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
                "('TSH', 'TSH', 'RE', 'F')",
                "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES "
                "('FT4', 'FT4', 'RE', 'F')",
                "INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, RLABID, EXLABID, SS, SEX, AGE, "
                "AGEU) VALUES (7, 7, 'ROE', 'ANN', '00B7C8D9', 'X-1', '12', 'F', 61, 'Y')",
                "EXECUTE PROCEDURE PROCEDURES_ADD(7, 'CBC')",
                "EXECUTE PROCEDURE PROCEDURES_ADD(7, 'TSH')",
                "EXECUTE PROCEDURE PROCEDURES_ADD(7, 'FT4')",
                "EXECUTE PROCEDURE ADD_CONFIG('USER.ACCOUNT', '5150', NULL)",
                "EXECUTE PROCEDURE ADD_CONFIG('USER.NAME', 'HILLSIDE CLINIC', NULL)",
            };
            for (const char* sql : statements)
                execute(QString::fromLatin1(sql));
        }
        // The context starts only after the rows exist; locating LABID 7 and refreshing its
        // procedure lines is what lets the current-patient operations below find patient 7 and its
        // three lines.
        startContext();
        ASSERT_TRUE(dm->tbPats.locate(QStringLiteral("LABID"), 7));
        dm->RefreshPatientProcedures();
    }
};

} // namespace

TEST_F(ContextLabels, printAllPrintOneAndBagLabelsOfTheCurrentPatient)
{
    EXPECT_EQ(CurrentLabelPatient(*dm).patname, QStringLiteral("ROE, ANN"));
    PrintCapture capture;
    PrintPatientLabels(*dm);
    QList<QByteArray> all;
    // Three jobs: the HE group gives one label, and the EN group, whose department list holds
    // "RE,", gives one label each for TSH and FT4. Sorting the bytes puts the two "[F]" labels
    // first, FT4 before TSH, and the "[R]" label last.
    for (int i = 0; i < 3; ++i)
        all.append(capture.nextJob(QStringLiteral("LABELS")));
    std::sort(all.begin(), all.end());
    // The record id is lowercased in the account line, while the barcode data is the record id as
    // stored followed by the group code.
    EXPECT_EQ(all[0], QByteArray("\nN\nq450\nD12\n"
                                 "A20,18,0,3,1,1,N,\"[F] HILLSIDE CLINIC\"\n"
                                 "A20,123,0,2,1,1,N,\"ROE, ANN\"\n"
                                 "A20,143,0,2,1,1,N,\"ExLID:X-1/Rec:12\"\n"
                                 "A20,162,0,2,1,1,N,\"5150-00b7c8d9-EN Sex:F Age:61Y\"\n"
                                 "A20,180,0,1,1,1,N,\"(1)FT4\"\n"
                                 "B50,40,0,3,2,4,80,N,\"00B7C8D9EN\"\n"
                                 "P1\n"));
    EXPECT_TRUE(all[1].contains("\"(1)TSH\""));
    EXPECT_TRUE(all[2].contains("\"[R] HILLSIDE CLINIC\"") && all[2].contains("\"(1)CBC W/DIFF\""));

    // Making the TSH line current means the print-one operation prints only its label; the empty
    // check right after shows that no second job followed.
    ASSERT_TRUE(dm->tbPatProcs.locate(QStringLiteral("GENERICCODE"), QStringLiteral("TSH")));
    PrintProcedureLabels(*dm);
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("\"(1)TSH\""));
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());

    // The bag label's date line comes from the fixed clock set in the setup.
    PrintBagLabels(*dm, QStringLiteral("00B7C8D9"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS"))
                    .contains("A20,162,0,2,1,1,N,\"DT/TM:Nov/02/2025 09:41 am\"\n"));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("LastLabel.txt"))));
}

// With driver "G" each job is a graphic document whose barcodes are decoded: both EN labels carry
// 00B7C8D9EN and the HE label carries 00B7C8D9HE, all as Code 39.
TEST_F(ContextLabels, graphicDriverLabelsDecodeToPatientIdAndGroupCode)
{
    dm->config().AddConfig(Config::BarcodeDriver, QStringLiteral("G"));
    PrintCapture capture;
    PrintPatientLabels(*dm);
    QStringList decoded;
    for (int i = 0; i < 3; ++i)
        decoded += decodeBarcodesInPdf(capture.nextJob(QStringLiteral("LABELS")));
    decoded.sort();
    EXPECT_EQ(decoded, (QStringList{QStringLiteral("Code39\t00B7C8D9EN"),
                                    QStringLiteral("Code39\t00B7C8D9EN"),
                                    QStringLiteral("Code39\t00B7C8D9HE")}));
}
