/*
 * Tests the validation library on its own, with IMPORT.INI replaced by an in-memory map whose read
 * and write callbacks are handed to the library. Each fixture test loads the library into a fresh
 * temporary folder first. The apply helper stores a rule under VALIDATION/KEY and runs ApplyRule
 * on one typed value, so the rule comes from the map, not from a default. Table-driven cases cover
 * rule outcomes and library functions. Further tests cover call templating, default writing, value
 * quoting, error trapping, which library text wins on load, and the runtime limit.
 */
#include "app/validation/ValidationLibrary.h"

#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/core/ScriptedPrompts.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// IMPORT.INI as the program's INI helpers see it, kept in memory.
struct MemoryIni
{
    // Keys join section and key with a slash, so VALIDATION/KEY stands for key KEY in section
    // VALIDATION.
    QMap<QString, QString> values; // "section/key" -> value
    // Counts write callbacks, so a test can show that a key already holding a value is not written
    // back.
    int writes = 0;
    void attach(ValidationLibrary& lib)
    {
        // The read callback returns an empty string for a missing key, the same as for a key
        // stored empty.
        lib.SetImportIni(
            [this](const QString& s, const QString& k) { return values.value(s + u'/' + k); },
            [this](const QString& s, const QString& k, const QString& v) {
                values[s + u'/' + k] = v;
                ++writes;
            });
    }
};

class ValidationLibraryTest : public ::testing::Test
{
protected:
    // The second argument is empty and the folder holds no IMPORT.DAT, so the built-in library
    // text is loaded.
    void SetUp() override { lib.Load(folder.path(), QString()); }

    QString apply(char kind, const QString& value, const QString& rule)
    {
        // The default passed is empty, so ApplyRule has to take the rule from the INI read.
        ini.values[QStringLiteral("VALIDATION/KEY")] = rule;
        return lib.ApplyRule(QStringLiteral("VALIDATION"), QStringLiteral("KEY"), QString(),
                             QLatin1Char(kind), value);
    }

    TestFolder folder;
    ScriptedPrompts prompts;
    ValidationLibrary lib{prompts};
    // ini is declared after lib, so lib already exists when attach hands it the callbacks.
    MemoryIni ini = [this] {
        MemoryIni m;
        m.attach(lib);
        return m;
    }();
};

// One rule case: the kind letter passed to ApplyRule, the input text, the rule, and the expected
// output text.
struct RuleCase
{
    char kind;
    const char* value;
    const char* rule;
    const char* expected;
};

// the library's own examples and the default rules of the importers
const RuleCase kRules[] = {
    {'I', "1231", "x>2000 | x | -1", "-1"},
    {'I', "1231", "x>2000 | | x-31", "1200"},
    {'N', "32.1", "x>30", "32.1"},
    {'S', "12julio2", "InStr(x,'julio')>0 and len(x)>10 | | 'NO'", "NO"},
    {'S', "1234560", "len(x)<5| | 'this is a test'", "this is a test"},
    {'D', "1/1/2011", "month(x)=1 and day(x)=2 | x |'1/1/2004'", "1/1/2004"},
    {'I', "abc", "x>0 | x | x", ""},
    {'I', "12.7", "x>0", "13"},
    {'I', "12.5", "x>0", "12"},
    {'S', "abc", "len(x)>5 | x | 'next'", "neFieldt"},
    {'S', "JOHN", "between(len(x),1,15) | x | mid(x,1,15)", "JOHN"},
    {'S', "ABCDEFGHIJKLMNOPQRS", "between(len(x),1,15) | x | mid(x,1,15)", "ABCDEFGHIJKLMNO"},
    {'S', "M", "len(x)>0 and InStr(\"MFU\",x)>0| x |  ", "M"},
    {'S', "MALE", "len(x)>0 and InStr(\"MFU\",x)>0| x |  ", ""},
    {'S', "", "len(x)>0 and InStr(\"YT\",x)>0| \"T\" | \"N\" ", "N"},
    {'S', "Y", "len(x)>0 and InStr(\"YN\",x)>0| YN(x) | ", "YES"},
    {'S', "", "len(x)>0 and InStr(\"YMWDH\",x)>0| x | \"Y\" ", "Y"},
    {'S', "O", "InStr(\"IOE\",x)>0 | mid(x,1,1) | ", "O"},
    {'D', "06/20/1980", "IsDate(x) | replace(x,\" \",\"\") | ", "06/20/1980"},
    {'D', "not a date", "IsDate(x) | replace(x,\" \",\"\") | ", ""},
    {'I', "44", "between(x,0,150) | x | ", "44"},
    {'I', "151", "(x>0) and (x<150) | x | ", ""},
    {'N', "70", "(n>0) and (n<12*8) | x |  ", "70"},
    {'N', "100", "(n>0) and (n<12*8) | x |  ", ""},
    {'N', "abc", "(n>0) | x |  ", ""},
    {'S', "100%", "InStr(x,'%')>0 | 'percent' | ", "percent"},
};

