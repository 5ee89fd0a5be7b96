/*
 * Tests how ordered procedures become collection items. Each item's text is its code right-aligned
 * to eight characters, then its time, then its description, joined by " - ". Stored "CODE=time"
 * lines supply the times. The code is the text before the first "=" and is matched regardless of
 * case, and items without a line show the clock's current stamp. ApplyCollectionTimes stamps the
 * ticked items and returns new lines, StoreCollectionTimes writes them to XLIST, and
 * PatientTimeLines reads them back.
 */
#include "entry/CollectionTimes.h"

#include "EntryFixture.h"
#include "entry/ProcedureSelection.h"

TEST(CollectionItemsTest, ShownTextAndStamp)
{
    const struct
    {
        CollectionItem item;
        const char* shown;
    } cases[] = {
        {{QStringLiteral("ABC12"), QStringLiteral("t1"), QStringLiteral("GLUCOSE")},
         "   ABC12 - t1 - GLUCOSE"},
        {{QStringLiteral("ABC-1"), QStringLiteral("t2"), QStringLiteral("ALBUMIN - SERUM")},
         "   ABC-1 - t2 - ALBUMIN - SERUM"},
        {{QStringLiteral("LONGCODE10"), QStringLiteral("t3"), QStringLiteral("D \"x\"")},
         "LONGCODE10 - t3 - D \"x\""},
    };
    // Codes shorter than eight characters are padded on the left and longer ones are kept whole.
    // "ABC12" (5 characters) gets three spaces, while "LONGCODE10" (10) gets none.
    for (const auto& c : cases)
        EXPECT_EQ(c.item.text(), QString::fromUtf8(c.shown));
    // The stamp uses a 12-hour clock with a lower-case suffix, so 14:05 reads "02:05:00 pm".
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
    // "glu=" gives GLU its time despite the lower case. "X=1" names no ordered code and is
    // ignored. CBC has no line, so it shows the fixture clock, 01/15/2024 14:05. Each item text is
    // quoted and followed by a comma.
    const QString text = CollectionTimeLines(
        *dm, {QStringLiteral("glu=01/02/2024 08:00:00 am"), QStringLiteral("X=1")});
    EXPECT_EQ(text, QStringLiteral("\"     GLU - 01/02/2024 08:00:00 am - GLUCOSE\","
                                   "\"     CBC - 01/15/2024 02:05:00 pm - BLOOD COUNT\","));
    // Building the text leaves the procedure dataset on its first row.
    EXPECT_EQ(dm->tbPatProcs.currentRow(), 0);
}

