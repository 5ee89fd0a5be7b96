/*
 * Checks the small text helpers, mostly with tables of cases. The cases cover splitting on a
 * separator, validating month/day/year dates, repeated replacement, adding a trailing separator
 * and replacing single characters.
 */
#include "platform/core/TextHelpers.h"

#include <gtest/gtest.h>

TEST(SplitText, CutsAtEverySeparatorKeepingEmptyPieces)
{
    struct Case
    {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a||b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a|", {QStringLiteral("a")}},
        {"", {}},
        {"|", {QString()}},
        {"a|b|c", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry so each case shows that SplitText empties it before
        // filling it.
        QStringList list{QStringLiteral("left over")};
        SplitText(QString::fromUtf8(c.text), QLatin1Char('|'), list);
        // A trailing separator adds no empty piece ("a|" gives only "a"), yet "|" alone gives one
        // empty piece.
        EXPECT_EQ(list, c.lines) << c.text;
    }
}

// Dates start at 01/01/1850. Leap years follow the 400-year rule: 2000 has a 29 February but 1900
// does not. Month and day need two digits, and '-' is accepted as a separator like '/'.
TEST(IsValidDate, ChecksMonthDayAndYear)
{
    struct Case
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"02/29/2024", true},  {"02/29/2000", true}, {"02/29/2023", false}, {"02/29/1900", false},
        {"12/31/1849", false}, {"01/01/1850", true}, {"13/01/2000", false}, {"00/10/2000", false},
        {"04/31/2000", false}, {"04-30-2000", true}, {"4/30/2000", false},  {"", false},
        {"ab/cd/efgh", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDate(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ReplaceAll, TrimsAndReplacesUntilNoneIsLeft)
{
    // After trimming, ",,," becomes ",," once ",," is replaced, and then "," on the next pass.
    // Replacing repeats until no ",," is left.
    EXPECT_EQ(ReplaceAll(QStringLiteral("  a,,,b  "), QStringLiteral(",,"), QStringLiteral(",")),
              QStringLiteral("a,b"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")),
              QStringLiteral("x"));
    // a replacement holding the text searched for ends instead of looping
    EXPECT_EQ(ReplaceAll(QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("aa")),
              QStringLiteral("aa"));
}

TEST(SmallHelpers, TrailingSeparatorAndCharacterReplacement)
{
    // An empty path stays empty rather than becoming a lone separator.
    EXPECT_EQ(AddTrailingBackslash(QString()), QString());
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/a")), QStringLiteral("/a/"));
    EXPECT_EQ(AddTrailingBackslash(QStringLiteral("/a/")), QStringLiteral("/a/"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("a.b.c"), QLatin1Char('.'), QLatin1Char('_')),
              QStringLiteral("a_b_c"));
}
