/*
 * Exercises patient record handling. NewPatient allocates ids and opens an insert that is stored
 * only once a field is typed. SavePatient trims names, writes the nine parameter cells as
 * "Pn=value" lines and derives PAYERID from INSID through the insurance list. DemographicsComplete
 * requires both names, an age unit and a positive age, and ApplyBirthDate sets the age. The tests
 * also cover the insurance helpers and a failing id allocation, which must leave no record.
 */
#include "EntryFixture.h"
#include "platform/core/Error.h"

#include <QFile>

class PatientRecordsTest : public EntryFixture
{};

TEST_F(PatientRecordsTest, NewPatientHasItsIdsAndIsStoredOnlyOnceTypedInto)
{
    NewPatient(*dm);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Insert);
    // The specimen id is eight characters, matching NextLabId's padded base-36 form.
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("RLABID")).size(), 8);
    const auto stored = [this] { return dm->ibdb.select(QStringLiteral("select * from patfile")); };
    // nobody typed anything: a save, another "New Patient" or a move stores nothing
    SavePatient(*dm);
    NewPatient(*dm);
    dm->tbPats.first();
    // An untouched insert is not stored by a save, a new patient or a move, so the dataset stays
    // empty.
    EXPECT_TRUE(stored().rows.isEmpty());
    EXPECT_EQ(dm->tbPats.recordCount(), 0);

    NewPatient(*dm);
    dm->tbPats.setValue(QStringLiteral("PLAST"), QStringLiteral("DOE"));
    SavePatient(*dm);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    const ResultRows r = stored();
    ASSERT_EQ(r.rows.size(), 1);
    // LABID and PAT_IDX come from the same allocated index.
    EXPECT_EQ(r.value(0, QStringLiteral("LABID")), r.value(0, QStringLiteral("PAT_IDX")));
    EXPECT_EQ(r.value(0, QStringLiteral("RLABID")).toString(),
              dm->tbPats.text(QStringLiteral("RLABID")));
    EXPECT_TRUE(r.value(0, QStringLiteral("WDATE")).isNull());
    // Only the last name was typed, so demographics are incomplete.
    EXPECT_FALSE(DemographicsComplete(*dm));
}

TEST_F(PatientRecordsTest, SaveTrimsNamesBuildsParamsAndDerivesThePayer)
{
    NewPatient(*dm);
    dm->tbPats.edit();
    dm->tbPats.setValue(QStringLiteral("PLAST"), QStringLiteral("  SMITH "));
    dm->tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral(" J"));
    dm->tbPats.setValue(QStringLiteral("INSID"), QStringLiteral("BCBS"));
    EXPECT_TRUE(SetParamCell(*dm, 1, QStringLiteral("12.5")));
    // "12a" is refused as not a number, so P2 is stored empty.
    EXPECT_FALSE(SetParamCell(*dm, 2, QStringLiteral("12a")));
    EXPECT_TRUE(SetParamCell(*dm, 6, QStringLiteral(" yes")));
    // Row 6 " yes" becomes "YES" and row 9 "n" becomes "NO". Row 7 "maybe" is accepted but stored
    // empty, as the expected PARAMS shows.
    EXPECT_TRUE(SetParamCell(*dm, 7, QStringLiteral("maybe")));
    EXPECT_TRUE(SetParamCell(*dm, 9, QStringLiteral("n")));
    SavePatient(*dm);
    const int labId = dm->tbPats.value(QStringLiteral("LABID")).toInt();
    const ResultRows r =
        dm->ibdb.select(QStringLiteral("select * from patfile where labid=?"), {labId});
    EXPECT_EQ(r.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("SMITH"));
    EXPECT_EQ(r.value(0, QStringLiteral("PNAME")).toString(), QStringLiteral("J"));
    // INSID "BCBS" maps to "777" through the fixture's insurance list.
    EXPECT_EQ(r.value(0, QStringLiteral("PAYERID")).toString(), QStringLiteral("777"));
    EXPECT_EQ(
        r.value(0, QStringLiteral("PARAMS")).toString(),
        QStringLiteral("P1=12.5\r\nP2=\r\nP3=\r\nP4=\r\nP5=\r\nP6=YES\r\nP7=\r\nP8=\r\nP9=NO\r\n"));
    // patname is built as "LAST, FIRST" from the trimmed names.
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("patname")), QStringLiteral("SMITH, J"));

    // another patient shows its own (empty) grid; coming back shows the stored one
    NewPatient(*dm);
    // A new patient's grid equals the parse of an empty PARAMS.
    EXPECT_EQ(dm->patients.paramValues, ParseParams(QString()));
    dm->tbPats.first();
    EXPECT_EQ(dm->patients.paramValues.value(0), QStringLiteral("12.5"));
    EXPECT_EQ(dm->patients.paramValues.value(8), QStringLiteral("NO"));

    // a code that is not listed clears the payer, also one set by an import
    dm->ibdb.execute(QStringLiteral("update patfile set INSID='XX', PAYERID='999' where labid=?"),
                     {labId});
    // The record is changed directly in the database and reread, so the save below sees the
    // unlisted "XX".
    dm->tbPats.refreshRecord();
    dm->tbPats.edit();
    SavePatient(*dm);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select PAYERID from patfile where labid=?"), {labId})
                  .value(0, QStringLiteral("PAYERID"))
                  .toString(),
              QString());
}

