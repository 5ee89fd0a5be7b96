/*
 * Runs the stored procedures and views of the local store against a real database installed in a
 * test folder. The fixture's SetUp fills three departments and five procedures. addPatient then
 * writes a PATFILE row and adds each code through PROCEDURES_ADD, including codes that PROCEDURES
 * does not hold. Each test calls one or more procedures (PAT_EXPORT, GET_BARCODES,
 * PROCEDURES_DELETE_ONE, ADD_CONFIG and others) and checks the rows, columns and counts that come
 * back. The PatExport test at the end does not use the fixture: it opens its own database, once
 * without any upgrade step and once after all of them.
 */
#include "TestFolder.h"
#include "app/SchemaUpgrade.h"
#include "platform/db/Database.h"

#include <QDate>
#include <gtest/gtest.h>

// The stored procedures and views of the local store, on a real database.
class StoredProceduresTest : public ::testing::Test
{
protected:
    // Departments 10 and 11 share the group code CH, so GET_BARCODES merges their lines into one
    // group. Department 99, which ORPH points to, is deliberately absent.
    void SetUp() override
    {
        openTestDatabase(db, folder.installDatabase());
        db.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('10', 'Chemistry', 'CH')"));
        db.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('11', 'Immunology', 'CH')"));
        db.execute(QStringLiteral("INSERT INTO DEPTS VALUES ('20', 'Hematology', 'HE')"));
        // Each row is code, description, department id and PARAM1. The barcode tests read PARAM1
        // back as STEMP (R, F, A).
        const char* procs[][4] = {{"GLU", "Glucose", "10", "R"},
                                  {"CHOL", "Cholesterol", "11", "R"},
                                  {"TSH", "TSH", "10", "F"},
                                  {"CBC", "Blood count", "20", "A"},
                                  {"ORPH", "No department", "99", "A"}};
        for (const auto& p : procs)
            db.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                      "PARAM1, COUNTER) VALUES (?, ?, ?, ?, 0)"),
                       {QString::fromUtf8(p[0]), QString::fromUtf8(p[1]), QString::fromUtf8(p[2]),
                        QString::fromUtf8(p[3])});
    }

    // The LABID is also used as PAT_IDX, and RLABID is "R" plus the LABID, so labid 3 gives 'R3'.
    // Codes go through PROCEDURES_ADD one by one, so a repeated code adds a second line.
    void addPatient(int labid, const QString& last, const QString& first, const QStringList& codes)
    {
        db.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PLAST, PNAME, PAT_IDX, RLABID, "
                                  "SEX) VALUES (?, ?, ?, ?, ?, 'F')"),
                   {labid, last, first, labid, QStringLiteral("R%1").arg(labid)});
        for (const QString& c : codes)
            db.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {labid, c});
    }

    // db is declared after folder, so it is destroyed before the folder it was opened from.
    TestFolder folder;
    Database db;
};

