#include "entry/PatientIds.h"

#include "EntryFixture.h"

TEST(ConvertBaseTest, WritesDigitsOfTheAlphabet)
{
    struct Case
    {
        const char* digits;
        int from, to, min;
        const char* out;
    } cases[] = {
        {"1226390345", 10, 36, 8, "00KA5SUH"},
        {"000000001", 10, 36, 8, "00000001"},
        {"0", 10, 36, 3, "000"},
        {"35", 10, 36, 0, "Z"},
        {"ZZ", 36, 10, 0, "1295"},
        {"60", 10, 61, 0, "z"},
        {"30", 10, 61, 0, "U"},
        {"56", 10, 61, 0, "v"},                  // no lower-case u: v follows t
        {"12a4", 10, 36, 0, "17G"},              // a is 36, read at the tens place: 1000+200+360+4
        {"12-4", 10, 36, 8, ""},                 // not in the alphabet
        {"99999999999999999999", 10, 36, 0, ""}, // beyond 64 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertBase(QString::fromLatin1(c.digits), c.from, c.to, c.min),
                  QString::fromLatin1(c.out))
            << c.digits;
}

TEST(LabIdDigitsTest, JoinsWorkstationDaysAndIndex)
{
    EXPECT_EQ(LabIdDigits(QStringLiteral("12"), QDate(2024, 1, 15), 345),
              QStringLiteral("1226390345"));
    EXPECT_EQ(LabIdDigits(QString(), QDate(2016, 10, 24), 1), QStringLiteral("000000001"));
    EXPECT_EQ(LabIdDigits(QStringLiteral("x"), QDate(2016, 10, 24), 10001),
              QStringLiteral("000000001"));
}

TEST(AgeFromBirthDateTest, UnitsFollowTheDayCount)
{
    const QDate today(2024, 6, 15);
    const auto daysAgo = [&](int d) {
        return today.addDays(-d).toString(QStringLiteral("MM/dd/yyyy"));
    };
    struct Case
    {
        QString birth;
        int value;
        const char* unit;
    } cases[] = {
        {daysAgo(0), 0, "D"},
        {daysAgo(13), 13, "D"},
        {daysAgo(14), 2, "W"},
        {daysAgo(29), 4, "W"},
        {daysAgo(30), 1, "M"},
        {daysAgo(364), 12, "M"},
        {QStringLiteral("06/14/2023"), 1, "Y"}, // a year and a day
        {QStringLiteral("06/16/2023"), 0, "Y"}, // the day before the first birthday
        {QStringLiteral("06/15/1950"), 74, "Y"},
        {QStringLiteral("06/20/2024"), -5, "D"}, // in the future
        {QStringLiteral("02/30/2020"), 0, "Y"},  // not a date
        {QString(), 0, "Y"},
    };
    for (const Case& c : cases) {
        const Age a = AgeFromBirthDate(c.birth, today);
        EXPECT_EQ(a.value, c.value) << c.birth.toStdString();
        EXPECT_EQ(a.unit, QString::fromLatin1(c.unit)) << c.birth.toStdString();
    }
}

TEST(IsNumberOrBlankTest, AcceptsNumbersAndBlanksOnly)
{
    const char* yes[] = {"", "   ", "12.5", " 12", "-3", "+4.", ".5", "1e3", "2.5E-2"};
    const char* no[] = {"12a", "12 ", "1.2.3", "e3", "-", "1,5", "abc"};
    for (const char* t : yes)
        EXPECT_TRUE(IsNumberOrBlank(QString::fromLatin1(t))) << t;
    for (const char* t : no)
        EXPECT_FALSE(IsNumberOrBlank(QString::fromLatin1(t))) << t;
}

class NextLabIdTest : public EntryFixture
{};

TEST_F(NextLabIdTest, BuildsTheSpecimenIdAndRemembersIt)
{
    dm->ibdb.execute(QStringLiteral("SET GENERATOR GEN_PAT_IDX TO 344"));
    const LabIdRecord ids = NextLabId(*dm);
    EXPECT_EQ(ids.LABID, 345);
    EXPECT_EQ(ids.PAT_IDX, 345);
    EXPECT_EQ(ids.RLABID, QStringLiteral("00KA5SUH"));
    EXPECT_EQ(dm->config().GetConfig(Config::LastLabId), QStringLiteral("00KA5SUH"));

    dm->account.WorkstationNo.clear();
    clock.set(QDateTime(QDate(2016, 10, 24), QTime(8, 0)));
    dm->ibdb.execute(QStringLiteral("SET GENERATOR GEN_PAT_IDX TO 0"));
    EXPECT_EQ(NextLabId(*dm).RLABID, QStringLiteral("00000001"));
    dm->ibdb.execute(QStringLiteral("SET GENERATOR GEN_PAT_IDX TO 10000"));
    // IDX 10001 would repeat IDX 1's id: the next unused one is taken
    EXPECT_EQ(NextLabId(*dm).RLABID, QStringLiteral("00000002"));
}

// The day's specimen ids never repeat on a workstation: not when the
// database is made anew the same day (its index starts at 1 again), not past
// 10,000 patients; ids already handed out are skipped.
TEST_F(NextLabIdTest, aDaysIdsNeverRepeat)
{
    const struct
    {
        const char* name;
        int firstIdx;        // the generator's value before the first patient
        int count;           // patients before the database starts again
        int againIdx;        // the generator's value after that
        QList<int> expected; // the index part of the second run's three ids
    } cases[] = {
        {"database made anew", 0, 3, 0, {4, 5, 6}},
        {"past 10,000 a day", 9998, 3, 10000, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // a new day for each case
        clock.set(clock.now().addDays(1));
        QStringList all;
        dm->ibdb.execute(QStringLiteral("SET GENERATOR GEN_PAT_IDX TO %1").arg(c.firstIdx));
        for (int i = 0; i < c.count; ++i)
            all << NextLabId(*dm).RLABID;
        dm->ibdb.execute(QStringLiteral("SET GENERATOR GEN_PAT_IDX TO %1").arg(c.againIdx));
        QStringList again;
        for (int i = 0; i < 3; ++i)
            again << NextLabId(*dm).RLABID;
        all << again;
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size())
            << all.join(u' ').toStdString();
        QStringList expected;
        for (int slot : c.expected)
            expected << ConvertBase(LabIdDigits(workstation, clock.today(), slot), 10, 36, 8);
        EXPECT_EQ(again, expected);
    }
}
