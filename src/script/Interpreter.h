#pragma once

#include "script/Ast.h"
#include "script/ScriptError.h"
#include "script/ScriptHost.h"
#include "script/Variant.h"

#include <QElapsedTimer>
#include <QHash>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace script {

struct Builtin;

using BuiltinFn = Variant (*)(Interpreter& in, Variant* args, int argc);

struct Builtin
{
    const char* name;
    BuiltinFn fn;
    int minArgs;
    int maxArgs;
    bool rawArgs = false; // arguments are not reduced to an object's default value
};

// Finds a built-in function or constant by lower-case name.
const Builtin* findBuiltin(const QString& key);
bool findConstant(const QString& key, Variant& value);

struct GlobalEntry
{
    QString name;
    Variant value;
    std::shared_ptr<Procedure> proc;
    bool isConst = false;
};

struct Frame
{
    Procedure* proc = nullptr; // nullptr: global code
    std::size_t base = 0;
    std::size_t size = 0;
    bool resumeNext = false;
};

// The run-time state of the engine: global table, value stack of the
// frames, the Err object's state, limits.
class Interpreter
{
public:
    Interpreter();
    ~Interpreter();

    // ---- globals ----
    int globalSlot(const QString& key) const { return globalIndex_.value(key, -1); }
    int addGlobal(const QString& name); // existing slot when already there
    GlobalEntry& global(int index) { return globals_[static_cast<std::size_t>(index)]; }

    // ---- frames ----
    Frame& frame() { return frames_.back(); }
    Frame& frameAt(std::size_t index) { return frames_[index]; }
    std::size_t frameCount() const { return frames_.size(); }
    Variant& local(int slot)
    {
        Frame& f = frames_.back();
        if (static_cast<std::size_t>(slot) >= f.size)
            return scratch_ = Variant();
        return stack_[f.base + static_cast<std::size_t>(slot)].deref();
    }
    // Grows the current frame to its procedure's slot count (after Execute
    // added variables to the procedure).
    void growFrame();

    // Reserves count slots on top of the stack; returns the first.
    std::size_t pushSlots(std::size_t count);
    Variant* slotAt(std::size_t index) { return &stack_[index]; }
    void popSlots(std::size_t base);
    std::size_t top() const { return top_; }

    // Calls a script procedure with argument expressions (by reference where
    // the parameter says so and the argument is a plain variable).
    Variant callProcedure(Procedure* proc, const ExprList& args, int line);
    // Calls with values (from the program side).
    Variant callProcedure(Procedure* proc, std::vector<Variant>& args);
    // Calls a built-in with argument expressions.
    Variant callBuiltin(const Builtin* fn, const ExprList& args);

    // Reduces an object to its default property (Err to Err.Number).
    Variant valueOf(Variant v)
    {
        if (v.isObject() && v.objectValue())
            return objectDefault(v);
        return v;
    }
    Variant objectDefault(const Variant& v);

    // Restores the frames and stack after an error trapped at frame index.
    void unwindTo(std::size_t frameIndex);

    // ---- Err object ----
    int errNumber = 0;
    QString errDescription;
    QString errSource;
    void setError(const ScriptError& e);
    void clearError();
    Variant errObject;

    // ---- Execute / Eval ----
    // Compiles (or finds in the cache) a text in the current frame's scope
    // and runs it.
    void execute(const QString& text, bool global);
    Variant evaluate(const QString& text);
    std::shared_ptr<Unit> compile(const QString& text, Procedure* scope, bool expression);
    // Installs a compiled unit's procedures and constants and runs its
    // top-level code in a new global frame.
    void runUnit(const Unit& unit);

    // ---- limits ----
    void tick()
    {
        if ((++steps_ & 1023) == 0)
            checkLimits();
    }
    void checkLimits();
    // Counts what the run builds: the characters of every new text, the
    // elements of every new array. Copying a value builds nothing (texts
    // are shared), so the count follows the work a loop does, which the
    // step limit alone cannot bound when each step builds a longer text.
    void charge(std::uint64_t units)
    {
        built_ += units;
        if (built_ > buildLimit_)
            throw ScriptAbort(ErrBuildLimit);
    }
    void chargeValue(const Variant& v)
    {
        if (v.isString())
            charge(static_cast<std::uint64_t>(v.stringValue().size()));
        else if (v.isArray())
            charge(v.arrayValue()->items.size());
    }
    // Out of stack space when the native stack below the run's start grew
    // past its budget (a deep recursion in a build with large frames).
    void checkStack()
    {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (stackBase_ > here && stackBase_ - here > kStackBudget)
            throw ScriptAbort(ErrOutOfStack);
    }
    void beginRun(int timeoutMs, std::uint64_t stepLimit, std::uint64_t buildLimit);
    void endRun();
    void pauseClock(qint64 ms) { pausedMs_ += ms; }
    int maxDepth = 1000; // nested calls before "Out of stack space"
    int nesting = 0;     // Execute / Eval nesting

    ScriptHost* host = nullptr;
    bool optionExplicit = false;
    int runDepth_ = 0;

    // Rnd's state
    std::uint32_t rndState = 0x50000u;
    float lastRnd = 0;

private:
    std::deque<GlobalEntry> globals_;
    QHash<QString, int> globalIndex_;
    std::vector<Variant> stack_;
    std::size_t top_ = 0;
    std::vector<Frame> frames_;
    Variant scratch_;
    // procedures replaced by a later text; kept because a frame may still run them
    std::vector<std::shared_ptr<Procedure>> retired_;
    QHash<QString, std::shared_ptr<Unit>> globalExecuteCache_, globalEvalCache_;

    static constexpr std::uintptr_t kStackBudget = 3u << 20;
    std::uintptr_t stackBase_ = 0;
    QElapsedTimer clock_;
    qint64 timeoutMs_ = 0;
    qint64 pausedMs_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t stepLimit_ = 0;
    std::uint64_t built_ = 0;
    std::uint64_t buildLimit_ = UINT64_MAX; // none
};

} // namespace script