TEST_F(CollectionTimesTest, ApplyStampsTickedItemsAndCloseStoresAll)
{
    // a code holding "-" and a description holding quotes
    dm->ibdb.execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                                    "VALUES ('VD-25', 'VITAMIN \"D\", 25-OH', 'HE')"));
    addCompletePatient();
    for (const char* code : {"GLU", "CBC", "ABC-1", "VD-25"})
        AddProcedure(*dm, QString::fromLatin1(code));
    // the window opens: no times stored yet, every item shows now
    QStringList timeLines = PatientTimeLines(*dm);
    EXPECT_TRUE(timeLines.isEmpty());
    const QList<CollectionItem> items = CollectionTimeItems(*dm, timeLines);
    // There is one item per ordered procedure, and each shows the current stamp because no lines
    // are stored.
    ASSERT_EQ(items.size(), 4);
    QStringList codes;
    for (const CollectionItem& item : items)
        codes << item.code;
    // CHEMISTRY first, HEMATOLOGY last
    const auto setOf = [](const QStringList& list) {
        return QSet<QString>(list.begin(), list.end());
    };
    EXPECT_EQ(setOf(codes.mid(0, 2)), setOf({QStringLiteral("GLU"), QStringLiteral("ABC-1")}));
    EXPECT_EQ(setOf(codes.mid(2)), setOf({QStringLiteral("CBC"), QStringLiteral("VD-25")}));
    // the comma text of the same items reads back whole, quotes included
    QStringList texts;
    for (const CollectionItem& item : items)
        texts << item.text();
    // readCommaList must undo the quoting, so the VD-25 description comes back with its quotes and
    // comma intact.
    EXPECT_EQ(readCommaList(CollectionTimeLines(*dm, timeLines)), texts);
    EXPECT_TRUE(
        texts.contains(QStringLiteral("   VD-25 - 01/15/2024 02:05:00 pm - VITAMIN \"D\", 25-OH")));

    // The clock moves to 15:00, yet unticked items below keep 02:05 pm. This shows
    // ApplyCollectionTimes keeps each item's shown time instead of reading the clock again.
    clock.set(QDateTime(QDate(2024, 1, 15), QTime(15, 0)));
    QList<bool> ticked;
    for (const QString& code : codes)
        ticked << (code == QStringLiteral("CBC") || code == QStringLiteral("VD-25"));
    // Ticked CBC and VD-25 take the given stamp, and GLU and ABC-1 keep 01/15/2024 02:05:00 pm.
    // The result is sorted first because its order is not asserted.
    timeLines = ApplyCollectionTimes(items, ticked,
                                     CollectionStamp(QDateTime(QDate(2024, 5, 13), QTime(14, 5))));
    QStringList sorted = timeLines;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("ABC-1=01/15/2024 02:05:00 pm"),
                                   QStringLiteral("CBC=05/13/2024 02:05:00 pm"),
                                   QStringLiteral("GLU=01/15/2024 02:05:00 pm"),
                                   QStringLiteral("VD-25=05/13/2024 02:05:00 pm")}));
    StoreCollectionTimes(*dm, timeLines);

    // A fresh context proves the lines were stored. XLIST holds each line followed by CRLF.
    startContext();
    dm->tbPats.last();
    EXPECT_EQ(PatientTimeLines(*dm), timeLines);
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("XLIST")),
              timeLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QStringList shown;
    for (const CollectionItem& item : CollectionTimeItems(*dm, PatientTimeLines(*dm)))
        shown << item.text();
    // ABC-1's stored line splits at its first "=", so the "-" in the code does not disturb the
    // time.
    EXPECT_TRUE(shown.contains(QStringLiteral("   ABC-1 - 01/15/2024 02:05:00 pm - ALBUMIN")));
    EXPECT_TRUE(
        shown.contains(QStringLiteral("   VD-25 - 05/13/2024 02:05:00 pm - VITAMIN \"D\", 25-OH")));
}

TEST_F(CollectionTimesTest, StoredLinesKeepTheirMeaning)
{
    // lines written before codes travelled with the items keep their
    // meaning: the text before the first "=" is the code, so a line "ABC="
    // gives ABC-1 no time
    addCompletePatient();
    AddProcedure(*dm, QStringLiteral("ABC-1"));
    AddProcedure(*dm, QStringLiteral("GLU"));
    const QList<CollectionItem> items = CollectionTimeItems(
        *dm, {QStringLiteral("ABC="), QStringLiteral("glu=01/02/2024 08:00:00 am")});
    ASSERT_EQ(items.size(), 2);
    for (const CollectionItem& item : items) {
        if (item.code == QStringLiteral("GLU")) {
            EXPECT_EQ(item.time, QStringLiteral("01/02/2024 08:00:00 am"));
        } else {
            EXPECT_EQ(item.code, QStringLiteral("ABC-1"));
            // "ABC=" names code ABC, not ABC-1, so ABC-1 falls back to the fixture clock,
            // 01/15/2024 02:05:00 pm.
            EXPECT_EQ(item.time, QStringLiteral("01/15/2024 02:05:00 pm"));
        }
    }
}

TEST_F(CollectionTimesTest, NoLinesStoreAnEmptyList)
{
    addCompletePatient();
    const QStringList timeLines = PatientTimeLines(*dm);
    EXPECT_TRUE(CollectionTimeItems(*dm, timeLines).isEmpty());
    EXPECT_EQ(CollectionTimeLines(*dm, timeLines), QString());
    StoreCollectionTimes(*dm, timeLines);
    // Storing an empty list leaves XLIST empty rather than holding a lone CRLF.
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("XLIST")), QString());
}
