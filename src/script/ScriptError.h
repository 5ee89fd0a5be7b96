#pragma once

#include <QString>
#include <exception>

namespace script {

// Error numbers of the scripting language, with their standard texts in
// ScriptError.cpp.
enum ErrorNumber : int
{
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrArrayFixed = 10,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrOutOfStringSpace = 14,
    ErrOutOfStack = 28,
    ErrNotDefined = 35,
    ErrObjectNotSet = 91,
    ErrForNotInitialized = 92,
    ErrInvalidNull = 94,
    ErrObjectRequired = 424,
    ErrCannotCreateObject = 429,
    ErrNoSuchMember = 438,
    ErrNotCollection = 451,
    ErrWrongArgCount = 450,
    ErrVariableUndefined = 500,
    ErrIllegalAssignment = 501,
    ErrTimedOut = 1050, // not a language number: the evaluation ran past its time limit
    ErrStepLimit = 1051,
    ErrBuildLimit = 1053, // built more text and arrays than the run's limit allows
    // compilation errors
    ErrSyntax = 1002,
    ErrExpectedColon = 1003,
    ErrExpectedLParen = 1005,
    ErrExpectedRParen = 1006,
    ErrExpectedIdentifier = 1010,
    ErrExpectedEquals = 1011,
    ErrExpectedIf = 1012,
    ErrExpectedTo = 1013,
    ErrExpectedEnd = 1014,
    ErrExpectedFunction = 1015,
    ErrExpectedSub = 1016,
    ErrExpectedThen = 1017,
    ErrExpectedWend = 1018,
    ErrExpectedLoop = 1019,
    ErrExpectedNext = 1020,
    ErrExpectedCase = 1021,
    ErrExpectedSelect = 1022,
    ErrExpectedExpression = 1023,
    ErrExpectedStatement = 1024,
    ErrExpectedEndOfStatement = 1025,
    ErrExpectedInteger = 1026,
    ErrExpectedWhileUntil = 1027,
    ErrUnterminatedString = 1033,
    ErrNameRedefined = 1041,
    ErrInvalidExit = 1039,
    ErrExpectedLiteral = 1045,
    ErrInvalidCharacter = 1032,
    ErrTooComplex = 1052,
};

// The standard description of an error number ("Type mismatch"), or
// "Unknown runtime error" for a number without one.
QString errorDescription(int number);

// A script error: trappable with On Error Resume Next.
class ScriptError : public std::exception
{
public:
    ScriptError(int number, QString description = QString(), int line = 0);
    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    void setSource(const QString& source) { source_ = source; }
    int line() const noexcept { return line_; }
    void setLine(int line) { line_ = line; }
    bool isCompileError() const noexcept { return number_ >= 1000 && number_ < 1050; }
    // "Type mismatch: 'CLng'" or "Expected end of statement (line 3)".
    QString text() const;
    const char* what() const noexcept override;

private:
    int number_;
    QString description_;
    QString source_;
    int line_;
    mutable QByteArray what_;
};

// An error that ends the evaluation whatever error trapping is on: the time
// limit, the step limit, the build limit, too deep recursion.
class ScriptAbort : public ScriptError
{
public:
    using ScriptError::ScriptError;
};

[[noreturn]] void raise(int number);
[[noreturn]] void raise(int number, const QString& detail);

} // namespace script
