// Errors carry the language's numbers; syntax errors name their line; a
// hostile script ends with an error, never a crash or a hang.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

using script::ScriptEngine;
using script::ScriptError;

namespace {

// A script expected to fail: a name for the test, the code, the error number it must raise, and
// the line the error must report.
struct Case
{
    const char* name;
    const char* code;
    int number;
    int line; // 0: not checked
};

const Case kCases[] = {
    {"type_mismatch", "x = \"abc\" * 2", 13, 1},
    {"invalid_call", "x = Mid(\"abc\", 0)", 5, 1},
    {"overflow_clng", "x = CLng(2147483648)", 6, 1},
    {"overflow_cint", "x = CInt(40000)", 6, 1},
    {"division_by_zero", "a = 1\nb = 0\nx = a / b", 11, 3},
    {"zero_by_zero", "x = 0 / 0", 6, 1},
    {"subscript", "Dim a(2)\nx = a(3)", 9, 2},
    {"fixed_array", "Dim a(2)\nReDim a(4)", 10, 2},
    {"invalid_null", "x = CLng(Null)", 94, 1},
    {"undefined_function", "x = nosuch(1)", 13, 1},
    {"wrong_arguments", "Function f(a)\nEnd Function\nx = f(1, 2)", 450, 3},
    {"variable_undefined", "Option Explicit\nx = 1", 500, 2},
    {"create_object", "Set o = CreateObject(\"Scripting.FileSystemObject\")", 429, 1},
    {"get_object", "Set o = GetObject(\"winmgmts:\")", 429, 1},
    {"object_required", "x = 5\nSet y = x", 424, 2},
    {"no_such_member", "x = Err.Nothing", 438, 1},
    {"illegal_assignment", "Const c = 1\nc = 2", 501, 2},
    {"for_each_not_collection", "For Each v In 5\nNext", 451, 1},
    {"raise", "Err.Raise 1234", 1234, 1},
    // compilation
    {"syntax_line", "a = 1\nb = 2\nc = (3", 1006, 3},
    {"expected_end", "If a Then\n b = 1\n", 1014, 0},
    {"expected_then", "If a b = 1", 1017, 1},
    {"unterminated_string", "a = 1\nb = \"open", 1033, 2},
    {"expected_expression", "a = ", 1023, 1},
    {"expected_end_of_statement", "a = 1 2", 1025, 1},
    {"exit_outside_loop", "Exit Do", 1039, 1},
    {"name_redefined", "Sub s()\n Dim a\n Dim a\nEnd Sub", 1041, 3},
    {"invalid_character", "a = 1 ~ 2", 1032, 1},
    {"bad_date_literal", "a = #13/45/2020#", 1002, 1},
    {"expected_loop", "Do\n a = 1\n", 1014, 0},
    {"function_in_block", "If a Then\nFunction f()\nEnd Function\nEnd If", 1002, 2},
    // limits
    {"deep_recursion", "Function f(n)\n f = f(n + 1)\nEnd Function\nx = f(1)", 28, 0},
    {"huge_string", "s = String(20000000, \"a\")", 7, 1},
    {"growing_string", "s = \"a\"\nDo\n s = s & s\nLoop", 7, 0},
    {"huge_array", "ReDim a(100000000)", 7, 1},
    {"build_limit_whatever_the_trapping",
     "On Error Resume Next\ns = Space(1000000)\nDo\n t = s & s\nLoop", 1053, 0},
    {"nested_execute", "Sub s()\n Execute \"s\"\nEnd Sub\ns", 28, 0},
    {"deep_expression",
     "x = "
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((("
     "((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))"
     ")))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))))"
     ")))))))))))))))))))))))))))",
     1052, 1},
};

class ErrorsTest : public ::testing::TestWithParam<Case>
{};

TEST_P(ErrorsTest, ScriptFailsWithNumber)
{
    const Case& c = GetParam();
    ScriptEngine engine;
    try {
        // AddCode compiles and runs the text. Any case that finishes without throwing fails here.
        engine.AddCode(QString::fromUtf8(c.code));
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), c.number) << e.text().toStdString();
        // A line of 0 skips the line check.
        if (c.line) {
            EXPECT_EQ(e.line(), c.line) << e.text().toStdString();
        }
    }
    // the engine stays usable
    EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QStringLiteral("1 + 1"))), QStringLiteral("2"));
}

// The generator names each test after its case, such as overflow_cint. gtest needs these names to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Errors, ErrorsTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ErrorText, SyntaxErrorNamesTheLine)
{
    ScriptEngine engine;
    try {
        engine.AddCode(QStringLiteral("a = 1\nIf a Then b = \n"));
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Expected expression (line 2)"));
    }
}

TEST(Limits, LongOperatorChainIsRefusedNotRecursedInto)
{
    ScriptEngine engine;
    // A chain of 5001 operands joined by & must be refused with ErrTooComplex. Afterwards the same
    // engine must still accept a 501-operand chain of + and compute 1 + 500 = 501.
    QString code = QStringLiteral("x = 1");
    for (int k = 0; k < 5000; ++k)
        code += QStringLiteral(" & 1");
    try {
        engine.AddCode(code);
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), script::ErrTooComplex);
    }
    QString fine = QStringLiteral("x = 1");
    for (int k = 0; k < 500; ++k)
        fine += QStringLiteral(" + 1");
    engine.AddCode(fine);
    EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QStringLiteral("x"))), QStringLiteral("501"));
}

