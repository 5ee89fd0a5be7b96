/*
 * Runs SchemaUpgrade directly against database files made by TestFolder. Each step is run by a new
 * SchemaUpgrade object on the file path, and upgraded() tells whether the step changed anything.
 * The tests check that a current database needs no step, that an older one gets all nine in order
 * and keeps its rows, and that a step whose effect is already there is skipped. They also check
 * that a step stopped by a refused statement leaves the file unchanged, so that a later run
 * completes it. The helpers read the system tables to see which columns and procedure outputs
 * exist.
 */
#include "app/SchemaUpgrade.h"

#include "TestFolder.h"
#include "UpgradeFaults.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>

namespace {
// SchemaUpgrade and every helper connection log in with these same test credentials.
const QString kUser = testDatabaseUser();
const QString kPass = testDatabasePassword();

// Lists a procedure's output parameters in declaration order, with padding trimmed, from
// RDB$PROCEDURE_PARAMETERS, where parameter type 1 marks an output. An unknown procedure gives an
// empty list.
QStringList outputsOf(Database& db, const QString& procedure)
{
    const ResultRows r =
        db.select(QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM "
                                 "RDB$PROCEDURE_PARAMETERS WHERE "
                                 "RDB$PROCEDURE_NAME = ? AND RDB$PARAMETER_TYPE = 1 "
                                 "ORDER BY RDB$PARAMETER_NUMBER"),
                  {procedure});
    QStringList out;
    for (const QVariantList& row : r.rows)
        out << row[0].toString();
    return out;
}

// Opens a separate connection with the test credentials and hands ownership to the caller. The
// tests keep each one inside a block, so it is destroyed before the next upgrade touches the file.
std::unique_ptr<Database> openDatabase(const QString& path)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(path);
    db->setCredentials(kUser, kPass);
    db->open();
    return db;
}

// True when the system table lists the column. This works for views as well as tables. Names must
// be given in upper case, as unquoted names are stored that way.
bool hasColumn(Database& db, const QString& table, const QString& column)
{
    return !db.select(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                                     "RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
                      {table, column})
                .isEmpty();
}

// Runs the steps in order as the start-up does; returns the steps that ran.
QList<int> runSteps(const QString& path, Database* watch = nullptr,
                    QList<QStringList>* exportOutputs = nullptr)
{
    QList<int> ran;
    // A new SchemaUpgrade is built for every step, so no state carries from one step to the next.
    // A step counts as run only when upgraded() reports a change.
    for (int step = 1; step <= SchemaUpgrade::StepCount; ++step) {
        SchemaUpgrade upgrade(path, kUser, kPass);
        upgrade.UpgradeStep(step);
        if (upgrade.upgraded())
            ran << step;
        // When both arguments are given, PAT_EXPORT's outputs are recorded after every step,
        // whether it ran or not, so index i holds the state after step i+1.
        if (watch && exportOutputs)
            *exportOutputs << outputsOf(*watch, QStringLiteral("PAT_EXPORT"));
    }
    return ran;
}
} // namespace

TEST(SchemaUpgrade, CurrentDatabaseIsLeftAlone)
{
    TestFolder folder;
    // A freshly installed database already has every change, so no step reports an upgrade.
    const QString path = folder.installDatabase();
    EXPECT_EQ(runSteps(path), QList<int>{});
}

TEST(SchemaUpgrade, OldDatabaseReceivesEveryStepInOrder)
{
    TestFolder folder;
    const QString path = folder.installPreUpgradeDatabase();
    Database db;
    openTestDatabase(db, path);
    QList<QStringList> outputs;
    // All nine steps run in order. outputs[1] is taken after step 2 and outputs[2] after step 3,
    // so step 2 gives PAT_EXPORT its RLABID output and step 3 appends HL7ZE as the last one.
    EXPECT_EQ(runSteps(path, &db, &outputs), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(outputs.size(), SchemaUpgrade::StepCount);
    EXPECT_FALSE(outputs[1].contains(QStringLiteral("HL7ZE")));
    EXPECT_TRUE(outputs[1].contains(QStringLiteral("RLABID")));
    EXPECT_EQ(outputs[2].last(), QStringLiteral("HL7ZE"));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("MESSAGES"), QStringLiteral("XTRA")));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("V_DAILY"), QStringLiteral("STEMP")));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("V_PROCEDURES"), QStringLiteral("PARAM1")));
    EXPECT_EQ(outputsOf(db, QStringLiteral("GET_BARCODES")).last(), QStringLiteral("STEMP"));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("IMPORTED_FILES"), QStringLiteral("LABID")));
    for (const char* table : {"SENT_ORDERS", "SENT_PATIENTS"})
        EXPECT_TRUE(hasColumn(db, QString::fromLatin1(table), QStringLiteral("ORDER_ID")));
    // both tables of the patient list tell the workstations of their changes
    EXPECT_EQ(db.select(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME "
                                       "IN ('PATFILE_LIST_CHANGED', 'PATFILEDAILY_LIST_CHANGED')"))
                  .rows[0][0]
                  .toInt(),
              2);
    EXPECT_EQ(runSteps(path), QList<int>{}); // a second start finds nothing to do
}