// Patients are inserted in the order 3, 1, 2, 4. Patient 2 has no lines and patient 4 has no
// names, so only 1 and 3 are exported, ordered by LABID.
TEST_F(StoredProceduresTest, PatExportSkipsPatientsWithoutLinesOrNames)
{
    addPatient(3, QStringLiteral("SMITH"), QStringLiteral("ANN"),
               {QStringLiteral("GLU"), QStringLiteral("NOPE"), QStringLiteral("ORPH")});
    addPatient(1, QStringLiteral("DOE"), QStringLiteral("JOHN"), {QStringLiteral("CBC")});
    addPatient(2, QStringLiteral("NOLINES"), QStringLiteral("X"), {});
    addPatient(4, QString(), QString(), {QStringLiteral("GLU")});

    // WDATE is the database's own date, which a run across midnight reads
    // before or after the export
    const auto databaseToday = [this] {
        return db.select(QStringLiteral("select current_date from rdb$database"))
            .rows[0][0]
            .toDate();
    };
    // Reading the date before and after the call covers a run that crosses midnight.
    const QDate before = databaseToday();
    // The single argument is the account; it comes back as the ACCOUNT column, read as the number
    // 4711.
    const ResultRows r = db.selectProcedure(QStringLiteral("PAT_EXPORT"), {QStringLiteral("4711")});
    const QDate after = databaseToday();
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.value(0, QStringLiteral("LABID")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("PATNAME")).toString(), QStringLiteral("DOE, JOHN"));
    EXPECT_EQ(r.value(1, QStringLiteral("LABID")).toInt(), 3);
    // lines whose code or department is unknown still travel with the order
    EXPECT_EQ(r.value(1, QStringLiteral("PROCS")).toString(), QStringLiteral("GLU|NOPE|ORPH|"));
    EXPECT_EQ(r.value(1, QStringLiteral("ACCOUNT")).toInt(), 4711);
    const QDate written = r.value(1, QStringLiteral("WDATE")).toDate();
    EXPECT_TRUE(written == before || written == after) << written.toString().toStdString();
    const QStringList expected = {
        QStringLiteral("LABID"),   QStringLiteral("PATNAME"),  QStringLiteral("BDATE"),
        QStringLiteral("AGE"),     QStringLiteral("AGEU"),     QStringLiteral("SEX"),
        QStringLiteral("ACCOUNT"), QStringLiteral("WDATE"),    QStringLiteral("PHYSICIAN"),
        QStringLiteral("EXLABID"), QStringLiteral("LOCATION"), QStringLiteral("ROOM"),
        QStringLiteral("SS"),      QStringLiteral("NOTES"),    QStringLiteral("PARAMS"),
        QStringLiteral("PROCS"),   QStringLiteral("INSID"),    QStringLiteral("MEMBERID"),
        QStringLiteral("PAYERID"), QStringLiteral("XLIST"),    QStringLiteral("RLABID"),
        QStringLiteral("HL7ZE")};
    // The column order is fixed: all 22 names must appear in exactly this sequence.
    EXPECT_EQ(r.columns, expected);

    // the same unknown lines are absent from the daily view and the barcodes
    const ResultRows daily =
        db.select(QStringLiteral("SELECT GENERICCODE FROM V_DAILY WHERE PAT_IDX = 3"));
    ASSERT_EQ(daily.rows.size(), 1);
    EXPECT_EQ(daily.value(0, QStringLiteral("GENERICCODE")).toString(), QStringLiteral("GLU"));
    const ResultRows barcodes = db.selectProcedure(QStringLiteral("GET_BARCODES"), {3});
    ASSERT_EQ(barcodes.rows.size(), 1);
    // COUNTER 1 means GLU is the only line on patient 3's label.
    EXPECT_EQ(barcodes.value(0, QStringLiteral("COUNTER")).toInt(), 1);
}

