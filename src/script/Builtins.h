#pragma once

#include "script/Interpreter.h"

#include <QString>
#include <span>

// Helpers shared by the files of built-in functions, and each file's table.
namespace script::builtins {

// Text of an argument (Empty gives "").
QString text(const Variant& v);
// Whole-number argument (Long range).
std::int32_t whole(const Variant& v);
// A non-negative count argument (Invalid procedure call when negative).
std::int32_t count(const Variant& v);
// Comparison mode argument: 0 binary, 1 text.
Qt::CaseSensitivity compareMode(const Variant* a, int argc, int index);
// True when the argument was left out ("f(a, , c)") or is Empty.
inline bool missing(const Variant* a, int argc, int index)
{
    return index >= argc || a[index].isEmpty();
}
Variant makeArray(std::vector<Variant> items);

std::span<const Builtin> stringFunctions();
std::span<const Builtin> conversionFunctions();
std::span<const Builtin> mathFunctions();
std::span<const Builtin> dateFunctions();
std::span<const Builtin> arrayFunctions();
std::span<const Builtin> otherFunctions();

} // namespace script::builtins
