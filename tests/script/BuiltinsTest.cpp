// The standard functions: each case one expression and its text.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

using script::ScriptEngine;
using script::ScriptError;

namespace {

// One case: the expression text and its expected ToText result, both read as UTF-8.
struct Case
{
    const char* expr;
    const char* expected;
};

// Most cases join several calls with & so that one string checks several results. For example,
// "303" is Len("abc") 3, Len(Empty) 0 and Len(123) 3. "3601" is InStr giving 3, 6 from start 4, 0
// when not found, and 1 for an empty search. "24-21" is Round giving 2, 4, -2 and 1, with halves
// going to the even neighbour. "01178204" is VarType giving 0, 11, 7 and 8204. "-11b,c" is an
// empty Split with upper bound -1, a two-word Split with upper bound 1, and a count-2 split whose
// second piece is "b,c".
const Case kCases[] = {
    // strings
    {"Len(\"abc\") & Len(Empty) & Len(123)", "303"},
    {"IsNull(Len(Null))", "True"},
    {"Left(\"abcdef\", 2) & Right(\"abcdef\", 2) & Mid(\"abcdef\", 3, 2) & Mid(\"abc\", 2)",
     "abefcdbc"},
    {"Mid(\"abc\", 10) = \"\"", "True"},
    {"\"[\" & Trim(\"  a b  \") & \"][\" & LTrim(\"  a \") & \"][\" & RTrim(\" a  \") & \"]\"",
     "[a b][a ][ a]"},
    {"UCase(\"abc\") & LCase(\"DEF\")", "ABCdef"},
    {"InStr(\"abcabc\", \"c\") & InStr(4, \"abcabc\", \"c\") & InStr(\"abc\", \"z\") & "
     "InStr(\"abc\", \"\")",
     "3601"},
    {"InStr(1, \"ABC\", \"b\", vbTextCompare) & InStr(1, \"ABC\", \"b\", vbBinaryCompare)", "20"},
    {"InStrRev(\"abcabc\", \"b\") & InStrRev(\"abcabc\", \"b\", 4)", "52"},
    {"Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
    {"Replace(\"a-b-c\", \"-\", \"+\", 1, 1)", "a+b-c"},
    {"Replace(\"a-b-c\", \"-\", \"+\", 3)", "b+c"},
    {"Replace(\"aXbxc\", \"x\", \"_\", 1, -1, vbTextCompare)", "a_b_c"},
    {"Space(3) & \"|\" & String(3, \"ab\") & String(2, 65)", "   |aaaAA"},
    {"StrReverse(\"abc\") & StrComp(\"a\", \"b\") & StrComp(\"B\", \"b\", 1)", "cba-10"},
    {"Asc(\"A\") & Chr(66) & AscW(\"C\") & ChrW(68)", "65B67D"},
    {"Escape(\"a b&c\") & \" \" & Unescape(\"%41%20\")", "a%20b%26c A "},
    // conversions
    {"CInt(\"12\") + CLng(\"3.5\") + CDbl(\"0.25\")", "16.25"},
    {"CStr(CSng(1.5)) & TypeName(CSng(1)) & TypeName(CByte(3))", "1.5SingleByte"},
    {"CBool(0) & CBool(\"False\") & CBool(-3)", "FalseFalseTrue"},
    {"CDate(\"June 20, 1980\")", "06/20/1980"},
    {"CDate(\"1980-06-20\")", "06/20/1980"},
    {"CDate(\"6/20/80 3:05 pm\")", "06/20/1980 03:05:00 pm"},
    {"CDate(29392)", "06/20/1980"},
    {"Hex(255) & \" \" & Hex(-1) & \" \" & Oct(8)", "FF FFFF 10"},
    {"CCur(\"1,234.5\")", "1234.5"},
    {"IsNumeric(\"12\") & IsNumeric(\" 1e3 \") & IsNumeric(\"$1,000\") & IsNumeric(\"\") & "
     "IsNumeric(\"1a\")",
     "TrueTrueTrueFalseFalse"},
    {"IsDate(\"2/29/2024\") & IsDate(\"2/29/2023\") & IsDate(\"13/40/1980\") & IsDate(\"12.25\")",
     "TrueFalseFalseFalse"},
    {"IsEmpty(Empty) & IsEmpty(\"\") & IsNull(Null) & IsArray(Array()) & IsObject(Err)",
     "TrueFalseTrueTrueTrue"},
    {"TypeName(1) & TypeName(70000) & TypeName(1.5) & TypeName(\"a\") & TypeName(Null) & "
     "TypeName(Array())",
     "IntegerLongDoubleStringNullVariant()"},
    {"VarType(Empty) & VarType(True) & VarType(#1/1/2000#) & VarType(Array(1))", "01178204"},
    // math
    {"Abs(-3) & Int(-2.5) & Fix(-2.5) & Sgn(-7)", "3-3-2-1"},
    {"Sqr(16) & \" \" & Round(Exp(1), 4) & \" \" & Round(Log(100) / Log(10), 6)", "4 2.7183 2"},
    {"Round(2.5) & Round(3.5) & Round(-2.5) & Round(1.005, 2)", "24-21"},
    {"Round(Atn(1) * 4, 5) & \" \" & Round(Sin(0), 1) & Round(Cos(0), 1) & Round(Tan(0), 1)",
     "3.14159 010"},
    {"Rnd(-1) = Rnd(-1)", "True"},
    {"Rnd() >= 0 And Rnd() < 1", "True"},
    // dates
    {"Year(#6/20/1980#) & \"-\" & Month(#6/20/1980#) & \"-\" & Day(#6/20/1980#)", "1980-6-20"},
    {"Hour(#3:04:05 pm#) & Minute(#3:04:05 pm#) & Second(#3:04:05 pm#)", "1545"},
    {"Weekday(#6/20/1980#) & WeekdayName(6) & MonthName(6) & MonthName(6, True)", "6FridayJuneJun"},
    {"DateSerial(2024, 13, 1) & \" \" & DateSerial(2024, 3, 0)", "01/01/2025 02/29/2024"},
    {"DateSerial(80, 6, 20)", "06/20/1980"},
    {"TimeSerial(25, 0, 0)", "12/31/1899 01:00:00 am"},
    {"DateValue(\"6/20/1980 10:00\") & \" \" & TimeValue(\"6/20/1980 10:00\")",
     "06/20/1980 10:00:00 am"},
    {"DateAdd(\"m\", 1, #1/31/2024#) & \" \" & DateAdd(\"d\", -1, #3/1/2024#)",
     "02/29/2024 02/29/2024"},
    {"DateAdd(\"yyyy\", 1, #2/29/2024#) & \" \" & DateAdd(\"h\", 25, #1/1/2024#)",
     "02/28/2025 01/02/2024 01:00:00 am"},
    {"DateAdd(\"n\", 90, #1/1/2024 11:00 pm#)", "01/02/2024 12:30:00 am"},
    {"DateDiff(\"d\", #1/1/2024#, #3/1/2024#) & \" \" & DateDiff(\"m\", #12/31/2023#, #1/1/2024#)",
     "60 1"},
    {"DateDiff(\"yyyy\", #12/31/2023#, #1/1/2024#) & \" \" & DateDiff(\"h\", #1/1/2024#, #1/2/2024 "
     "6:00#)",
     "1 30"},
    {"DateDiff(\"ww\", #1/6/2024#, #1/7/2024#) & DateDiff(\"w\", #1/1/2024#, #1/15/2024#)", "12"},
    {"DatePart(\"q\", #8/1/2024#) & DatePart(\"y\", #2/1/2024#) & DatePart(\"ww\", #1/7/2024#)",
     "3322"},
    {"FormatDateTime(#6/20/1980 15:04#, vbLongDate)", "Friday, June 20, 1980"},
    {"FormatDateTime(#6/20/1980 15:04#, vbShortDate) & \" \" & FormatDateTime(#6/20/1980 15:04#, "
     "vbShortTime)",
     "06/20/1980 15:04"},
    {"FormatDateTime(#6/20/1980 15:04#, vbLongTime)", "03:04:00 pm"},
    // formatting
    {"FormatNumber(1234.567) & \" \" & FormatNumber(0.5, 1) & \" \" & FormatNumber(-2, 0)",
     "1,234.57 0.5 -2"},
    {"FormatNumber(0.25, 2, 0) & \" \" & FormatNumber(1234, 0, , , 0)", ".25 1234"},
    {"FormatCurrency(-1234.5) & \" \" & FormatPercent(0.256, 1)", "($1,234.50) 25.6%"},
    // arrays
    {"UBound(Array(1, 2, 3)) & LBound(Array(1))", "20"},
    {"Join(Array(\"a\", \"b\", \"c\"), \"-\") & Join(Array(1, 2))", "a-b-c1 2"},
    {"UBound(Split(\"a,b,,c\", \",\")) & Split(\"a,b,c\", \",\")(1)", "3b"},
    {"UBound(Split(\"\")) & UBound(Split(\"a b\")) & Split(\"a,b,c\", \",\", 2)(1)", "-11b,c"},
    {"Join(Filter(Array(\"apple\", \"banana\", \"cherry\"), \"an\"), \",\")", "banana"},
    {"Join(Filter(Array(\"apple\", \"banana\", \"cherry\"), \"an\", False), \",\")",
     "apple,cherry"},
    // other
    {"RGB(1, 2, 3)", "197121"},
    {"ScriptEngine()", "VBScript"},
    {"Eval(\"1 + 2 * 3\")", "7"},
    {"MsgBox(\"no host\")", "1"},
};

// Holds no state; each test instance gets one Case through GetParam.
class BuiltinsTest : public ::testing::TestWithParam<Case>
{};

TEST_P(BuiltinsTest, ExpressionGivesText)
{
    // A fresh engine for each case, so no variable or Rnd state carries over from one case to the
    // next.
    ScriptEngine engine;
    try {
        // Results are compared as text through ToText, so dates, booleans and numbers are all
        // checked in their printed form.
        EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QString::fromUtf8(GetParam().expr))),
                  QString::fromUtf8(GetParam().expected));
    } catch (const ScriptError& e) {
        FAIL() << "script error " << e.number() << ": " << e.text().toStdString();
    }
}

// One test per element of kCases, each named by its index.
INSTANTIATE_TEST_SUITE_P(Functions, BuiltinsTest, ::testing::ValuesIn(kCases));

} // namespace