TEST_F(ValidationLibraryTest, RulesGiveTheirResults)
{
    // A rule reads as condition, then value when true, then value when false. With 1231 and
    // "x>2000 | | x-31" the test fails and gives 1231-31 = 1200. "MALE" against InStr("MFU",x)>0
    // fails with an empty false part and gives an empty result. Integer kind rounds half to even:
    // 12.5 gives 12, 12.7 gives 13.
    for (const RuleCase& c : kRules) {
        // Tags each failure with the case's kind, value and rule.
        SCOPED_TRACE(std::string(1, c.kind) + " " + c.value + " | " + c.rule);
        EXPECT_EQ(apply(c.kind, QString::fromUtf8(c.value), QString::fromUtf8(c.rule)),
                  QString::fromUtf8(c.expected));
    }
    // None of these cases raises an error inside a rule, so no message box appears.
    EXPECT_TRUE(prompts.shownOfKind(QStringLiteral("msgbox")).isEmpty());
}

struct CallCase
{
    // Call text with %s where the value goes.
    const char* expressionTemplate;
    const char* value;
    const char* expected;
};

const CallCase kCalls[] = {
    {"CheckName(\"%s\")", "ANNABELLE JOSEPHINE", "ANNABELLE J"},
    {"CheckName(\"%s\")", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
    {"CheckName(\"%s\")", "JOHN M", "JOHN M"},
    {"SerialDate(\"%s\")", "19800620", "06/20/1980"},
    {"SerialDate(\"%s\")", "1980062", ""},
    {"SerialDate(\"%s\")", "19801340", ""},
    {"SerialDate(\"%s\")", "", ""},
    {"SerialDate(\"%s\")", "1980.620", ""},
    {"SerialDateDT(\"%s\")", "202403151030", "03/15/2024 10:30:00 am"},
    {"SerialDateDT(\"%s\")", "2024031510", "03/15/2024 10:00:00 am"},
    {"SerialDateDT(\"%s\")", "20240315163045", "03/15/2024 04:30:00 pm"},
    {"SerialDateDT(\"%s\")", "20240315", ""},
    {"SerialDateDT(\"%s\")", "2024031525", ""},
    {"YN(\"%s\")", "yes", "YES"},
    {"YN(\"%s\")", "N", "NO"},
    {"check_param(\"%s\")", "12", "i"},
    {"check_param(\"%s\")", "12.25", "n"},
    {"check_param(\"%s\")", "06/20/1980", "d"},
    {"check_param(\"%s\")", "abc", "s"},
    {"iff(%s, \"a\", \"b\")", "1 > 2", "b"},
    {"between(%s, 1, 15)", "15", "-1"},
};

TEST_F(ValidationLibraryTest, LibraryFunctions)
{
    // SerialDate turns yyyymmdd into mm/dd/yyyy and gives empty for bad input. SerialDateDT needs
    // at least an hour: 2024031516304 5 style input gives 04:30:00 pm with seconds dropped, and
    // hour 25 gives empty. A true between prints as -1.
    for (const CallCase& c : kCalls) {
        SCOPED_TRACE(std::string(c.expressionTemplate) + " with " + c.value);
        // A template that quotes %s goes through EvaluateTemplate, which inserts the value as a
        // string literal.
        const QString tmpl = QString::fromUtf8(c.expressionTemplate);
        const QString value = QString::fromUtf8(c.value);
        // the plain substitution is what iff/between need (an expression, not a text)
        const QString result =
            tmpl.contains(QStringLiteral("\"%s\""))
                ? lib.EvaluateTemplate(tmpl, value)
                : lib.Evaluate(QString(tmpl).replace(QStringLiteral("%s"), value));
        EXPECT_EQ(result, QString::fromUtf8(c.expected));
    }
}

TEST_F(ValidationLibraryTest, BuildValidCallWritesTheTemplate)
{
    // BuildValidCall lowercases the kind, trims the rule including blanks after the last bar, and
    // turns double quotes into single ones so the rule fits in a quoted argument; %s is left for
    // the value.
    EXPECT_EQ(ValidationLibrary::BuildValidCall(
                  QLatin1Char('S'), QStringLiteral(" len(x)>0 and InStr(\"MFU\",x)>0| x |  ")),
              QStringLiteral("valid(\"s\",\"%s\",\"len(x)>0 and InStr('MFU',x)>0| x |\")"));
}

TEST_F(ValidationLibraryTest, ReadImportSettingWritesMissingAndEmptyKeys)
{
    ini.values[QStringLiteral("VALIDATION/VALID.SEX")] = QString();
    ini.values[QStringLiteral("VALIDATION/VALID.NAME")] = QStringLiteral("len(x)>0 | x |");
    const QString def = QStringLiteral("len(x)>0 and InStr(\"MFU\",x)>0| x |  ");

    // A key stored empty counts as missing: the default is returned and written.
    EXPECT_EQ(lib.ReadImportSetting(QStringLiteral("VALIDATION"), QStringLiteral("VALID.SEX"), def),
              def);
    EXPECT_EQ(lib.ReadImportSetting(QStringLiteral("VALIDATION"), QStringLiteral("VALID.AGE"),
                                    QStringLiteral("between(x,0,150) | x | ")),
              QStringLiteral("between(x,0,150) | x | "));
    // A stored value wins and comes back exactly as stored.
    EXPECT_EQ(
        lib.ReadImportSetting(QStringLiteral("VALIDATION"), QStringLiteral("VALID.NAME"), def),
        QStringLiteral("len(x)>0 | x |"));
    // The two writes are the empty key and the missing key, each given the default text unchanged.
    EXPECT_EQ(ini.values.value(QStringLiteral("VALIDATION/VALID.SEX")), def);
    EXPECT_EQ(ini.values.value(QStringLiteral("VALIDATION/VALID.AGE")),
              QStringLiteral("between(x,0,150) | x | "));
    EXPECT_EQ(ini.writes, 2); // a key with a value is never rewritten
}

// A field value is data: a quote, a line break or text that looks like code
// stays one string literal.
TEST_F(ValidationLibraryTest, ValuesCannotChangeWhatRuns)
{
    const QString rule = QStringLiteral("len(x)<100 | x | ");
    // Quotes and CR LF come back unchanged, showing the value reached the rule as one string
    // literal.
    EXPECT_EQ(apply('S', QStringLiteral("O\"BRIEN"), rule), QStringLiteral("O\"BRIEN"));
    EXPECT_EQ(apply('S', QStringLiteral("A\r\nB"), rule), QStringLiteral("A\r\nB"));
    const QString crafted = QStringLiteral("\",\"\") & MsgBox(\"owned\") & valid(\"s\",\"");
    // Pasted into the call text, this value would close the literal and add a call. The result
    // equals the input and no message box appears, so it stayed data.
    EXPECT_EQ(apply('S', crafted, rule), crafted);
    EXPECT_EQ(lib.EvaluateTemplate(QStringLiteral("CheckName(\"%s\")"),
                                   QStringLiteral("\") & MsgBox(\"x")),
              QStringLiteral("\") & MsgBox(\"x"));
    EXPECT_TRUE(prompts.shownOfKind(QStringLiteral("msgbox")).isEmpty());
}

// Errors inside a rule are trapped by the library: a message box, and the
// rule's outcome false or Empty; the import goes on.
TEST_F(ValidationLibraryTest, RuleErrorsShowAMessageAndGiveNothing)
{
    // Division by zero in the condition makes it false, so the false part, 7, is returned. The
    // message shows the condition with x written as i for integer validation.
    EXPECT_EQ(apply('I', QStringLiteral("5"), QStringLiteral("x/0 > 1 | x | 7")),
              QStringLiteral("7"));
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("msgbox")).size(), 1);
    EXPECT_EQ(
        prompts.shownOfKind(QStringLiteral("msgbox"))[0].first,
        QStringLiteral("Validation Error\r\nInteger Validation : vtf=i/0 > 1\r\nDivision by zero"));

    prompts.clear();
    // An error in the true part gives Empty, returned as an empty string, and the message names
    // that part.
    EXPECT_EQ(apply('S', QStringLiteral("abc"), QStringLiteral("len(x)>0 | CLng(x) | ")),
              QString());
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("msgbox")).size(), 1);
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("msgbox"))[0].first,
              QStringLiteral(
                  "Validation Error\r\nDefault Value Error : Rettt=CLng(Field)\r\nType mismatch"));

    prompts.clear();
    // A syntax error in the condition is also trapped: one message and an empty result.
    EXPECT_EQ(apply('S', QStringLiteral("abc"), QStringLiteral("len(x > | x | ")), QString());
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("msgbox")).size(), 1);
}