// Four lines make three rows. GLU (department 10) and CHOL (department 11) share CH/R through the
// group code, TSH alone is CH/F, and CBC is HE/A.
TEST_F(StoredProceduresTest, BarcodesGroupByGroupCodeAndHandling)
{
    addPatient(7, QStringLiteral("ROE"), QStringLiteral("R"),
               {QStringLiteral("GLU"), QStringLiteral("CHOL"), QStringLiteral("TSH"),
                QStringLiteral("CBC")});
    const ResultRows r = db.selectProcedure(QStringLiteral("GET_BARCODES"), {7});
    ASSERT_EQ(r.rows.size(), 3);
    QMap<QString, int> byGroup;
    // The key "PVT_CODE/STEMP" maps each group to its row index, because the row order is not
    // checked.
    for (int i = 0; i < r.rows.size(); ++i)
        byGroup[r.value(i, QStringLiteral("PVT_CODE")).toString() + QLatin1Char('/') +
                r.value(i, QStringLiteral("STEMP")).toString()] = i;
    ASSERT_TRUE(byGroup.contains(QStringLiteral("CH/R")));
    const int chr = byGroup[QStringLiteral("CH/R")];
    EXPECT_EQ(r.value(chr, QStringLiteral("COUNTER")).toInt(), 2);
    const QString procs = r.value(chr, QStringLiteral("PROCS")).toString();
    // The order inside a group is not fixed, so both orders are accepted. Each description is
    // quoted and followed by a comma.
    EXPECT_TRUE(procs == QStringLiteral("\"Glucose\",\"Cholesterol\",") ||
                procs == QStringLiteral("\"Cholesterol\",\"Glucose\","))
        << procs.toStdString();
    const QString depts = r.value(chr, QStringLiteral("DEPTNAME")).toString();
    // DEPTNAME holds one department id plus a comma for each line in the group.
    EXPECT_TRUE(depts == QStringLiteral("10,11,") || depts == QStringLiteral("11,10,"));
    EXPECT_EQ(r.value(byGroup[QStringLiteral("CH/F")], QStringLiteral("PROCS")).toString(),
              QStringLiteral("\"TSH\","));
    EXPECT_EQ(r.value(byGroup[QStringLiteral("HE/A")], QStringLiteral("DEPTNAME")).toString(),
              QStringLiteral("20,"));
}

// A group whose quoted descriptions would pass the 400 characters of PROCS
// continues in further rows of the same group: every procedure is on a
// label, none is cut or dropped.
TEST_F(StoredProceduresTest, ABarcodeGroupTooLongForOneRowContinuesInTheNext)
{
    const struct
    {
        int lines; // 48-character descriptions in one group (50 with quotes, 51 with the comma)
        int rowsOfGroup;
    } cases[] = {{7, 1}, {8, 2}, {14, 2}, {15, 3}}; // seven fit one row
    // Each line takes 51 characters, so 7 lines use 357 of the 400 and 8 lines would use 408. That
    // is why 8 and 14 lines need two rows and 15 need three.
    for (const auto& c : cases) {
        // Each case starts with no patients and no L codes, so lines left over from the previous
        // case cannot join the group.
        db.execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
        db.execute(QStringLiteral("DELETE FROM PATFILE"));
        db.execute(QStringLiteral("DELETE FROM PROCEDURES WHERE GENERICCODE STARTING 'L'"));
        // CBC gives the patient a hematology group too; the loop below skips it.
        QStringList codes{QStringLiteral("CBC")};
        QStringList descriptions;
        for (int i = 0; i < c.lines; ++i) {
            // The codes are zero-padded (L00, L01, ...), so sorting the descriptions keeps the
            // order in which they were made. The fixed text before the Xs is 38 characters, and
            // the 10 Xs bring it to 48.
            const QString code = QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
            descriptions << QStringLiteral("LONG PROCEDURE DESCRIPTION NUMBER %1 ").arg(code) +
                                QString(48 - 38, QLatin1Char('X'));
            db.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, "
                                      "DEPTID2, PARAM1, COUNTER) VALUES (?, ?, '10', 'R', 0)"),
                       {code, descriptions.last()});
            codes << code;
        }
        ASSERT_EQ(descriptions.first().size(), 48);
        addPatient(9, QStringLiteral("LONG"), QStringLiteral("LIST"), codes);

        const ResultRows r = db.selectProcedure(QStringLiteral("GET_BARCODES"), {9});
        QStringList listed;
        int rows = 0;
        int counted = 0;
        for (int i = 0; i < r.rows.size(); ++i) {
            if (r.value(i, QStringLiteral("PVT_CODE")).toString() != QStringLiteral("CH"))
                continue; // the hematology group
            ++rows;
            EXPECT_EQ(r.value(i, QStringLiteral("STEMP")).toString(), QStringLiteral("R"));
            const QString procs = r.value(i, QStringLiteral("PROCS")).toString();
            EXPECT_LE(procs.size(), 400);
            // chopped(2) drops the closing quote and comma, and mid(1) drops the opening quote.
            // Splitting on "," then separates the items: "\"A\",\"B\"," becomes A and B.
            const QStringList items = procs.chopped(2).mid(1).split(QStringLiteral("\",\""));
            // Within every row, COUNTER and the number of "10," entries must match the items that
            // row actually holds.
            EXPECT_EQ(r.value(i, QStringLiteral("COUNTER")).toInt(), items.size());
            EXPECT_EQ(r.value(i, QStringLiteral("DEPTNAME")).toString(),
                      QStringLiteral("10,").repeated(items.size()));
            listed << items;
            counted += items.size();
        }
        EXPECT_EQ(rows, c.rowsOfGroup) << c.lines;
        EXPECT_EQ(counted, c.lines) << c.lines;
        // The rows can come in any order, so the collected items are sorted before comparing.
        // Every description must appear exactly once across the rows.
        listed.sort();
        EXPECT_EQ(listed, descriptions) << c.lines;
    }
}