TEST(SchemaUpgrade, OnlyTheMissingStepRuns)
{
    TestFolder folder;
    const QString path = folder.installPreUpgradeDatabase();
    {
        Database db;
        openTestDatabase(db, path);
        // the columns steps 2 and 3 leave, which the later procedures read
        db.execute(QStringLiteral("ALTER TABLE PATFILE ADD XLIST BLOB SUB_TYPE 1, ADD RLABID "
                                  "VARCHAR(15), ADD HL7ZE BLOB SUB_TYPE 1"));
        db.execute(
            QStringLiteral("COMMENT ON PROCEDURE GET_BARCODES IS 'groups continue across rows'"));
    }
    // With those columns and the GET_BARCODES comment in place before the run, steps 2, 3 and 5
    // report nothing done, and the remaining six steps still run.
    EXPECT_EQ(runSteps(path), (QList<int>{1, 4, 6, 7, 8, 9}));
}

TEST(SchemaUpgrade, ColumnsThatAlreadyExistAreSkipped)
{
    TestFolder folder;
    const QString path = folder.installPreUpgradeDatabase();
    {
        const auto db = openDatabase(path);
        db->execute(QStringLiteral("ALTER TABLE MESSAGES ADD XTRA VARCHAR(10)"));
        db->execute(QStringLiteral("ALTER TABLE PROCEDURES ADD PARAM2 VARCHAR(10)"));
    }
    // XTRA and PARAM2 exist before the run, yet all nine steps still report a change and none
    // fails on the columns already present.
    EXPECT_EQ(runSteps(path), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const auto db = openDatabase(path);
    // Every PATFILE column the steps add is present after the run.
    for (const char* column : {"INSID", "CLIENT_CLIA", "RLABID", "HL7ZE"})
        EXPECT_TRUE(hasColumn(*db, QStringLiteral("PATFILE"), QString::fromLatin1(column)))
            << column;
}

// A step that a statement stops half-way leaves the file as before the
// step, so the next start runs it whole; the probe column does not
// pretend the step is done.
TEST(SchemaUpgrade, StepStoppedHalfWayIsCompletedByTheNextRun)
{
    TestFolder folder;
    const QString path = folder.installPreUpgradeDatabase();
    {
        const auto db = openDatabase(path);
        // The refusal on PAT_EXPORT makes the procedure change in step 2 throw.
        refuseAlteringProcedure(*db, QStringLiteral("PAT_EXPORT"));
    }
    SchemaUpgrade first(path, kUser, kPass);
    // Step 1 runs normally. Step 2, on a new object, meets the refusal and throws KestrovaError.
    first.UpgradeStep(1);
    SchemaUpgrade stopped(path, kUser, kPass);
    EXPECT_THROW(stopped.UpgradeStep(2), KestrovaError);
    {
        const auto db = openDatabase(path);
        // Both the table column and the view column of step 2 are absent, so the statements that
        // ran before the refused one were undone with it.
        EXPECT_FALSE(hasColumn(*db, QStringLiteral("PATFILE"), QStringLiteral("RLABID")));
        EXPECT_FALSE(hasColumn(*db, QStringLiteral("V_DAILY"), QStringLiteral("STEMP")));
        // Lifts the refusal so the full run that follows can pass.
        allowRefusedChanges(*db);
    }

    // Step 1 is already done, so the rerun starts at step 2, and a further run finds nothing left.
    EXPECT_EQ(runSteps(path), (QList<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    const auto db = openDatabase(path);
    EXPECT_TRUE(hasColumn(*db, QStringLiteral("V_DAILY"), QStringLiteral("RLABID")));
    EXPECT_TRUE(hasColumn(*db, QStringLiteral("V_DAILY"), QStringLiteral("STEMP")));
    EXPECT_EQ(outputsOf(*db, QStringLiteral("GET_BARCODES")).last(), QStringLiteral("STEMP"));
    EXPECT_TRUE(outputsOf(*db, QStringLiteral("PAT_EXPORT")).contains(QStringLiteral("RLABID")));
    EXPECT_EQ(runSteps(path), QList<int>{});
}

// The import's file record: a refused CREATE TABLE stops the step and
// leaves no table behind; the next run makes it. A table made by hand with
// the probe column counts as done.
TEST(SchemaUpgrade, ImportFileRecordStepIsRunAgainAfterAFailure)
{
    TestFolder folder;
    const QString path = folder.installDatabase();
    {
        const auto db = openDatabase(path);
        db->execute(QStringLiteral("DROP TABLE IMPORTED_FILES"));
        // The table is dropped from a current database and its creation refused, so step 4 is the
        // only missing change.
        refuseChanging(*db, QStringLiteral("CREATE TABLE"), QStringLiteral("IMPORTED_FILES"));
    }
    SchemaUpgrade stopped(path, kUser, kPass);
    // Step 4 runs alone here and throws. FILE_KEY, the probe column, stays absent.
    EXPECT_THROW(stopped.UpgradeStep(4), KestrovaError);
    {
        const auto db = openDatabase(path);
        EXPECT_FALSE(hasColumn(*db, QStringLiteral("IMPORTED_FILES"), QStringLiteral("FILE_KEY")));
        allowRefusedChanges(*db);
    }
    // With the refusal lifted, only step 4 runs, and it creates the whole table.
    EXPECT_EQ(runSteps(path), QList<int>{4});
    {
        const auto db = openDatabase(path);
        for (const char* column : {"FILE_KEY", "FILE_NAME", "ARCHIVE_NAME", "LABID", "DECIDED_AT"})
            EXPECT_TRUE(
                hasColumn(*db, QStringLiteral("IMPORTED_FILES"), QString::fromLatin1(column)))
                << column;
        // A hand-made table with just FILE_KEY counts as done for step 4, so the last run does
        // nothing.
        db->execute(QStringLiteral("DROP TABLE IMPORTED_FILES"));
        db->execute(QStringLiteral("CREATE TABLE IMPORTED_FILES (FILE_KEY CHAR(64))"));
    }
    EXPECT_EQ(runSteps(path), QList<int>{});
}

TEST(SchemaUpgrade, MissingDatabaseFailsWithItsName)
{
    TestFolder folder;
    // The path names a file that was never created in this folder.
    SchemaUpgrade upgrade(folder.file(QStringLiteral("WEBDAV_NEW.FDB")), kUser, kPass);
    try {
        upgrade.UpgradeStep(1);
        FAIL() << "no error";
    } catch (const KestrovaError& e) {
        // The error text must name the file that could not be opened.
        EXPECT_TRUE(e.text().contains(QStringLiteral("WEBDAV_NEW.FDB"))) << e.what();
    }
}

// The rows an older workstation holds come through every step unchanged,
// and the views and procedures the steps redefine return them as before.
TEST(SchemaUpgrade, AnOlderDatabaseKeepsItsRows)
{
    TestFolder folder;
    const QString path = folder.installPreUpgradeDatabase();
    {
        const auto db = openDatabase(path);
        // The rows use only pre-upgrade columns: two departments with their codes, two procedures
        // and one patient with lab ID 41. Then come two procedure lines added through
        // PROCEDURES_ADD, a config row with a two-line text, and a message keyed by the lab ID.
        db->execute(QStringLiteral("INSERT INTO DEPTS VALUES ('CHEM', 'Chemistry', 'CH')"));
        db->execute(QStringLiteral("INSERT INTO DEPTS VALUES ('HEM', 'Hematology', 'HE')"));
        db->execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                   "COUNTER) VALUES ('GLU', 'GLUCOSE', 'CHEM', 7)"));
        db->execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, "
                                   "COUNTER) VALUES ('CBC', 'BLOOD COUNT', 'HEM', 3)"));
        db->execute(QStringLiteral("INSERT INTO PATFILE (LABID, PNAME, PLAST, BDATE, SEX, AGE, "
                                   "AGEU, PHYSICIAN, SS, NOTES, PARAMS, PAT_IDX) VALUES (41, "
                                   "'JANE', 'DOE', '1980-06-20', 'F', 43, 'Y', 'DR WHO', "
                                   "'5551234', 'fasting', 'P1=70\r\n', 41)"));
        // Each call adds one PATFILEDAILY line for patient 41. The check below reads them back by
        // IDX in the order they were added.
        db->executeProcedure(QStringLiteral("PROCEDURES_ADD"), {41, QStringLiteral("GLU")});
        db->executeProcedure(QStringLiteral("PROCEDURES_ADD"), {41, QStringLiteral("CBC")});
        db->executeProcedure(QStringLiteral("ADD_CONFIG"),
                             {QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234"),
                              QStringLiteral("first line\r\nsecond line")});
        db->execute(QStringLiteral("INSERT INTO MESSAGES (IDX, MESS) VALUES (41, 'OBX|1|ST|x')"));
    }
    EXPECT_EQ(runSteps(path), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    const auto db = openDatabase(path);
    const ResultRows patient = db->select(
        QStringLiteral("SELECT PNAME, PLAST, BDATE, SEX, AGE, AGEU, PHYSICIAN, SS, NOTES, PARAMS, "
                       "PAT_IDX FROM PATFILE"));
    ASSERT_EQ(patient.rows.size(), 1);
    EXPECT_EQ(patient.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE"));
    EXPECT_EQ(patient.value(0, QStringLiteral("PNAME")).toString(), QStringLiteral("JANE"));
    EXPECT_EQ(patient.value(0, QStringLiteral("BDATE")).toDate(), QDate(1980, 6, 20));
    EXPECT_EQ(patient.value(0, QStringLiteral("AGE")).toInt(), 43);
    EXPECT_EQ(patient.value(0, QStringLiteral("SS")).toString(), QStringLiteral("5551234"));
    EXPECT_EQ(patient.value(0, QStringLiteral("NOTES")).toByteArray(), QByteArray("fasting"));
    EXPECT_EQ(patient.value(0, QStringLiteral("PARAMS")).toByteArray(), QByteArray("P1=70\r\n"));
    // the columns the steps added hold nothing yet
    EXPECT_EQ(db->select(QStringLiteral("SELECT COUNT(*) FROM PATFILE WHERE INSID IS NULL AND "
                                        "RLABID IS NULL AND XLIST IS NULL AND HL7ZE IS NULL"))
                  .rows[0][0]
                  .toInt(),
              1);

    const ResultRows lines = db->select(
        QStringLiteral("SELECT GENERICCODE FROM PATFILEDAILY WHERE PAT_IDX = 41 ORDER BY IDX"));
    ASSERT_EQ(lines.rows.size(), 2);
    EXPECT_EQ(lines.value(0, QStringLiteral("GENERICCODE")).toString(), QStringLiteral("GLU"));
    EXPECT_EQ(lines.value(1, QStringLiteral("GENERICCODE")).toString(), QStringLiteral("CBC"));

    // The config row keeps its value and its CRLF text through the steps.
    const ResultRows config = db->select(
        QStringLiteral("SELECT VVALUE, VARINI FROM CONFIG WHERE VNAME = 'USER.ACCOUNT'"));
    ASSERT_EQ(config.rows.size(), 1);
    EXPECT_EQ(config.value(0, QStringLiteral("VVALUE")).toString(), QStringLiteral("1234"));
    EXPECT_EQ(config.value(0, QStringLiteral("VARINI")).toString(),
              QStringLiteral("first line\r\nsecond line"));

    // XTRA, which a step added, is null on the old message row.
    const ResultRows message = db->select(QStringLiteral("SELECT MESS, XTRA FROM MESSAGES"));
    ASSERT_EQ(message.rows.size(), 1);
    EXPECT_EQ(message.value(0, QStringLiteral("MESS")).toString(), QStringLiteral("OBX|1|ST|x"));
    EXPECT_TRUE(message.value(0, QStringLiteral("XTRA")).isNull());

    // the views and procedures the steps redefined, on the old rows
    const ResultRows daily = db->select(QStringLiteral(
        "SELECT GENERICCODE, DESCRIPTION, DEPTID2, PVT_CODE, DEPTNAME, STEMP, PLAST, RLABID "
        "FROM V_DAILY WHERE PAT_IDX = 41 ORDER BY GENERICCODE"));
    ASSERT_EQ(daily.rows.size(), 2);
    EXPECT_EQ(daily.value(0, QStringLiteral("GENERICCODE")).toString(), QStringLiteral("CBC"));
    EXPECT_EQ(daily.value(0, QStringLiteral("DEPTNAME")).toString(), QStringLiteral("Hematology"));
    EXPECT_EQ(daily.value(0, QStringLiteral("PVT_CODE")).toString(), QStringLiteral("HE"));
    EXPECT_EQ(daily.value(1, QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("GLUCOSE"));
    EXPECT_EQ(daily.value(1, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE"));
    EXPECT_TRUE(daily.value(1, QStringLiteral("STEMP")).isNull()); // no handling code yet
    EXPECT_TRUE(daily.value(1, QStringLiteral("RLABID")).isNull());

    // GET_BARCODES gives one row per department code here. PROCS holds the quoted descriptions,
    // each followed by a comma, and DEPTNAME holds the department ID followed by a comma. COUNTER
    // is 1 for the CH group, although that procedure's COUNTER is 7.
    const ResultRows groups = db->select(
        QStringLiteral("SELECT PVT_CODE, STEMP, COUNTER, PROCS, DEPTNAME FROM GET_BARCODES(41) "
                       "ORDER BY PVT_CODE"));
    ASSERT_EQ(groups.rows.size(), 2);
    EXPECT_EQ(groups.value(0, QStringLiteral("PVT_CODE")).toString(), QStringLiteral("CH"));
    EXPECT_EQ(groups.value(0, QStringLiteral("PROCS")).toString(), QStringLiteral("\"GLUCOSE\","));
    EXPECT_EQ(groups.value(0, QStringLiteral("DEPTNAME")).toString(), QStringLiteral("CHEM,"));
    EXPECT_EQ(groups.value(0, QStringLiteral("COUNTER")).toInt(), 1);
    EXPECT_EQ(groups.value(1, QStringLiteral("PROCS")).toString(),
              QStringLiteral("\"BLOOD COUNT\","));
    EXPECT_TRUE(groups.value(1, QStringLiteral("STEMP")).isNull());

    // PAT_EXPORT takes the account number as text. It returns the patient's name as surname,
    // comma, given name, the procedure codes each followed by a bar, and the account as a number.
    // The join on LABID brings in the message.
    const ResultRows exported = db->select(
        QStringLiteral("SELECT P.*, M.MESS AS XTRAF FROM PAT_EXPORT('1234') P LEFT JOIN MESSAGES M "
                       "ON M.IDX = P.LABID"));
    ASSERT_EQ(exported.rows.size(), 1);
    EXPECT_EQ(exported.value(0, QStringLiteral("LABID")).toInt(), 41);
    EXPECT_EQ(exported.value(0, QStringLiteral("PATNAME")).toString(), QStringLiteral("DOE, JANE"));
    EXPECT_EQ(exported.value(0, QStringLiteral("PROCS")).toString(), QStringLiteral("GLU|CBC|"));
    EXPECT_EQ(exported.value(0, QStringLiteral("ACCOUNT")).toInt(), 1234);
    EXPECT_EQ(exported.value(0, QStringLiteral("SEX")).toString(), QStringLiteral("F"));
    EXPECT_EQ(exported.value(0, QStringLiteral("BDATE")).toDate(), QDate(1980, 6, 20));
    EXPECT_EQ(exported.value(0, QStringLiteral("PHYSICIAN")).toString(), QStringLiteral("DR WHO"));
    EXPECT_EQ(exported.value(0, QStringLiteral("PARAMS")).toByteArray(), QByteArray("P1=70\r\n"));
    EXPECT_EQ(exported.value(0, QStringLiteral("XTRAF")).toString(), QStringLiteral("OBX|1|ST|x"));
    // RLABID and HL7ZE, empty on the old row, come back empty from the export.
    EXPECT_TRUE(exported.value(0, QStringLiteral("RLABID")).toString().isEmpty());
    EXPECT_TRUE(exported.value(0, QStringLiteral("HL7ZE")).toByteArray().isEmpty());
}