// Failures outside the library's trapping end the evaluation with an error
// the import reports.
TEST_F(ValidationLibraryTest, FailuresOutsideTheTrappingThrow)
{
    // An integer value this large throws instead of being trapped inside the rule.
    EXPECT_THROW(apply('I', QStringLiteral("99999999999"), QStringLiteral("x>0")), KestrovaError);
    try {
        // The unclosed call is a parse error, thrown with the engine's message.
        lib.Evaluate(QStringLiteral("valid(\"s\", \"a\""));
        FAIL();
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Expected ')'"))) << e.text().toStdString();
    }
}

TEST(ValidationLibraryLoad, BuiltInTextIsWrittenToImportDat)
{
    TestFolder folder;
    ScriptedPrompts prompts;
    ValidationLibrary lib(prompts);
    lib.Load(folder.path(), QString());
    EXPECT_EQ(lib.LibrarySource(), QStringLiteral("built-in"));
    const QByteArray written = folder.read(QStringLiteral("IMPORT.DAT"));
    // The built-in text is written with CR LF line ends.
    EXPECT_TRUE(written.contains("Function valid_int(i, expr)\r\n"));
    EXPECT_EQ(lib.Evaluate(QStringLiteral("YN(\"y\")")), QStringLiteral("YES"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST(ValidationLibraryLoad, ImportDatThenValidCodeReplaceFunctions)
{
    TestFolder folder;
    // The file named in lower case is still found, and it is reported as IMPORT.DAT.
    folder.write(QStringLiteral("import.dat"),
                 "Function YN(s)\r\n  YN = \"DAT\"\r\nEnd Function\r\nFunction onlyDat()\r\n "
                 "onlyDat = 1\r\nEnd Function\r\n");
    {
        ScriptedPrompts prompts;
        ValidationLibrary lib(prompts);
        lib.Load(folder.path(), QString());
        EXPECT_EQ(lib.LibrarySource(), QStringLiteral("IMPORT.DAT"));
        EXPECT_EQ(lib.Evaluate(QStringLiteral("YN(\"y\")")), QStringLiteral("DAT"));
        // functions of the earlier text stay available
        EXPECT_EQ(lib.Evaluate(QStringLiteral("CheckName(\"AB\")")), QStringLiteral("AB"));
    }
    ScriptedPrompts prompts;
    ValidationLibrary lib(prompts);
    // The configuration text is loaded after IMPORT.DAT, so its YN replaces the file's while
    // onlyDat from the file stays.
    lib.Load(folder.path(), QStringLiteral("Function YN(s)\n YN = \"CODE\"\nEnd Function\n"));
    EXPECT_EQ(lib.LibrarySource(), QStringLiteral("VALID.CODE"));
    EXPECT_EQ(lib.Evaluate(QStringLiteral("YN(\"y\")")), QStringLiteral("CODE"));
    EXPECT_EQ(lib.Evaluate(QStringLiteral("onlyDat()")), QStringLiteral("1"));
    // IMPORT.DAT is not touched by the configuration text
    EXPECT_TRUE(folder.read(QStringLiteral("import.dat")).contains("\"DAT\""));
}

TEST(ValidationLibraryLoad, BrokenTextIsReportedAndEarlierTextStays)
{
    TestFolder folder;
    ScriptedPrompts prompts;
    ValidationLibrary lib(prompts);
    lib.Load(folder.path(), QStringLiteral("Function YN(s)\n YN = \nEnd Function\n"));
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("error")).size(), 1);
    EXPECT_TRUE(
        prompts.shownOfKind(QStringLiteral("error"))[0].first.contains(QStringLiteral("line 2")));
    EXPECT_EQ(lib.Evaluate(QStringLiteral("YN(\"y\")")), QStringLiteral("YES"));
}

TEST(ValidationLibraryLoad, RunawayRuleStopsAtTheTimeLimit)
{
    TestFolder folder;
    ScriptedPrompts prompts;
    ValidationLibrary lib(prompts);
    lib.Load(folder.path(), QStringLiteral("Function forever(x)\n Do\n Loop\nEnd Function\n"));
    EXPECT_EQ(lib.engine().timeout(), 10000) << "rules run under a 10,000 ms time limit";
    // Lowers the limit so the endless loop ends quickly; the throw comes from the limit, and the
    // engine still evaluates afterwards.
    lib.engine().setTimeout(200);
    EXPECT_THROW(lib.Evaluate(QStringLiteral("valid(\"s\",\"a\",\"forever(x) | x |\")")),
                 KestrovaError);
    // the engine is usable afterwards
    EXPECT_EQ(lib.Evaluate(QStringLiteral("YN(\"y\")")), QStringLiteral("YES"));
}

} // namespace
