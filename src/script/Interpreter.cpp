/*
 * Runs compiled script units and procedure calls on one value stack that is shared by a stack of
 * frames. Each call reserves its procedure's locals as one contiguous slot range, with slot 0
 * holding the result and parameters starting at slot 1. It pushes a Frame, runs the body, takes
 * slot 0 and releases the range. Execute and Eval compile a text once per scope through a bounded
 * cache, then run it in the current frame or a new global frame, and runUnit installs procedures
 * and constants in the global table. beginRun and endRun bracket the outermost run: they reset the
 * step, time and build counters and unwind leftover frames.
 */
#include "script/Interpreter.h"

#include "script/Convert.h"
#include "script/ErrObject.h"
#include "script/Parser.h"

namespace script {

namespace {

// Value slots of all frames together; a script that needs more fails with
// "Out of stack space".
constexpr std::size_t kStackSlots = 1 << 16;
// Compiled texts kept per scope before the cache starts afresh.
constexpr int kCacheLimit = 512;
// Execute and Eval nested in one another.
constexpr int kMaxNesting = 64;

} // namespace

Interpreter::Interpreter()
{
    // room for every slot, built only as frames reach it, so that slots never
    // move while by-reference parameters point at them
    stack_.reserve(kStackSlots);
    // Global code runs in a frame with no procedure; unwindTo(0) keeps this frame, so
    // frames_.back() has a frame to return.
    frames_.push_back(Frame{});
    errObject = Variant::object(std::make_shared<ErrObject>());
}

Interpreter::~Interpreter() = default;

int Interpreter::addGlobal(const QString& name)
{
    // Lookup ignores case while the entry keeps the first spelling: "Foo" and then "FOO" both
    // return the same slot, and the name stays "Foo".
    const QString key = name.toLower();
    const auto it = globalIndex_.constFind(key);
    if (it != globalIndex_.constEnd())
        return *it;
    const int slot = static_cast<int>(globals_.size());
    // globals_ is a deque, so push_back leaves references to earlier entries valid, such as the
    // one runUnit holds.
    globals_.push_back(GlobalEntry{name, Variant(), nullptr, false});
    globalIndex_.insert(key, slot);
    return slot;
}

std::size_t Interpreter::pushSlots(std::size_t count)
{
    // The check comes before top_ changes, so a failed push leaves the stack as it was.
    if (top_ + count > kStackSlots)
        throw ScriptAbort(ErrOutOfStack);
    const std::size_t base = top_;
    top_ += count;
    // Slots are built only the first time the stack reaches them, inside the reserved capacity.
    // For example, with top_ 10 and count 3 the result is base 10 and top_ 13.
    if (top_ > stack_.size())
        stack_.resize(top_);
    return base;
}

void Interpreter::popSlots(std::size_t base)
{
    // Each released slot is reset, which drops the strings, objects and references it held, so a
    // reused slot starts Empty.
    for (std::size_t k = base; k < top_; ++k)
        stack_[k] = Variant();
    top_ = base;
}

void Interpreter::growFrame()
{
    Frame& f = frames_.back();
    if (!f.proc)
        return;
    const std::size_t want = f.proc->locals.size();
    // The frame can grow only while it is the topmost range on the stack. Otherwise the slots
    // above belong to other frames, the frame keeps its old size, and local() returns the scratch
    // value for the new slots. For example, locals growing from 3 to 5 with top_ at the frame's
    // end pushes 2 slots.
    if (want > f.size && top_ == f.base + f.size) {
        pushSlots(want - f.size);
        f.size = want;
    }
}

void Interpreter::unwindTo(std::size_t frameIndex)
{
    if (frames_.size() > frameIndex + 1)
        frames_.resize(frameIndex + 1);
    // After the frame list is cut, only slots past the kept frame's end are released. For index 0
    // the global frame has size 0, so every slot goes.
    const Frame& f = frames_.back();
    const std::size_t end = f.base + f.size;
    if (top_ > end)
        popSlots(end);
}

Variant Interpreter::objectDefault(const Variant& v)
{
    // Callers must pass a non-null object; valueOf checks this before calling.
    return v.objectValue()->defaultValue(*this);
}

Variant Interpreter::callProcedure(Procedure* proc, const ExprList& args, int line)
{
    (void)line;
    if (static_cast<int>(args.size()) != proc->paramCount)
        raise(ErrWrongArgCount, proc->name);
    // The depth limit counts script frames, and checkStack separately bounds native recursion;
    // tick can abort on the step or time limit.
    if (frames_.size() > static_cast<std::size_t>(maxDepth))
        throw ScriptAbort(ErrOutOfStack);
    checkStack();
    tick();
    const std::size_t n = proc->locals.size();
    const std::size_t base = pushSlots(n);
    for (std::size_t k = 0; k < args.size(); ++k) {
        Variant& slot = stack_[base + 1 + k];
        // A ByRef parameter stores a reference to the caller's variable only when the argument
        // expression yields one. Otherwise it falls back to passing by value.
        if (proc->byRef[k]) {
            if (Variant* target = args[k]->reference(*this)) {
                slot = Variant::reference(target);
                continue;
            }
        }
        slot = args[k]->eval(*this);
        // An array passed by value is copied, so the callee's changes do not reach the caller's
        // array.
        if (slot.isArray())
            slot = slot.copyForAssignment();
    }
    // The frame is pushed only after every argument is evaluated, so the argument expressions
    // still read the caller's locals through frames_.back().
    frames_.push_back(Frame{proc, base, n, false});
    // If the body throws, the pops below are skipped; unwindTo later restores the frame list and
    // the stack.
    execBlock(proc->body, *this);
    Variant result = std::move(stack_[base]);
    frames_.pop_back();
    popSlots(base);
    return result;
}

Variant Interpreter::callProcedure(Procedure* proc, std::vector<Variant>& args)
{
    if (static_cast<int>(args.size()) != proc->paramCount)
        raise(ErrWrongArgCount, proc->name);
    if (frames_.size() > static_cast<std::size_t>(maxDepth))
        throw ScriptAbort(ErrOutOfStack);
    const std::size_t n = proc->locals.size();
    const std::size_t base = pushSlots(n);
    for (std::size_t k = 0; k < args.size(); ++k)
        stack_[base + 1 + k] = proc->byRef[k] ? Variant::reference(&args[k]) : args[k];
    frames_.push_back(Frame{proc, base, n, false});
    execBlock(proc->body, *this);
    Variant result = std::move(stack_[base]);
    frames_.pop_back();
    popSlots(base);
    return result;
}

Variant Interpreter::callBuiltin(const Builtin* fn, const ExprList& args)
{
    const int argc = static_cast<int>(args.size());
    if (argc < fn->minArgs || argc > fn->maxArgs)
        raise(ErrWrongArgCount, QString::fromLatin1(fn->name));
    // Arguments are evaluated into consecutive slots so the built-in receives them as one array.
    // Nested calls during evaluation push above these slots and pop back to them.
    const std::size_t base = pushSlots(args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
        Variant v = args[k]->eval(*this);
        stack_[base + k] = fn->rawArgs ? std::move(v) : valueOf(std::move(v));
    }
    Variant result = fn->fn(*this, &stack_[base], argc);
    popSlots(base);
    // Every text or array a built-in returns counts toward the build limit.
    chargeValue(result);
    return result;
}

void Interpreter::setError(const ScriptError& e)
{
    errNumber = e.number();
    errDescription = e.description();
    // An explicit source wins. Otherwise the error kind picks a compile or runtime label.
    errSource = !e.source().isEmpty() ? e.source()
                : e.isCompileError()  ? QStringLiteral("Script compilation error")
                                      : QStringLiteral("Script runtime error");
}

void Interpreter::clearError()
{
    errNumber = 0;
    errDescription.clear();
    errSource.clear();
}

std::shared_ptr<Unit> Interpreter::compile(const QString& text, Procedure* scope, bool expression)
{
    return Parser(*this, text, scope, expression).parse();
}

namespace {

template <typename Make>
std::shared_ptr<Unit> cached(QHash<QString, std::shared_ptr<Unit>>& cache, const QString& text,
                             const Make& make)
{
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return *it;
    std::shared_ptr<Unit> unit = make();
    // The cache is emptied as a whole when it is full. With 512 entries, a new text leaves one
    // entry, and units still in use stay alive through their shared_ptr. A text that fails to
    // compile throws before insertion and is never cached.
    if (cache.size() >= kCacheLimit)
        cache.clear();
    cache.insert(text, unit);
    return unit;
}

struct NestingGuard
{
    int& n;
    explicit NestingGuard(int& count) : n(count)
    {
        // A constructor that throws never runs its destructor, so the count is undone here before
        // throwing.
        if (++n > kMaxNesting) {
            --n;
            throw ScriptAbort(ErrOutOfStack);
        }
    }
    ~NestingGuard() { --n; }
};

} // namespace

void Interpreter::runUnit(const Unit& unit)
{
    for (const auto& proc : unit.procedures) {
        GlobalEntry& g = globals_[static_cast<std::size_t>(addGlobal(proc->name))];
        // The replaced procedure is kept because a running frame holds a raw pointer to it.
        if (g.proc)
            retired_.push_back(g.proc);
        g.proc = proc;
        g.value = Variant();
        g.isConst = false;
    }
    for (const auto& [slot, value] : unit.constants) {
        // A constant whose slot is negative is skipped.
        if (slot < 0)
            continue;
        GlobalEntry& g = globals_[static_cast<std::size_t>(slot)];
        g.value = value;
        g.isConst = true;
    }
    if (unit.statements.empty())
        return;
    if (frames_.size() > static_cast<std::size_t>(maxDepth))
        throw ScriptAbort(ErrOutOfStack);
    // The new global frame starts at the current top with no slots of its own.
    frames_.push_back(Frame{nullptr, top_, 0, false});
    execBlock(unit.statements, *this);
    frames_.pop_back();
}

void Interpreter::execute(const QString& text, bool global)
{
    NestingGuard guard(nesting);
    checkStack();
    // Global Execute, or Execute in global code, runs as a separate unit. Inside a procedure the
    // text compiles against that procedure's scope.
    Procedure* scope = global ? nullptr : frames_.back().proc;
    if (!scope) {
        const std::shared_ptr<Unit> unit =
            cached(globalExecuteCache_, text, [&] { return compile(text, nullptr, false); });
        runUnit(*unit);
        return;
    }
    const std::shared_ptr<Unit> unit =
        cached(scope->executeCache, text, [&] { return compile(text, scope, false); });
    // The frame grows first, to take in variables the text added to the procedure.
    growFrame();
    if (!unit->procedures.empty()) {
        // Only the procedures are installed here; the statements then run directly in the current
        // frame so they see its locals.
        Unit procsOnly;
        procsOnly.procedures = unit->procedures;
        runUnit(procsOnly);
    }
    execBlock(unit->statements, *this);
}

Variant Interpreter::evaluate(const QString& text)
{
    NestingGuard guard(nesting);
    checkStack();
    Procedure* scope = frames_.back().proc;
    // Each procedure keeps its own Eval cache because the same text can resolve names differently
    // in different scopes.
    auto& cache = scope ? scope->evalCache : globalEvalCache_;
    const std::shared_ptr<Unit> unit =
        cached(cache, text, [&] { return compile(text, scope, true); });
    return unit->expression->eval(*this);
}

void Interpreter::checkLimits()
{
    // A step limit of 0 means no limit. Time spent paused through pauseClock is not counted
    // against the timeout.
    if (stepLimit_ && steps_ > stepLimit_)
        throw ScriptAbort(ErrStepLimit);
    if (timeoutMs_ > 0 && clock_.isValid() && clock_.elapsed() - pausedMs_ > timeoutMs_)
        throw ScriptAbort(ErrTimedOut);
}

void Interpreter::beginRun(int timeoutMs, std::uint64_t stepLimit, std::uint64_t buildLimit)
{
    // Nested runs only count depth; only the outermost run records the native stack start,
    // restarts the clock and resets the counters.
    if (runDepth_++ > 0)
        return;
    stackBase_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    clock_.start();
    timeoutMs_ = timeoutMs;
    pausedMs_ = 0;
    steps_ = 0;
    stepLimit_ = stepLimit;
    built_ = 0;
    // A build limit of 0 means no limit.
    buildLimit_ = buildLimit ? buildLimit : UINT64_MAX;
}

void Interpreter::endRun()
{
    // When the outermost run ends, frames and slots left behind by an error are dropped down to
    // the global frame.
    if (--runDepth_ == 0)
        unwindTo(0);
}

} // namespace script
