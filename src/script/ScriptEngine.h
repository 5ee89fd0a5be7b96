#pragma once

#include "script/ScriptError.h"
#include "script/ScriptHost.h"
#include "script/Variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace script {

class Interpreter;

// A VBScript-compatible script engine. Code added with AddCode stays for
// the engine's life; a later text that defines a function again replaces
// it. Every call runs under a time limit (10000 ms by default) and a limit
// of what it may build (256 Mi characters by default, far beyond any rule
// of the import); errors come out as ScriptError with the language's number
// and text.
class ScriptEngine
{
public:
    explicit ScriptEngine(ScriptHost* host = nullptr);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    void setHost(ScriptHost* host);
    // Milliseconds one call may run; 0 for no limit.
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }
    // Statements one call may run; 0 for no limit (the fuzz target sets one).
    void setStepLimit(std::uint64_t steps) { stepLimit_ = steps; }
    // Characters of text and elements of arrays one call may build, all
    // pieces together; 0 for no limit. Past it the call ends with "Script
    // built more text than its limit allows", whatever error trapping is on.
    void setBuildLimit(std::uint64_t units) { buildLimit_ = units; }
    std::uint64_t buildLimit() const { return buildLimit_; }
    // Nested procedure calls before "Out of stack space".
    void setMaxDepth(int depth);

    // Adds a text of functions and statements; its top-level statements run.
    void AddCode(const QString& code);
    // Evaluates one expression.
    Variant Eval(const QString& expression);
    // Runs statements at global level.
    void ExecuteStatement(const QString& code);
    // Calls a function by name with values (arguments by reference are
    // written back into args).
    Variant Run(const QString& name, std::vector<Variant>& args);
    // Whether a function or sub of that name is defined.
    bool HasProcedure(const QString& name) const;

    // The text a value converts to for the program: empty stays empty,
    // numbers and dates take their regional text form, Null gives "".
    static QString ToText(const Variant& value);

private:
    template <typename F> auto guarded(F f);

    std::unique_ptr<Interpreter> in_;
    int timeoutMs_ = 10000;
    std::uint64_t stepLimit_ = 0;
    std::uint64_t buildLimit_ = std::uint64_t(256) << 20;
};

} // namespace script
