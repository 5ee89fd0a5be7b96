// Script engine under arbitrary text: the text is compiled and run as a
// script, then evaluated as an expression. Any script error is fine; a
// crash, a hang or a leak is not. A step limit, a build limit (a loop whose
// steps build ever longer texts does work that grows with the square of
// its steps) and a short depth limit keep every run short.
#include "script/ScriptEngine.h"

#include <QString>
#include <cstddef>
#include <cstdint>

namespace {

class SilentHost final : public script::ScriptHost
{
public:
    int MessageBox(const QString&, int, const QString&) override { return 1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    SilentHost host;
    script::ScriptEngine engine(&host);
    engine.setStepLimit(20000);
    engine.setBuildLimit(1 << 20);
    engine.setTimeout(0);
    engine.setMaxDepth(100);
    try {
        engine.AddCode(text);
    } catch (const script::ScriptError&) {
    }
    try {
        (void)script::ScriptEngine::ToText(engine.Eval(text));
    } catch (const script::ScriptError&) {
    }
    return 0;
}
