/*
 * Carries out the engine's public calls through an Interpreter it owns, with the host and depth
 * limit stored on that interpreter. AddCode, Eval, ExecuteStatement and Run each go through
 * guarded, which starts a run with the engine's time, step and build limits and ends it on every
 * exit. On a script error it unwinds the interpreter's frames back to the one current at entry and
 * rethrows, and it turns a failed allocation into an out-of-memory script error. HasProcedure and
 * ToText do not go through guarded.
 */
#include "script/ScriptEngine.h"

#include "script/Convert.h"
#include "script/Interpreter.h"

#include <QScopeGuard>
#include <new>

namespace script {

ScriptEngine::ScriptEngine(ScriptHost* host) : in_(std::make_unique<Interpreter>())
{
    in_->host = host;
}

ScriptEngine::~ScriptEngine() = default;

void ScriptEngine::setHost(ScriptHost* host)
{
    in_->host = host;
}

void ScriptEngine::setMaxDepth(int depth)
{
    in_->maxDepth = depth;
}

template <typename F> auto ScriptEngine::guarded(F f)
{
    in_->beginRun(timeoutMs_, stepLimit_, buildLimit_);
    const auto endRun = qScopeGuard([this] { in_->endRun(); });
    // frameCount() - 1 is the index of the topmost frame at entry, so a failing call unwinds back
    // to the frame its caller was in.
    const std::size_t frame = in_->frameCount() - 1;
    try {
        return f();
    } catch (const ScriptError&) {
        in_->unwindTo(frame);
        throw;
    } catch (const std::bad_alloc&) {
        in_->unwindTo(frame);
        // A std::bad_alloc is rethrown as ScriptError 7, so callers catch one exception type.
        throw ScriptError(ErrOutOfMemory);
    }
}

void ScriptEngine::AddCode(const QString& code)
{
    guarded([&] {
        const std::shared_ptr<Unit> unit = in_->compile(code, nullptr, false);
        in_->runUnit(*unit);
        // guarded deduces its return type from the lambda, so statement-only calls return a dummy
        // 0.
        return 0;
    });
}

Variant ScriptEngine::Eval(const QString& expression)
{
    return guarded([&] { return in_->valueOf(in_->evaluate(expression)); });
}

void ScriptEngine::ExecuteStatement(const QString& code)
{
    guarded([&] {
        in_->execute(code, true);
        return 0;
    });
}

Variant ScriptEngine::Run(const QString& name, std::vector<Variant>& args)
{
    return guarded([&] {
        // Names are looked up lowercased. A missing name or a global that holds no procedure
        // raises "Type mismatch: 'name'".
        const int slot = in_->globalSlot(name.toLower());
        if (slot < 0 || !in_->global(slot).proc)
            raise(ErrTypeMismatch, name);
        return in_->callProcedure(in_->global(slot).proc.get(), args);
    });
}

bool ScriptEngine::HasProcedure(const QString& name) const
{
    const int slot = in_->globalSlot(name.toLower());
    return slot >= 0 && in_->global(slot).proc;
}

QString ScriptEngine::ToText(const Variant& value)
{
    // The tests apply to the dereferenced value. Null and Empty both give an empty string, arrays
    // and objects raise Type mismatch, and everything else goes to toText.
    const Variant& v = value.deref();
    if (v.isNull() || v.isEmpty())
        return QString();
    if (v.isArray() || v.isObject())
        throw ScriptError(ErrTypeMismatch);
    return toText(v);
}

} // namespace script