// Patient 1 starts with three lines: GLU, CBC and GLU again.
TEST_F(StoredProceduresTest, DeleteOneAndAllLeavesOtherPatientsAlone)
{
    addPatient(1, QStringLiteral("A"), QStringLiteral("A"),
               {QStringLiteral("GLU"), QStringLiteral("CBC"), QStringLiteral("GLU")});
    addPatient(2, QStringLiteral("B"), QStringLiteral("B"), {QStringLiteral("GLU")});
    const auto count = [&](int pat) {
        return db
            .select(QStringLiteral("SELECT COUNT(*) FROM PATFILEDAILY WHERE PAT_IDX = ?"), {pat})
            .rows[0][0]
            .toInt();
    };
    db.executeProcedure(QStringLiteral("PROCEDURES_DELETE_ONE"), {1, QStringLiteral("GLU")});
    // Deleting GLU removes both GLU lines, leaving only CBC.
    EXPECT_EQ(count(1), 1);
    // The code ALL clears every remaining line of the patient; patient 2's line is untouched.
    db.executeProcedure(QStringLiteral("PROCEDURES_DELETE_ONE"), {1, QStringLiteral("ALL")});
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(count(2), 1);
}

TEST_F(StoredProceduresTest, ConfigCountersDepartmentsAndIds)
{
    // A second ADD_CONFIG under the same name replaces the first, leaving one row with the newer
    // value and VARINI.
    db.executeProcedure(QStringLiteral("ADD_CONFIG"),
                        {QStringLiteral("K"), QStringLiteral("1"), QStringLiteral("t1")});
    db.executeProcedure(QStringLiteral("ADD_CONFIG"),
                        {QStringLiteral("K"), QStringLiteral("2"), QStringLiteral("t2")});
    const ResultRows c =
        db.select(QStringLiteral("SELECT VVALUE, VARINI FROM CONFIG WHERE VNAME='K'"));
    ASSERT_EQ(c.rows.size(), 1);
    EXPECT_EQ(c.value(0, QStringLiteral("VVALUE")).toString(), QStringLiteral("2"));
    EXPECT_EQ(c.value(0, QStringLiteral("VARINI")).toString(), QStringLiteral("t2"));

    db.executeProcedure(QStringLiteral("PROCEDURES_UPDATE_COUNTER"), {QStringLiteral("GLU"), 12});
    EXPECT_EQ(db.select(QStringLiteral("SELECT COUNTER FROM PROCEDURES WHERE GENERICCODE='GLU'"))
                  .rows[0][0]
                  .toInt(),
              12);
    // PROCEDURES_CLEAR_COUNTER resets every counter, so the maximum counter falls back from 12 to
    // 0.
    db.executeProcedure(QStringLiteral("PROCEDURES_CLEAR_COUNTER"));
    EXPECT_EQ(db.select(QStringLiteral("SELECT MAX(COUNTER) FROM PROCEDURES")).rows[0][0].toInt(),
              0);

    // Department 20 already exists and is updated; department 30 is new and is inserted, so DEPTS
    // goes from 3 to 4 rows.
    db.executeProcedure(QStringLiteral("DEPT_UPDATE"),
                        {QStringLiteral("20"), QStringLiteral("Hem"), QStringLiteral("HX")});
    db.executeProcedure(QStringLiteral("DEPT_UPDATE"),
                        {QStringLiteral("30"), QStringLiteral("Micro"), QStringLiteral("MI")});
    const ResultRows d =
        db.select(QStringLiteral("SELECT DEPTID2, PVT_CODE FROM DEPTS ORDER BY 1"));
    ASSERT_EQ(d.rows.size(), 4);
    // Ordered by id the rows are 10, 11, 20, 30, so index 2 is the updated department 20.
    EXPECT_EQ(d.value(2, QStringLiteral("PVT_CODE")).toString(), QStringLiteral("HX"));

    int last = 0;
    // Three calls in a row must return strictly increasing indexes.
    for (int i = 0; i < 3; ++i) {
        const int idx = db.selectProcedure(QStringLiteral("GET_NEXT_IDX"))
                            .value(0, QStringLiteral("IDX"))
                            .toInt();
        EXPECT_GT(idx, last);
        last = idx;
    }
}

