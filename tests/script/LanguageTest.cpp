// The language: each case is a short script and the value of one expression
// after it ran, compared as text.
#include "script/ScriptEngine.h"

#include <gtest/gtest.h>

using script::ScriptEngine;
using script::ScriptError;

namespace {

// One case of the language table: the engine loads code, then evaluates expr, and the text form of
// the result must equal expected. The name also becomes the gtest parameter suffix, so names must
// be unique and use only letters, digits and underscores.
struct Case
{
    // This is the suffix that the INSTANTIATE_TEST_SUITE_P lambda returns. Two cases with the same
    // name would clash when the suite is registered.
    const char* name;
    // These statements go to AddCode before the expression runs, so an empty string means the
    // expression sees a fresh engine. Statements on one line are split by ':', and '_' at a line
    // end continues the line, e.g. "a = 1 + _\n 2 + _\n 3" gives 6.
    const char* code;
    // The expression is evaluated after the code, so it reads the globals the code set and can
    // call its procedures. For example, 'a(0) + a(2) + UBound(a)' after Dim a(2) gives 5 + 7 + 2 =
    // 14, and after ReDim Preserve a(3) it keeps a(1) = 4 and gives 4 + 1 + 3 = 8.
    const char* expr;
    const char* expected;
};

const Case kCases[] = {
    // values and conversions
    {"empty_as_zero", "", "Empty + 1", "1"},
    {"empty_as_text", "", "Empty & \"a\"", "a"},
    {"string_plus_number", "", "\"12\" + 1", "13"},
    {"string_plus_string", "", "\"12\" + \"1\"", "121"},
    {"concat_number", "", "1 & 2", "12"},
    {"null_propagates", "", "IsNull(Null + 1)", "True"},
    {"null_concat", "", "Null & \"x\"", "x"},
    {"integer_widens", "", "TypeName(32767 + 1)", "Long"},
    {"long_widens", "", "TypeName(2147483647 + 1)", "Double"},
    {"division_double", "", "7 / 2", "3.5"},
    {"int_division", "", "7 \\ 2", "3"},
    {"int_division_rounds", "", "7.5 \\ 2", "4"},
    {"mod_sign", "", "-7 Mod 3", "-1"},
    {"power_left_assoc", "", "2 ^ 3 ^ 2", "64"},
    {"power_before_negation", "", "-2 ^ 2", "-4"},
    {"precedence_mul_add", "", "1 + 2 * 3", "7"},
    {"precedence_intdiv_mod", "", "10 Mod 4 \\ 2", "0"},
    {"precedence_concat_add", "", "1 + 2 & 3", "33"},
    {"precedence_not_compare", "", "Not 1 = 2", "True"},
    {"precedence_not_and", "", "Not False And False", "False"},
    {"precedence_compare_concat", "", "1 & 2 = 12", "True"},
    {"precedence_xor_or", "", "True Xor True Or True", "False"},
    {"precedence_imp_eqv", "", "False Imp True Eqv False", "True"},
    {"precedence_sign_product_power", "", "2 * -3 ^ 2", "-18"},
    {"signed_exponent", "", "2 ^ -1 * 4", "2"},
    {"and_or_precedence", "", "True Or False And False", "True"},
    {"xor", "", "True Xor True", "False"},
    {"eqv", "", "False Eqv False", "True"},
    {"imp", "", "True Imp False", "False"},
    {"bitwise_and", "", "12 And 10", "8"},
    {"not_integer", "", "Not 0", "-1"},
    {"compare_strings", "", "\"abc\" < \"abd\"", "True"},
    {"compare_case", "", "\"A\" = \"a\"", "False"},
    {"compare_number_text_variable", "s = \"100\"\nn = 1000", "s > n", "True"},
    {"compare_text_literal_number", "s = \"10\"", "s = 10", "True"},
    {"compare_empty_zero", "", "Empty = 0", "True"},
    {"compare_empty_text", "", "Empty = \"\"", "True"},
    {"compare_null", "", "IsNull(Null = 1)", "True"},
    {"hex_literal", "", "&HFF + &H10", "271"},
    {"hex_integer", "", "&HFFFF", "-1"},
    {"octal_literal", "", "&O17", "15"},
    {"date_literal", "", "#6/20/1980#", "06/20/1980"},
    {"date_time_literal", "", "#3/15/2024 10:30#", "03/15/2024 10:30:00 am"},
    {"date_text_form", "", "CStr(DateSerial(2004, 1, 1))", "01/01/2004"},
    {"time_text_form", "", "TimeSerial(13, 5, 0)", "01:05:00 pm"},
    {"double_quote_in_string", "", "\"say \"\"hi\"\"\"", "say \"hi\""},
    {"case_insensitive", "Dim Abc\nABC = 5", "abc", "5"},
    {"currency", "", "CCur(1.23456) * 2", "2.4692"},
    {"constants", "", "vbTrue & vbFalse & Len(vbCrLf) & Asc(vbTab)", "-1029"},
    {"double_text", "", "CStr(0.1 + 0.2)", "0.3"},
    {"big_double_text", "", "CStr(1E+20)", "1E+20"},
    {"small_double_text", "", "CStr(0.00001)", "1E-05"},
    // banker's rounding and overflow
    {"clng_half_even_down", "", "CLng(12.5)", "12"},
    {"clng_half_even_up", "", "CLng(13.5)", "14"},
    {"clng_round", "", "CLng(12.7)", "13"},
    {"cint_half_even", "", "CInt(2.5)", "2"},
    {"round_half_even", "", "Round(12.5)", "12"},
    {"round_decimals", "", "Round(2.345, 2)", "2.34"},
    {"cbool_text", "", "CBool(\"true\")", "True"},
    // statements
    {"if_block",
     "x = 5\nIf x > 3 Then\n r = \"big\"\nElseIf x > 1 Then\n r = \"mid\"\nElse\n r = "
     "\"small\"\nEnd If",
     "r", "big"},
    {"if_elseif",
     "x = 2\nIf x > 3 Then\n r = \"big\"\nElseIf x > 1 Then\n r = \"mid\"\nElse\n r = "
     "\"small\"\nEnd If",
     "r", "mid"},
    {"if_single_line", "x = 1\nIf x = 1 Then r = \"a\" : q = \"b\" Else r = \"c\"", "r & q", "ab"},
    {"if_single_line_else", "x = 2\nIf x = 1 Then r = \"a\" Else r = \"c\" : q = \"d\"", "r & q",
     "cd"},
    {"select_list",
     "x = 3\nSelect Case x\nCase 1, 2\n r = \"a\"\nCase 3, 4\n r = \"b\"\nCase Else\n r = "
     "\"c\"\nEnd Select",
     "r", "b"},
    {"select_is",
     "x = 30\nSelect Case x\nCase Is < 10\n r = \"low\"\nCase Is >= 20\n r = \"high\"\nEnd Select",
     "r", "high"},
    {"select_range",
     "x = 15\nSelect Case x\nCase 1 To 9\n r = \"one\"\nCase 10 To 19\n r = \"ten\"\nEnd Select",
     "r", "ten"},
    {"select_else", "x = \"q\"\nSelect Case x\nCase \"a\"\n r = 1\nCase Else\n r = 2\nEnd Select",
     "r", "2"},
    {"for_step", "For i = 10 To 1 Step -3\n s = s & i & \",\"\nNext", "s", "10,7,4,1,"},
    {"for_exit", "For i = 1 To 10\n If i = 4 Then Exit For\nNext", "i", "4"},
    {"for_each", "a = Array(1, 2, 3)\nFor Each v In a\n t = t + v\nNext", "t", "6"},
    {"do_while_top", "i = 0\nDo While i < 5\n i = i + 1\nLoop", "i", "5"},
    {"do_until_bottom", "i = 10\nDo\n i = i + 1\nLoop Until i > 3", "i", "11"},
    {"do_exit", "Do\n n = n + 1\n If n = 7 Then Exit Do\nLoop", "n", "7"},
    {"while_wend", "i = 1\nWhile i < 100\n i = i * 2\nWend", "i", "128"},
    {"colon_separator", "a = 1 : b = 2 : c = a + b", "c", "3"},
    {"line_continuation", "a = 1 + _\n  2 + _\n  3", "a", "6"},
    {"comments", "a = 1 ' comment\nRem another\nb = 2 : Rem third", "a + b", "3"},
    {"const", "Const limit = 10, name = \"x\"", "limit & name", "10x"},
    {"dim_array", "Dim a(2)\na(0) = 5 : a(2) = 7", "a(0) + a(2) + UBound(a)", "14"},
    {"redim_preserve", "Dim a()\nReDim a(1)\na(1) = 4\nReDim Preserve a(3)\na(3) = 1",
     "a(1) + a(3) + UBound(a)", "8"},
    {"two_dimensions", "Dim m(2, 3)\nm(1, 2) = 9", "m(1, 2) & UBound(m, 2)", "93"},
    {"array_copy_on_assign", "a = Array(1, 2)\nb = a\nb(0) = 9", "a(0)", "1"},
    {"erase", "Dim a(2)\na(1) = 3\nErase a", "IsEmpty(a(1))", "True"},
    // procedures
    {"function_result", "Function sq(v)\n sq = v * v\nEnd Function", "sq(7)", "49"},
    {"sub_call_no_parens", "Sub add(a, b)\n total = a + b\nEnd Sub\nDim total\nadd 2, 3", "total",
     "5"},
    {"call_statement", "Sub add(a, b)\n total = a + b\nEnd Sub\nDim total\nCall add(4, 5)", "total",
     "9"},
    {"byref_default", "Sub inc(v)\n v = v + 1\nEnd Sub\nn = 1\ninc n", "n", "2"},
    {"byref_paren_is_byval", "Sub inc(v)\n v = v + 1\nEnd Sub\nn = 1\ninc (n)", "n", "1"},
    {"byval", "Sub inc(ByVal v)\n v = v + 1\nEnd Sub\nn = 1\ninc n", "n", "1"},
    {"byref_through_call", "Sub inc(v)\n v = v + 1\nEnd Sub\nn = 1\nCall inc(n)", "n", "2"},
    {"byref_in_expression",
     "Function bump(v)\n v = v * 2 : bump = v\nEnd Function\nn = 3\nr = bump(n)", "n & r", "66"},
    {"recursion",
     "Function fact(n)\n If n <= 1 Then fact = 1 Else fact = n * fact(n - 1)\nEnd Function",
     "fact(10)", "3628800"},
    {"exit_function", "Function f(x)\n f = 1\n If x Then Exit Function\n f = 2\nEnd Function",
     "f(True) & f(False)", "12"},
    {"implicit_local", "Function f()\n tmp = 5\n f = tmp\nEnd Function\ntmp = 1\nr = f()",
     "tmp & r", "15"},
    {"forward_call", "r = later(2)\nFunction later(x)\n later = x + 1\nEnd Function", "r", "3"},
    {"global_seen_in_function", "Dim g\ng = 4\nFunction f()\n f = g * 2\nEnd Function", "f()", "8"},
    // Execute, ExecuteGlobal, Eval
    {"execute_local_scope",
     "Function f(i)\n Dim vtf\n Execute \"vtf=i>2000\"\n f = vtf\nEnd Function",
     "f(1231) & f(3000)", "FalseTrue"},
    {"execute_sets_local",
     "Function f()\n Dim a\n a = 1\n Execute \"a = a + 41\"\n f = a\nEnd Function", "f()", "42"},
    {"execute_new_local", "Function f()\n Execute \"zz = 7\"\n f = zz\nEnd Function\nr = f()",
     "r & IsEmpty(zz)", "7True"},
    {"execute_global", "Sub s()\n ExecuteGlobal \"gv = 11\"\nEnd Sub\ns", "gv", "11"},
    {"execute_global_defines_function",
     "ExecuteGlobal \"Function dbl(x) : dbl = x * 2 : End Function\"", "dbl(21)", "42"},
    {"eval_function", "x = 6", "Eval(\"x * 7\")", "42"},
    {"eval_is_comparison", "a = 1 : b = 1", "Eval(\"a = b\")", "True"},
    // errors
    {"on_error_resume_next", "On Error Resume Next\nx = 1 / 0\nn = Err.Number\nd = Err.Description",
     "n & \":\" & d", "11:Division by zero"},
    {"on_error_continues", "On Error Resume Next\nx = CLng(\"abc\")\ny = 5", "y & Err.Number",
     "513"},
    {"on_error_goto_0_clears", "On Error Resume Next\nx = 1 / 0\nOn Error GoTo 0", "Err.Number",
     "0"},
    {"err_clear", "On Error Resume Next\nx = 1 / 0\nErr.Clear", "Err.Number", "0"},
    {"err_raise", "On Error Resume Next\nErr.Raise 5000, \"mine\", \"custom\"",
     "Err.Number & Err.Source & Err.Description", "5000minecustom"},
    {"err_raise_standard_text", "On Error Resume Next\nErr.Raise 9", "Err.Description",
     "Subscript out of range"},
    {"error_propagates_to_caller",
     "Sub bad()\n x = 1 / 0\n never = 1\nEnd Sub\nOn Error Resume Next\nbad\nafter = 2",
     "after & IsEmpty(never) & Err.Number", "2True11"},
    {"err_default_property", "On Error Resume Next\nx = 1 / 0\nIf Err Then r = \"trapped\"", "r",
     "trapped"},
    {"create_object_fails",
     "On Error Resume Next\nSet fso = CreateObject(\"Scripting.FileSystemObject\")", "Err.Number",
     "429"},
    {"option_explicit", "Option Explicit\nDim a\nOn Error Resume Next\nb = 1", "Err.Number", "500"},
    {"nothing", "Set o = Nothing", "o Is Nothing", "True"},
};

// This fixture holds no state, and each case builds its own ScriptEngine in the test body. As a
// result, no variable, procedure, Option Explicit or On Error setting carries over from one case
// to the next.
class LanguageTest : public ::testing::TestWithParam<Case>
{};

TEST_P(LanguageTest, ScriptGivesValue)
{
    const Case& c = GetParam();
    // A new engine per case is what lets implicit_local and execute_new_local check that a global
    // is still Empty or unchanged.
    ScriptEngine engine;
    try {
        // The code runs before Eval, so loops and assignments have left their results. Procedures
        // are known across the whole code, so forward_call can call later() on a line above its
        // Function.
        engine.AddCode(QString::fromUtf8(c.code));
        // Comparing text lets one table mix numbers, booleans, dates and strings. For example,
        // CCur(1.23456) keeps four decimals, 1.2346, and times 2 that gives 2.4692.
        EXPECT_EQ(ScriptEngine::ToText(engine.Eval(QString::fromUtf8(c.expr))),
                  QString::fromUtf8(c.expected));
    } catch (const ScriptError& e) {
        // A ScriptError that escapes AddCode or Eval fails the case with its number and text.
        // Errors trapped by On Error Resume Next inside the script never reach this handler, which
        // is why the error cases can read Err.Number afterwards: e.g. "513" is y = 5 followed by
        // error 13 from CLng("abc").
        FAIL() << "script error " << e.number() << ": " << e.text().toStdString();
    }
}

// ValuesIn registers one test per kCases entry, named
// Features/LanguageTest.ScriptGivesValue/<name>.
INSTANTIATE_TEST_SUITE_P(Features, LanguageTest, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
