/*
 * Maps error numbers to their standard texts and builds the messages of ScriptError. The
 * constructor replaces an empty description with the standard text. text() adds the line when one
 * is known, and what() caches that text as UTF-8 in a mutable member, so the returned pointer
 * stays valid until the next what() call or the error's destruction. The two raise overloads throw
 * a ScriptError with either the plain standard text or that text followed by a quoted detail.
 */
#include "script/ScriptError.h"

namespace script {

QString errorDescription(int number)
{
    // Numbers below 1000 are runtime errors, 1050 to 1053 are the engine's limit errors, and 1002
    // to 1052 are compilation errors. Some listed numbers, such as 3, 17 or 53, have no
    // ErrorNumber name.
    switch (number) {
    case 3:
        return QStringLiteral("Return without GoSub");
    case 5:
        return QStringLiteral("Invalid procedure call or argument");
    case 6:
        return QStringLiteral("Overflow");
    case 7:
        return QStringLiteral("Out of memory");
    case 9:
        return QStringLiteral("Subscript out of range");
    case 10:
        return QStringLiteral("This array is fixed or temporarily locked");
    case 11:
        return QStringLiteral("Division by zero");
    case 13:
        return QStringLiteral("Type mismatch");
    case 14:
        return QStringLiteral("Out of string space");
    case 17:
        return QStringLiteral("Can't perform requested operation");
    case 28:
        return QStringLiteral("Out of stack space");
    case 35:
        return QStringLiteral("Sub or Function not defined");
    case 48:
        return QStringLiteral("Error in loading DLL");
    case 51:
        return QStringLiteral("Internal error");
    case 52:
        return QStringLiteral("Bad file name or number");
    case 53:
        return QStringLiteral("File not found");
    case 70:
        return QStringLiteral("Permission denied");
    case 91:
        return QStringLiteral("Object variable not set");
    case 92:
        return QStringLiteral("For loop not initialized");
    case 94:
        return QStringLiteral("Invalid use of Null");
    case 424:
        return QStringLiteral("Object required");
    case 429:
        return QStringLiteral("ActiveX component can't create object");
    case 438:
        return QStringLiteral("Object doesn't support this property or method");
    case 450:
        return QStringLiteral("Wrong number of arguments or invalid property assignment");
    case 451:
        return QStringLiteral("Object not a collection");
    case 500:
        return QStringLiteral("Variable is undefined");
    case 501:
        return QStringLiteral("Illegal assignment");
    case 1050:
        return QStringLiteral("Script ran past its time limit");
    case 1051:
        return QStringLiteral("Script ran past its step limit");
    case 1053:
        return QStringLiteral("Script built more text than its limit allows");
    case 1002:
        return QStringLiteral("Syntax error");
    case 1003:
        return QStringLiteral("Expected ':'");
    case 1005:
        return QStringLiteral("Expected '('");
    case 1006:
        return QStringLiteral("Expected ')'");
    case 1010:
        return QStringLiteral("Expected identifier");
    case 1011:
        return QStringLiteral("Expected '='");
    case 1012:
        return QStringLiteral("Expected 'If'");
    case 1013:
        return QStringLiteral("Expected 'To'");
    case 1014:
        return QStringLiteral("Expected 'End'");
    case 1015:
        return QStringLiteral("Expected 'Function'");
    case 1016:
        return QStringLiteral("Expected 'Sub'");
    case 1017:
        return QStringLiteral("Expected 'Then'");
    case 1018:
        return QStringLiteral("Expected 'Wend'");
    case 1019:
        return QStringLiteral("Expected 'Loop'");
    case 1020:
        return QStringLiteral("Expected 'Next'");
    case 1021:
        return QStringLiteral("Expected 'Case'");
    case 1022:
        return QStringLiteral("Expected 'Select'");
    case 1023:
        return QStringLiteral("Expected expression");
    case 1024:
        return QStringLiteral("Expected statement");
    case 1025:
        return QStringLiteral("Expected end of statement");
    case 1026:
        return QStringLiteral("Expected integer constant");
    case 1027:
        return QStringLiteral("Expected 'While', 'Until' or end of statement");
    case 1032:
        return QStringLiteral("Invalid character");
    case 1033:
        return QStringLiteral("Unterminated string constant");
    case 1039:
        return QStringLiteral("Invalid 'exit' statement");
    case 1041:
        return QStringLiteral("Name redefined");
    case 1045:
        return QStringLiteral("Expected literal constant");
    case 1052:
        return QStringLiteral("Expression too complex");
    // Any number not listed, such as 0 or 1004, falls back to this text.
    default:
        return QStringLiteral("Unknown runtime error");
    }
}

// An empty description, whether passed or defaulted, takes the standard text, so ScriptError(13)
// describes itself as "Type mismatch".
ScriptError::ScriptError(int number, QString description, int line)
    : number_(number),
      description_(description.isEmpty() ? errorDescription(number) : std::move(description)),
      line_(line)
{}

QString ScriptError::text() const
{
    if (line_ > 0)
        return QStringLiteral("%1 (line %2)").arg(description_).arg(line_);
    return description_;
}

const char* ScriptError::what() const noexcept
{
    // The text is rebuilt on each call, so a setLine between calls shows up in the next result.
    what_ = text().toUtf8();
    return what_.constData();
}

void raise(int number)
{
    // Throws with the standard text and no line.
    throw ScriptError(number);
}

void raise(int number, const QString& detail)
{
    // The detail is put in single quotes after the standard text without escaping, so raise(13,
    // "CLng") throws "Type mismatch: 'CLng'".
    throw ScriptError(number, errorDescription(number) + QStringLiteral(": '") + detail +
                                  QLatin1Char('\''));
}

} // namespace script