TEST(Limits, LoopsThatBuildStopAtTheBuildLimitLongBeforeTheirSteps)
{
    const char* const cases[] = {
        // Each step copies a text that grows by about 140 characters: the
        // work grows with the square of the steps, so that 20,000 steps
        // take minutes.
        "x = #6/20/1980# + 0 & \" \" & DateAdd(\"m\", 1, Now) & Mid(\"abc\", 2) & "
        "InStr(1, \"abc\", \"B\", 0)\n"
        "Do While 8 <> \"\" : x = Left(x, Len(x) - 2)& Mid(\"=VVV^VVV Or VVVVVVV Or V=VVV^VVV "
        "Or VV Or VVVNVVV Or VVVVV2V Or VVVVVV*VVVVVV*VVVVVVVVVVNVVV Or VVVVVVV \", 2) & "
        "InStr(1, \"abc\", \"B\", 1)\n"
        " : Loop\n",
        "x = \"ab\"\nDo\n x = Replace(x, \"a\", \"aa\")\nLoop",
        "On Error Resume Next\nDo\n ReDim a(100000)\nLoop",
        "x = Space(50000)\nDo\n a = Split(x, \" \")\nLoop",
    };
    for (const char* text : cases) {
        // the fuzz target's settings, where the time limit is off
        ScriptEngine engine;
        // No time limit, 20,000 steps and a build limit of 1 << 20 = 1,048,576. Each loop below
        // must stop on the build limit, not on the step count.
        engine.setStepLimit(20000);
        engine.setTimeout(0);
        engine.setBuildLimit(1 << 20);
        try {
            engine.AddCode(QString::fromUtf8(text));
            ADD_FAILURE() << "no error: " << text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.number(), script::ErrBuildLimit) << e.text().toStdString() << ": " << text;
        }
        // the limit counts each call on its own
        EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QStringLiteral("Len(Space(1000))"))),
                  QStringLiteral("1000"));
    }
}

TEST(Limits, RunawayLoopStopsAtTheTimeLimitWhateverTheTrapping)
{
    ScriptEngine engine;
    // Without setTimeout, every call gets a limit of 10000. The runaway loop below uses 150 so
    // that the test stays short.
    EXPECT_EQ(engine.timeout(), 10000) << "the default time limit of every call";
    engine.setTimeout(150);
    try {
        // On Error Resume Next does not trap the time limit; the call still throws ErrTimedOut.
        engine.AddCode(QStringLiteral("On Error Resume Next\nDo\n x = x + 1\nLoop"));
        FAIL();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.number(), script::ErrTimedOut);
    }
    // the time limit counts each call on its own
    EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QStringLiteral("x > 0"))), QStringLiteral("True"));
}

// Records each MsgBox call as "prompt|buttons|title" and returns answer, 6 by default, as the
// box's result.
class CountingHost final : public script::ScriptHost
{
public:
    int MessageBox(const QString& prompt, int buttons, const QString& title) override
    {
        shown.push_back(prompt + QLatin1Char('|') + QString::number(buttons) + QLatin1Char('|') +
                        title);
        return answer;
    }
    QStringList shown;
    int answer = 6;
};

TEST(Host, MsgBoxGoesToTheHostAndReturnsItsAnswer)
{
    CountingHost host;
    ScriptEngine engine(&host);
    // vbYesNo + vbQuestion is 4 + 32 = 36. The statement form without buttons or a title is
    // recorded as 0 and an empty title.
    engine.AddCode(QStringLiteral(
        "r = MsgBox(\"Continue?\", vbYesNo + vbQuestion, \"Import\")\nMsgBox \"done\""));
    EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QStringLiteral("r"))), QStringLiteral("6"));
    EXPECT_EQ(host.shown,
              (QStringList{QStringLiteral("Continue?|36|Import"), QStringLiteral("done|0|")}));
}

TEST(Engine, LaterTextReplacesFunctionsAndKeepsTheRest)
{
    ScriptEngine engine;
    engine.AddCode(QStringLiteral(
        "Function a() : a = 1 : End Function\nFunction b() : b = a() * 10 : End Function"));
    // The second text replaces a only. b, from the first text, now calls the new a, so b() gives 2
    // * 10 = 20.
    engine.AddCode(QStringLiteral("Function a() : a = 2 : End Function"));
    EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QStringLiteral("b()"))), QStringLiteral("20"));
}

TEST(Engine, RunPassesArgumentsByReference)
{
    ScriptEngine engine;
    engine.AddCode(QStringLiteral("Function conv(v)\n v = CLng(v)\n conv = v > 10\nEnd Function"));
    // conv assigns to its parameter. Because Run passes the vector by reference, args[0] changes
    // from the text "12.7" to the Long 13 that CLng rounds it to, and 13 > 10 makes the result
    // True.
    std::vector<script::Variant> args{script::Variant(QStringLiteral("12.7"))};
    EXPECT_EQ(ScriptEngine::ToText(engine.Run(QStringLiteral("conv"), args)),
              QStringLiteral("True"));
    EXPECT_EQ(args[0].type(), script::VarType::Long);
    EXPECT_EQ(args[0].intValue(), 13);
}

} // namespace
