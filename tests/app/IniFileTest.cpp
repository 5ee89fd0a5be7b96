/*
 * Tests IniAccess, which reads or changes one INI file per call. Each call names a path, a
 * section, a key, an operation number and, for writes, a value. The tests fix how values are
 * parsed and what each operation number does. They also check that section and key names match
 * without regard to case, and that a file name differing only in case reaches the file already
 * there.
 */
#include "app/IniFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

class IniFileTest : public ::testing::Test
{
protected:
    TestFolder folder;
    // Each test has its own TestFolder, and path() names IMPORT.INI inside it.
    QString path() const { return folder.file(QStringLiteral("IMPORT.INI")); }
};

TEST_F(IniFileTest, ReadsTheWindowsWay)
{
    // The content mixes CRLF and LF lines. It has a comment line, a quoted value with blanks
    // inside and a blank after the closing quote, an inner quote and an empty value.
    folder.write(QStringLiteral("IMPORT.INI"), "; comment\r\n[Fields]\r\nName = \"  Smith \" \r\n"
                                               "Quoted=\"a\"b\"\r\nEmpty=\r\n[other]\r\nk=v\n");
    // Section and key lookups ignore case. A missing section or key reads as an empty string, just
    // like an empty value.
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"FIELDS", "name", "  Smith "}, // blanks around, then one pair of quotes removed
        {"fields", "QUOTED", "a\"b"},   {"Fields", "Empty", ""},   {"Other", "K", "v"},
        {"missing", "k", ""},           {"Fields", "missing", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            IniAccess(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key), 0).toString(),
            QString::fromUtf8(c.value))
            << c.section << "/" << c.key;
}

// Traced through the calls: 1 writes a key, 2 deletes a key, 3 deletes a whole section, and 4 and
// 5 report whether a section or a key exists. 6 lists a section's key=value lines, 7 lists section
// names and 8 lists key names, each list joined with LF.
TEST_F(IniFileTest, EveryOperation)
{
    const QString s = QStringLiteral("Sec");
    EXPECT_FALSE(IniAccess(path(), s, {}, 4).toBool()); // missing file reads as empty
    IniAccess(path(), s, QStringLiteral("A"), 1, QStringLiteral("1"));
    IniAccess(path(), s, QStringLiteral("B"), 1, QStringLiteral("2"));
    IniAccess(path(), QStringLiteral("Two"), QStringLiteral("C"), 1, QStringLiteral("3"));
    // Writing a under sec replaces the existing A in Sec instead of adding a key, because both
    // names match without case. The names listed below keep their first spelling.
    IniAccess(path(), QStringLiteral("sec"), QStringLiteral("a"), 1, QStringLiteral("one"));
    EXPECT_TRUE(IniAccess(path(), QStringLiteral("SEC"), {}, 4).toBool());
    EXPECT_TRUE(IniAccess(path(), s, QStringLiteral("b"), 5).toBool());
    EXPECT_EQ(IniAccess(path(), s, {}, 6).toString(), QStringLiteral("A=one\nB=2"));
    EXPECT_EQ(IniAccess(path(), {}, {}, 7).toString(), QStringLiteral("Sec\nTwo"));
    EXPECT_EQ(IniAccess(path(), s, {}, 8).toString(), QStringLiteral("A\nB"));
    IniAccess(path(), s, QStringLiteral("A"), 2);
    EXPECT_FALSE(IniAccess(path(), s, QStringLiteral("A"), 5).toBool());
    IniAccess(path(), QStringLiteral("two"), {}, 3);
    EXPECT_EQ(IniAccess(path(), {}, {}, 7).toString(), QStringLiteral("Sec"));
    // After the deletions the file holds only Sec with B. It is written with CRLF line ends and
    // keeps the first spelling of the section name.
    EXPECT_EQ(folder.read(QStringLiteral("IMPORT.INI")), QByteArray("[Sec]\r\nB=2\r\n"));
}

TEST_F(IniFileTest, FileNamesCompareWithoutCase)
{
    folder.write(QStringLiteral("servers_dns_emp.ini"), "[1]\nBACK=https://a\n");
    // The file exists only under its lowercase name, yet the uppercase path reads it.
    EXPECT_EQ(IniAccess(folder.file(QStringLiteral("SERVERS_DNS_EMP.INI")), QStringLiteral("1"),
                        QStringLiteral("BACK"), 0)
                  .toString(),
              QStringLiteral("https://a"));
    // a write goes to the file that is there, not to a second one
    IniAccess(folder.file(QStringLiteral("SERVERS_DNS_EMP.INI")), QStringLiteral("1"),
              QStringLiteral("BACK"), 1, QStringLiteral("https://b"));
    // The write under the uppercase path changed the lowercase file, and nothing can be read under
    // the uppercase name.
    EXPECT_EQ(folder.read(QStringLiteral("servers_dns_emp.ini")),
              QByteArray("[1]\r\nBACK=https://b\r\n"));
    EXPECT_TRUE(folder.read(QStringLiteral("SERVERS_DNS_EMP.INI")).isEmpty());
}
