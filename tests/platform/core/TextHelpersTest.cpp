// The small helpers every part uses: text decoding, lines with CR LF, comma
// lists, setting values and file names without regard to case.
#include "TestFolder.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/SettingValues.h"
#include "platform/core/TextDecoding.h"
#include "platform/core/TextLines.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Each case pairs raw bytes with the text and encoding that decodeText must report. Valid UTF-8 is
// read as UTF-8, and a leading byte order mark is dropped. Bytes that are not valid UTF-8 fall
// back to Latin-1. Empty input gives a null string, reported as UTF-8.
TEST(TextDecoding, Utf8ElseLatin1WithoutByteOrderMark)
{
    const struct
    {
        QByteArray bytes;
        QString text;
        TextEncoding encoding;
    } cases[] = {
        {"plain", QStringLiteral("plain"), TextEncoding::Utf8},
        {"M\xc3\xbcller", QStringLiteral("M\u00fcller"), TextEncoding::Utf8},
        {"\xef\xbb\xbfwith mark", QStringLiteral("with mark"), TextEncoding::Utf8},
        {"M\xfcller", QStringLiteral("M\u00fcller"), TextEncoding::Latin1},
        {"", QString(), TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        const DecodedText decoded = decodeText(c.bytes);
        // Streaming the bytes after the check makes a failing case name its input.
        EXPECT_EQ(decoded.text, c.text) << c.bytes.toStdString();
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes.toStdString();
    }
    // A Latin-1 file is written back byte for byte.
    const QByteArray latin("Stra\xdf"
                           "e \xe9t\xe9");
    // Decoding as Latin-1 and encoding back with the reported encoding must give every original
    // byte back, so text read as Latin-1 can be saved without changing a character.
    EXPECT_EQ(encodeText(decodeText(latin).text, TextEncoding::Latin1), latin);
}

// splitLines takes CR LF, a lone LF and a lone CR each as one line end. A final line end adds no
// empty line, but an empty line between two ends is kept. So "a\r\r\n" gives "a" and one empty
// line: the CR ends "a", then the CR LF ends an empty line.
TEST(TextLines, SplitAtAnyLineEndAndWriteCrLf)
{
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("a\r\nb\r\n"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\rb\r"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\n\nb\n"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\r\r\n"), {QStringLiteral("a"), QString()}},
        {QString(), {}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(splitLines(text), lines) << text.toStdString();
    // joinCrLf ends every line with CR LF, the last one included. An empty list gives an empty
    // string, not a lone line end.
    EXPECT_EQ(joinCrLf({QStringLiteral("a"), QString(), QStringLiteral("b")}),
              QStringLiteral("a\r\n\r\nb\r\n"));
    EXPECT_EQ(joinCrLf({}), QString());

    TestFolder folder;
    const QString path = folder.file(QStringLiteral("out.txt"));
    // Without an encoding, writeCrLfFile writes UTF-8. With Latin1 the same name is written one
    // byte per character, and each call replaces the whole content of the file.
    writeCrLfFile(path, {QStringLiteral("M\u00fcller"), QStringLiteral("x")});
    EXPECT_EQ(folder.read(QStringLiteral("out.txt")), QByteArray("M\xc3\xbcller\r\nx\r\n"));
    writeCrLfFile(path, {QStringLiteral("M\u00fcller")}, TextEncoding::Latin1);
    EXPECT_EQ(folder.read(QStringLiteral("out.txt")), QByteArray("M\xfcller\r\n"));
    // a file that cannot be written is an error with its name; the old one stays
    QDir().mkpath(folder.file(QStringLiteral("folder.txt")));
    // A folder already stands at the path, so the write must fail, and the thrown error's text
    // must hold the file name.
    try {
        writeCrLfFile(folder.file(QStringLiteral("folder.txt")), {QStringLiteral("x")});
        ADD_FAILURE() << "a folder was written as a file";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("folder.txt"))) << e.text().toStdString();
    }
}

// readCommaList splits at commas and also at blanks outside quotes. Inside quotes a doubled quote
// is one quote, and blanks around a quoted item are dropped. A trailing comma adds no item, two
// commas in a row give an empty item, an unclosed quote runs to the end, and empty or blank input
// gives no items.
TEST(CommaText, QuotedItemsMayHoldCommasBlanksAndQuotes)
{
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("\"TSH\",\"FT4\","), {QStringLiteral("TSH"), QStringLiteral("FT4")}},
        {QStringLiteral("\"CBC, W/DIFF\",\"FT4 FREE\","),
         {QStringLiteral("CBC, W/DIFF"), QStringLiteral("FT4 FREE")}},
        {QStringLiteral("\"5\"\" SWAB\","), {QStringLiteral("5\" SWAB")}},
        {QStringLiteral("A B,C"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {QStringLiteral(" \"X\" , \"Y\" ,"), {QStringLiteral("X"), QStringLiteral("Y")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("\"open"), {QStringLiteral("open")}},
        {QStringLiteral("\"\","), {QString()}},
        {QString(), {}},
        {QStringLiteral("   "), {}},
    };
    for (const auto& [list, expected] : cases)
        EXPECT_EQ(readCommaList(list), expected) << list.toStdString();

    // what appendQuotedItem writes reads back as it was
    const QStringList items{QStringLiteral("a \"b\", c"), QString(), QStringLiteral("d")};
    QString list;
    for (const QString& item : items)
        appendQuotedItem(list, item);
    // appendQuotedItem always quotes, doubles every inner quote and puts a comma after each item,
    // even the last one and even an empty one.
    EXPECT_EQ(list, QStringLiteral("\"a \"\"b\"\", c\",\"\",\"d\","));
    EXPECT_EQ(readCommaList(list), items);

    // joinCommaText quotes only items that hold a blank, a comma or a quote, and puts no comma
    // after the last item, so a plain address stays bare.
    EXPECT_EQ(joinCommaText({QStringLiteral("https://a/x"), QStringLiteral("has blank"),
                             QStringLiteral("com,ma"), QStringLiteral("quo\"te")}),
              QStringLiteral("https://a/x,\"has blank\",\"com,ma\",\"quo\"\"te\""));
    EXPECT_EQ(joinCommaText({}), QString());
}

TEST(SettingValues, FlagsAndNumbers)
{
    // Only the exact text "T" counts as set; lower case, surrounding blanks or "TRUE" do not.
    EXPECT_TRUE(IsFlagSet(QStringLiteral("T")));
    for (const char* other : {"F", "", " T", "t", "TRUE"})
        EXPECT_FALSE(IsFlagSet(QString::fromLatin1(other))) << other;
    EXPECT_EQ(FlagText(true), QStringLiteral("T"));
    EXPECT_EQ(FlagText(false), QStringLiteral("F"));

    // WholeNumber allows blanks around the digits and a sign. It gives no value for a fraction, an
    // exponent or trailing letters, and WholeNumberOr returns the given default in that case.
    EXPECT_EQ(WholeNumber(QStringLiteral(" 8080 ")), 8080);
    EXPECT_EQ(WholeNumber(QStringLiteral("-3")), -3);
    for (const char* bad : {"", "80x", "2.5", "1e3"})
        EXPECT_EQ(WholeNumber(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(WholeNumberOr(QStringLiteral("80x"), 8080), 8080);
    EXPECT_EQ(DecimalNumber(QStringLiteral(" 2.25")), 2.25);
    EXPECT_EQ(DecimalNumber(QStringLiteral("2,25")), std::nullopt) << "the separator is \".\"";

    // The Require forms return the number or throw. The error text quotes the value, names the
    // kind of number and ends with the setting name in brackets.
    EXPECT_EQ(RequireWholeNumber(QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("50")), 50);
    try {
        RequireWholeNumber(QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("5.5"));
        ADD_FAILURE() << "5.5 accepted";
    } catch (const KestrovaError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("'5.5' is not a valid integer value (BARCODE.BCMARGIN)."));
    }
    try {
        RequireDecimalNumber(QStringLiteral("BARCODE.SIZE"), QStringLiteral("x"));
        ADD_FAILURE() << "x accepted";
    } catch (const KestrovaError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("'x' is not a valid floating point value (BARCODE.SIZE)."));
    }
}

// resolveCaseInsensitive returns the real spelling of a file that exists under another case, and
// returns the path unchanged when no file matches. Under the tests, programFolder is the test
// folder.
TEST(ProgramFolder, FileNamesMatchWithoutRegardToCase)
{
    TestFolder folder;
    folder.write(QStringLiteral("servers_dns_emp.ini"), "x");
    EXPECT_EQ(resolveCaseInsensitive(folder.file(QStringLiteral("SERVERS_DNS_EMP.INI"))),
              folder.file(QStringLiteral("servers_dns_emp.ini")));
    EXPECT_EQ(resolveCaseInsensitive(folder.file(QStringLiteral("missing.INI"))),
              folder.file(QStringLiteral("missing.INI")));
    EXPECT_EQ(programFolder(), folder.path());
}
