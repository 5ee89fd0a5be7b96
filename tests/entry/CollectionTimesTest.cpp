#include "entry/CollectionTimes.h"

#include "EntryFixture.h"
#include "entry/MaskMatch.h"
#include "entry/ProcedureSelection.h"

TEST(MaskMatchTest, EveryMaskCharacter)
{
    struct Case
    {
        const char* mask;
        const char* text;
        bool ignoreCase;
        bool result;
        QStringList pieces;
    } cases[] = {
        {"_- _-_",
         "   ABC12 - 05/13/2024 02:05:00 pm - GLUCOSE",
         true,
         true,
         {QString(), QStringLiteral("   ABC12 "), QStringLiteral("05/13/2024 02:05:00 pm "),
          QStringLiteral(" GLUCOSE")}},
        {"a?c", "abc", false, true, {QString()}},
        {"a?c", "abd", false, false, {QString()}},
        {"ABC", "abc", true, true, {QString()}},
        {"ABC", "abc", false, false, {QString()}},
        {"###", "+1e", false, true, {QString()}},
        {"#", "x", false, false, {QString()}},
        {"$$$$", "a/\\_", false, true, {QString()}},
        {"$", "1", false, false, {QString()}},
        {"__#", "ab7", false, true, {QString(), QStringLiteral("ab")}},
        {"_$", "12 x", false, true, {QString(), QStringLiteral("12")}},
        {"_*", "ab cd", false, true, {QString(), QStringLiteral("ab")}},
        {"_x", "abc", false, false, {QString(), QStringLiteral("abc")}},
        {"ab*yz", "abMIDDLEyz", false, true, {QStringLiteral("MIDDLE")}},
        {"ab*YZ", "abMIDDLEyz", false, false, {QStringLiteral("MIDDLEyz")}},
        {"a*", "abc", false, true, {QStringLiteral("bc")}},
        {"abc", "ab", false, false, {QString()}},
    };
    for (const Case& c : cases) {
        QStringList pieces;
        EXPECT_EQ(MaskMatch(QString::fromLatin1(c.mask), QString::fromLatin1(c.text), c.ignoreCase,
                            pieces),
                  c.result)
            << c.mask << " / " << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.mask << " / " << c.text;
    }
}

TEST(CollectionItemsTest, CommaListAndSplit)
{
    EXPECT_EQ(
        readCommaList(QStringLiteral("\"   ABC12 - t1 - D \"\"x\"\"\",\"GLU - t2 - E\",")),
        (QStringList{QStringLiteral("   ABC12 - t1 - D \"x\""), QStringLiteral("GLU - t2 - E")}));
    EXPECT_TRUE(readCommaList(QString()).isEmpty());
    const CollectionItem it =
        SplitCollectionItem(QStringLiteral("   ABC12 - 05/13/2024 02:05:00 pm - GLUCOSE"));
    EXPECT_EQ(it.code, QStringLiteral("ABC12"));
    EXPECT_EQ(it.time, QStringLiteral("05/13/2024 02:05:00 pm"));
    EXPECT_EQ(CollectionStamp(QDateTime(QDate(2024, 5, 13), QTime(14, 5))),
              QStringLiteral("05/13/2024 02:05:00 pm"));
}

class CollectionTimesTest : public EntryFixture
{};

TEST_F(CollectionTimesTest, ItemsShowStoredTimesOrNow)
{
    addCompletePatient();
    AddProcedure(*dm, QStringLiteral("GLU"));
    AddProcedure(*dm, QStringLiteral("CBC"));
    const QString text = CollectionTimeLines(
        *dm, {QStringLiteral("glu=01/02/2024 08:00:00 am"), QStringLiteral("X=1")});
    EXPECT_EQ(text, QStringLiteral("\"     GLU - 01/02/2024 08:00:00 am - GLUCOSE\","
                                   "\"     CBC - 01/15/2024 02:05:00 pm - BLOOD COUNT\","));
    EXPECT_EQ(dm->tbPatProcs.currentRow(), 0);
}

TEST_F(CollectionTimesTest, ApplyStampsTickedItemsAndCloseStoresAll)
{
    addCompletePatient();
    for (const char* code : {"GLU", "CBC", "ABC-1"})
        AddProcedure(*dm, QString::fromLatin1(code));
    // the window opens: no times stored yet, every item shows now
    QStringList timeLines = PatientTimeLines(*dm);
    EXPECT_TRUE(timeLines.isEmpty());
    const QStringList items = readCommaList(CollectionTimeLines(*dm, timeLines));
    ASSERT_EQ(items.size(), 3);
    ASSERT_TRUE(items[2].startsWith(QStringLiteral("     CBC - "))); // HEMATOLOGY comes last
    clock.set(QDateTime(QDate(2024, 1, 15), QTime(15, 0)));
    timeLines = ApplyCollectionTimes(items, {false, false, true},
                                     CollectionStamp(QDateTime(QDate(2024, 5, 13), QTime(14, 5))));
    QStringList sorted = timeLines;
    sorted.sort();
    // a code holding "-" cannot be split back whole: its line is wrong
    EXPECT_EQ(sorted,
              (QStringList{QStringLiteral("ABC="), QStringLiteral("CBC=05/13/2024 02:05:00 pm"),
                           QStringLiteral("GLU=01/15/2024 02:05:00 pm")}));
    StoreCollectionTimes(*dm, timeLines);

    startContext();
    dm->tbPats.last();
    EXPECT_EQ(PatientTimeLines(*dm), timeLines);
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("XLIST")),
              timeLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const QStringList shown = readCommaList(CollectionTimeLines(*dm, PatientTimeLines(*dm)));
    EXPECT_TRUE(shown.contains(QStringLiteral("     CBC - 05/13/2024 02:05:00 pm - BLOOD COUNT")));
}

TEST_F(CollectionTimesTest, NoLinesStoreAnEmptyList)
{
    addCompletePatient();
    const QStringList timeLines = PatientTimeLines(*dm);
    EXPECT_TRUE(readCommaList(CollectionTimeLines(*dm, timeLines)).isEmpty());
    StoreCollectionTimes(*dm, timeLines);
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("XLIST")), QString());
}