// Values longer than PAT_EXPORT's outputs (possible through imports) are cut
// to fit, so one such patient never stops the list from being exported.
// Checked on the definition of a new file before its upgrade and on the one
// every upgraded database ends with.
TEST(PatExport, ValuesLongerThanTheOutputsAreClipped)
{
    // Step 0 leaves the new file's own definition of PAT_EXPORT. StepCount applies every step,
    // from 1 upwards in order, before the export is run.
    for (const int lastStep : {0, SchemaUpgrade::StepCount}) {
        SCOPED_TRACE(lastStep);
        TestFolder folder;
        const QString path = folder.installPreUpgradeDatabase();
        for (int step = 1; step <= lastStep; ++step)
            SchemaUpgrade(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"))
                .UpgradeStep(step);
        Database db;
        db.setDatabaseName(path);
        db.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db.open();
        // The last name, the comma and space, and the first name make 42 characters, so left(40)
        // cuts the final two.
        const QString last = QStringLiteral("BARTHOLOMEW-WORTHINGTONSX"); // 25 characters
        const QString first = QStringLiteral("MAXIMILIANAROSE");          // 15 characters
        db.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PLAST, PNAME, SEX, SS, PAT_IDX) "
                                  "VALUES (1, ?, ?, 'FE', '555-123-4567', 1)"),
                   {last, first});
        db.execute(QStringLiteral("INSERT INTO PATFILE (LABID, PLAST, PNAME, SEX, SS, PAT_IDX) "
                                  "VALUES (2, 'DOE', 'JOHN', 'M', '555-1234', 2)"));
        for (const int patient : {1, 2})
            db.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {patient, QStringLiteral("GLU")});

        const ResultRows r =
            db.selectProcedure(QStringLiteral("PAT_EXPORT"), {QStringLiteral("4711")});
        ASSERT_EQ(r.rows.size(), 2);
        EXPECT_EQ(r.value(0, QStringLiteral("PATNAME")).toString(),
                  QString(last + QStringLiteral(", ") + first).left(40));
        // The 12-character SS is cut to 11, and the SEX value 'FE' to 'F'.
        EXPECT_EQ(r.value(0, QStringLiteral("SS")).toString(), QStringLiteral("555-123-456"));
        EXPECT_EQ(r.value(0, QStringLiteral("SEX")).toString(), QStringLiteral("F"));
        // The second patient's values already fit, so they pass through unchanged.
        EXPECT_EQ(r.value(1, QStringLiteral("PATNAME")).toString(), QStringLiteral("DOE, JOHN"));
        EXPECT_EQ(r.value(1, QStringLiteral("SS")).toString(), QStringLiteral("555-1234"));
    }
}
