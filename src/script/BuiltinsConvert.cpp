// Conversion and type-test functions.
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/DateTime.h"
#include "script/ScriptError.h"

#include <cmath>

namespace script::builtins {

namespace {

using V = Variant;

// Every C-prefixed conversion passes its argument through here, so Null raises Invalid use of Null
// instead of being converted.
V nullCheck(const V& v)
{
    if (v.isNull())
        raise(ErrInvalidNull);
    return v;
}

V fnCBool(Interpreter&, V* a, int)
{
    return V::boolean(toBoolean(nullCheck(a[0])));
}
V fnCByte(Interpreter&, V* a, int)
{
    return V::byteValue(toByte(nullCheck(a[0])));
}
V fnCCur(Interpreter&, V* a, int)
{
    return V::currency(toCurrency(nullCheck(a[0])));
}
V fnCDate(Interpreter&, V* a, int)
{
    return V::date(toDate(nullCheck(a[0])));
}
V fnCDbl(Interpreter&, V* a, int)
{
    return V::doubleValue(toDouble(nullCheck(a[0])));
}
V fnCInt(Interpreter&, V* a, int)
{
    return V::integer(toInteger(nullCheck(a[0])));
}
V fnCLng(Interpreter&, V* a, int)
{
    return V::longValue(toLong(nullCheck(a[0])));
}
V fnCSng(Interpreter&, V* a, int)
{
    const double d = toDouble(nullCheck(a[0]));
    // 3.402823466e38 is the largest finite single-precision value. Larger magnitudes raise
    // Overflow instead of becoming infinity when narrowed.
    if (std::fabs(d) > 3.402823466e38)
        raise(ErrOverflow);
    return V::single(d);
}
V fnCStr(Interpreter&, V* a, int)
{
    return V(toText(nullCheck(a[0])));
}

// Negative values of 16-bit kinds (Integer, Byte, Boolean, Empty) are shown in 16-bit two's
// complement, and all others in 32-bit. For example, an Integer -1 gives "FFFF" and a Long -1
// gives "FFFFFFFF". Digits are upper case.
QString radixText(const V& v, int base)
{
    const std::int32_t n = toLong(v);
    const bool sixteen = v.type() == VarType::Integer || v.type() == VarType::Byte ||
                         v.type() == VarType::Boolean || v.type() == VarType::Empty;
    const std::uint32_t u =
        sixteen && n < 0 ? static_cast<std::uint16_t>(n) : static_cast<std::uint32_t>(n);
    return QString::number(u, base).toUpper();
}

V fnHex(Interpreter&, V* a, int)
{
    // Unlike the C-prefixed conversions, Hex and Oct pass Null through as Null.
    if (a[0].isNull())
        return V::null();
    return V(radixText(a[0], 16));
}

V fnOct(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V(radixText(a[0], 8));
}

V fnIsArray(Interpreter&, V* a, int)
{
    return V::boolean(a[0].isArray());
}
V fnIsDate(Interpreter&, V* a, int)
{
    return V::boolean(isDateValue(a[0]));
}
V fnIsEmpty(Interpreter&, V* a, int)
{
    return V::boolean(a[0].isEmpty());
}
V fnIsNull(Interpreter&, V* a, int)
{
    return V::boolean(a[0].isNull());
}
V fnIsNumeric(Interpreter&, V* a, int)
{
    // Dates are excluded even when isNumericValue would accept them.
    return V::boolean(a[0].type() != VarType::Date && isNumericValue(a[0]));
}
V fnIsObject(Interpreter&, V* a, int)
{
    return V::boolean(a[0].isObject());
}
V fnTypeName(Interpreter&, V* a, int)
{
    return V(typeName(a[0]));
}
V fnVarType(Interpreter&, V* a, int)
{
    // The result is the numeric value of the VarType enumerator, matching the vbEmpty to vbArray
    // constants in the constant table.
    return V::integer(static_cast<std::int32_t>(a[0].type()));
}

const Builtin kFunctions[] = {
    {"CBool", fnCBool, 1, 1},
    {"CByte", fnCByte, 1, 1},
    {"CCur", fnCCur, 1, 1},
    {"CDate", fnCDate, 1, 1},
    {"CDbl", fnCDbl, 1, 1},
    {"CInt", fnCInt, 1, 1},
    {"CLng", fnCLng, 1, 1},
    {"CSng", fnCSng, 1, 1},
    {"CStr", fnCStr, 1, 1},
    {"Hex", fnHex, 1, 1},
    {"Oct", fnOct, 1, 1},
    {"IsArray", fnIsArray, 1, 1},
    {"IsDate", fnIsDate, 1, 1},
    {"IsEmpty", fnIsEmpty, 1, 1},
    {"IsNull", fnIsNull, 1, 1},
    {"IsNumeric", fnIsNumeric, 1, 1},
    {"IsObject", fnIsObject, 1, 1, true},
    {"TypeName", fnTypeName, 1, 1, true},
    {"VarType", fnVarType, 1, 1, true},
};

} // namespace

std::span<const Builtin> conversionFunctions()
{
    return kFunctions;
}

} // namespace script::builtins