TEST_F(PatientRecordsTest, ParamsRoundTripThroughARestart)
{
    NewPatient(*dm);
    const QStringList values{QStringLiteral("70"),
                             QStringLiteral("180"),
                             QString(),
                             QStringLiteral("1.1"),
                             QStringLiteral("20"),
                             QStringLiteral("NO"),
                             QStringLiteral("YES"),
                             QString(),
                             QStringLiteral("YES")};
    // Grid rows are numbered from 1, so row n holds values[n-1].
    for (int row = 1; row <= 9; ++row)
        ASSERT_TRUE(SetParamCell(*dm, row, values[row - 1]));
    SavePatient(*dm);
    startContext();
    dm->tbPats.last();
    EXPECT_EQ(dm->patients.paramValues, values);
    // ParseParams accepts bare "\n" separators and any order. Missing keys stay empty, and P9
    // lands at index 8.
    EXPECT_EQ(ParseParams(QStringLiteral("P9=x\nP2=y")),
              (QStringList{QString(), QStringLiteral("y"), QString(), QString(), QString(),
                           QString(), QString(), QString(), QStringLiteral("x")}));
}

TEST_F(PatientRecordsTest, TypedFieldsKeepTheGridsUnsavedCells)
{
    NewPatient(*dm);
    EditParams(*dm);
    SetParamCell(*dm, 2, QStringLiteral("150"));
    dm->tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral("A"));
    // Setting another field does not reload the grid, so the unsaved cell survives.
    EXPECT_EQ(dm->patients.paramValues.value(1), QStringLiteral("150"));
    dm->tbPats.cancel();
    // Cancelling the insert also drops the unsaved grid cell.
    EXPECT_EQ(dm->patients.paramValues.value(1), QString());
}

TEST_F(PatientRecordsTest, DemographicsNeedNamesAndAPositiveAge)
{
    addCompletePatient();
    EXPECT_TRUE(DemographicsComplete(*dm));
    struct Case
    {
        const char* field;
        QVariant value;
    } cases[] = {
        {"PNAME", QStringLiteral("  ")},
        {"PLAST", QVariant()},
        {"AGEU", QString()},
        {"AGE", 0},
    };
    // Each case breaks one requirement, and cancel restores the complete record before the next
    // case.
    for (const Case& c : cases) {
        dm->tbPats.edit();
        dm->tbPats.setValue(QString::fromLatin1(c.field), c.value);
        EXPECT_FALSE(DemographicsComplete(*dm)) << c.field;
        dm->tbPats.cancel();
        EXPECT_TRUE(DemographicsComplete(*dm));
    }
    // born today: 0 days
    ApplyBirthDate(*dm, clock.today().toString(QStringLiteral("MM/dd/yyyy")));
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("AGEU")), QStringLiteral("D"));
    // An age of 0 fails the positive-age rule.
    EXPECT_FALSE(DemographicsComplete(*dm));
    ApplyBirthDate(*dm, QStringLiteral("01/14/2000"));
    // From 01/14/2000 to 01/15/2024 the birthday has passed, giving 24 years.
    EXPECT_EQ(dm->tbPats.value(QStringLiteral("AGE")).toInt(), 24);
    EXPECT_TRUE(DemographicsComplete(*dm));
}

TEST_F(PatientRecordsTest, InsuranceNamesAndLastNameFilter)
{
    // The names are sorted and each is followed by a comma.
    EXPECT_EQ(InsuranceNames(dm->InsuranceList), QStringLiteral("BCBS,MCR,"));
    EXPECT_EQ(PayerIdFor(dm->InsuranceList, QStringLiteral("MCR")), QStringLiteral("12345"));
    // "Ü" and "Ø" become "_", while letters and "-" are kept.
    EXPECT_EQ(LastNameFilter(QStringLiteral("MÜLLER-Ø")), QStringLiteral("M_LLER-_"));
}

TEST_F(PatientRecordsTest, FailingIdAllocationCreatesNoRecord)
{
    // The allocation procedure divides by zero, so NewPatient throws. It must leave no inserted
    // record and the dataset in Browse.
    dm->ibdb.execute(QStringLiteral("ALTER PROCEDURE GET_NEXT_IDX RETURNS (IDX INTEGER) AS "
                                    "BEGIN IDX = 1/0; SUSPEND; END"));
    EXPECT_ANY_THROW(NewPatient(*dm));
    EXPECT_EQ(dm->tbPats.recordCount(), 0);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
}
