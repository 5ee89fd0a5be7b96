// The first line of a comma-separated order file: its fields and its trailer.
#include "import/CommaOrderImport.h"

#include <gtest/gtest.h>

TEST(CommaOrderLine, FieldsAndTrailer)
{
    const struct
    {
        const char* line;
        QStringList fields;
        const char* message;
    } cases[] = {
        {"A,B,C,XTRAF|URGENT",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         "URGENT"},
        // any letter case; the message as written, commas and all
        {"A,B,xtraf|call Dr. Who, now",
         {QStringLiteral("A"), QStringLiteral("B")},
         "call Dr. Who, now"},
        // the character before the marker is cut, whatever it is
        {"A,B XTRAF|M", {QStringLiteral("A"), QStringLiteral("B")}, "M"},
        {"XTRAF|ONLY", {}, "ONLY"},
        // an unquoted blank splits a field; quotes keep it whole
        {"DR SMITH,\"DR SMITH\"",
         {QStringLiteral("DR"), QStringLiteral("SMITH"), QStringLiteral("DR SMITH")},
         ""},
        // empty places are fields, a last comma adds none
        {"A,,C,", {QStringLiteral("A"), QString(), QStringLiteral("C")}, ""},
        {"  A , B ,\tC", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, ""},
        // doubled quotes inside quotes stand for one, and every quote left goes
        {"\"SAY \"\"HI\"\"\",JO\"HN", {QStringLiteral("SAY HI"), QStringLiteral("JOHN")}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const CommaOrderLine read = ReadCommaOrderLine(QString::fromUtf8(c.line));
        EXPECT_EQ(read.fields, c.fields);
        EXPECT_EQ(read.message, QString::fromUtf8(c.message));
    }
}
