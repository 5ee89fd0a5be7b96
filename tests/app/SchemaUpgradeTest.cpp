#include "app/SchemaUpgrade.h"

#include "TestFolder.h"
#include "UpgradeFaults.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
const QString kUser = testDatabaseUser();
const QString kPass = testDatabasePassword();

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

std::unique_ptr<Database> openDatabase(const QString& path)
{
    auto db = std::make_unique<Database>();
    db->setDatabaseName(path);
    db->setCredentials(kUser, kPass);
    db->open();
    return db;
}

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
    for (int step = 1; step <= SchemaUpgrade::StepCount; ++step) {
        SchemaUpgrade upgrade(path, kUser, kPass);
        upgrade.UpgradeStep(step);
        if (upgrade.upgraded())
            ran << step;
        if (watch && exportOutputs)
            *exportOutputs << outputsOf(*watch, QStringLiteral("PAT_EXPORT"));
    }
    return ran;
}
} // namespace

TEST(SchemaUpgrade, CurrentDatabaseIsLeftAlone)
{
    TestFolder folder;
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
    EXPECT_EQ(runSteps(path, &db, &outputs), (QList<int>{1, 2, 3, 4}));
    ASSERT_EQ(outputs.size(), 4);
    EXPECT_FALSE(outputs[1].contains(QStringLiteral("HL7ZE")));
    EXPECT_TRUE(outputs[1].contains(QStringLiteral("RLABID")));
    EXPECT_EQ(outputs[2].last(), QStringLiteral("HL7ZE"));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("MESSAGES"), QStringLiteral("XTRA")));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("V_DAILY"), QStringLiteral("STEMP")));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("V_PROCEDURES"), QStringLiteral("PARAM1")));
    EXPECT_EQ(outputsOf(db, QStringLiteral("GET_BARCODES")).last(), QStringLiteral("STEMP"));
    EXPECT_TRUE(hasColumn(db, QStringLiteral("IMPORTED_FILES"), QStringLiteral("LABID")));
    EXPECT_EQ(runSteps(path), QList<int>{}); // a second start finds nothing to do
}

TEST(SchemaUpgrade, OnlyTheMissingStepRuns)
{
    TestFolder folder;
    const QString path = folder.installPreUpgradeDatabase();
    {
        Database db;
        openTestDatabase(db, path);
        db.execute(QStringLiteral(
            "ALTER TABLE PATFILE ADD RLABID VARCHAR(15), ADD HL7ZE BLOB SUB_TYPE 1"));
    }
    EXPECT_EQ(runSteps(path), (QList<int>{1, 4}));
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
    EXPECT_EQ(runSteps(path), (QList<int>{1, 2, 3, 4}));
    const auto db = openDatabase(path);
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
        refuseAlteringProcedure(*db, QStringLiteral("PAT_EXPORT"));
    }
    SchemaUpgrade first(path, kUser, kPass);
    first.UpgradeStep(1);
    SchemaUpgrade stopped(path, kUser, kPass);
    EXPECT_THROW(stopped.UpgradeStep(2), KestrovaError);
    {
        const auto db = openDatabase(path);
        EXPECT_FALSE(hasColumn(*db, QStringLiteral("PATFILE"), QStringLiteral("RLABID")));
        EXPECT_FALSE(hasColumn(*db, QStringLiteral("V_DAILY"), QStringLiteral("STEMP")));
        allowRefusedChanges(*db);
    }

    EXPECT_EQ(runSteps(path), (QList<int>{2, 3, 4}));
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
        refuseChanging(*db, QStringLiteral("CREATE TABLE"), QStringLiteral("IMPORTED_FILES"));
    }
    SchemaUpgrade stopped(path, kUser, kPass);
    EXPECT_THROW(stopped.UpgradeStep(4), KestrovaError);
    {
        const auto db = openDatabase(path);
        EXPECT_FALSE(hasColumn(*db, QStringLiteral("IMPORTED_FILES"), QStringLiteral("FILE_KEY")));
        allowRefusedChanges(*db);
    }
    EXPECT_EQ(runSteps(path), QList<int>{4});
    {
        const auto db = openDatabase(path);
        for (const char* column : {"FILE_KEY", "FILE_NAME", "ARCHIVE_NAME", "LABID", "DECIDED_AT"})
            EXPECT_TRUE(
                hasColumn(*db, QStringLiteral("IMPORTED_FILES"), QString::fromLatin1(column)))
                << column;
        db->execute(QStringLiteral("DROP TABLE IMPORTED_FILES"));
        db->execute(QStringLiteral("CREATE TABLE IMPORTED_FILES (FILE_KEY CHAR(64))"));
    }
    EXPECT_EQ(runSteps(path), QList<int>{});
}

TEST(SchemaUpgrade, MissingDatabaseFailsWithItsName)
{
    TestFolder folder;
    SchemaUpgrade upgrade(folder.file(QStringLiteral("WEBDAV_NEW.FDB")), kUser, kPass);
    try {
        upgrade.UpgradeStep(1);
        FAIL() << "no error";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("WEBDAV_NEW.FDB"))) << e.what();
    }
}
