// Mathematical functions.
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/ScriptError.h"

#include <QDateTime>
#include <cmath>
#include <cstring>

namespace script::builtins {

namespace {

using V = Variant;

// Applies a whole-number function keeping the argument's subtype, as Int,
// Fix and Abs do.
template <typename F> V keepType(const V& v, F f)
{
    // Null passes through unchanged and Empty becomes Integer 0; every other subtype runs through
    // f as a double and is rebuilt as a matching subtype.
    switch (v.type()) {
    case VarType::Null:
        return v;
    case VarType::Empty:
        return V::integer(0);
    case VarType::Boolean:
        // True is -1 here, so Abs(True) gives Integer 1 and Int(True) gives Integer -1.
        return V::integer(static_cast<std::int32_t>(f(v.boolValue() ? -1.0 : 0.0)));
    case VarType::Byte:
        return V::byteValue(static_cast<std::int32_t>(f(v.intValue())));
    case VarType::Integer: {
        const double r = f(v.intValue());
        // Only Abs can push an Integer past 32767: Abs(-32768) gives 32768, which is returned as a
        // Long instead.
        return r > 32767 ? V::longValue(static_cast<std::int32_t>(r))
                         : V::integer(static_cast<std::int32_t>(r));
    }
    case VarType::Long: {
        const double r = f(v.intValue());
        // Abs(-2147483648) gives 2147483648, which no Long can hold, so it raises instead.
        if (r > 2147483647.0)
            raise(ErrOverflow);
        return V::longValue(static_cast<std::int32_t>(r));
    }
    case VarType::Single:
        return V::single(f(v.realValue()));
    case VarType::Currency:
        // Currency passes through a double in whole units and is scaled back by 10000; the cast
        // truncates any fraction of the last unit.
        return V::currency(static_cast<std::int64_t>(f(toDouble(v)) * 10000.0));
    case VarType::Date:
        return V::date(f(v.realValue()));
    default:
        // Double and every subtype not named above, strings included, come back as a Double.
        return V::doubleValue(f(toDouble(v)));
    }
}

V fnAbs(Interpreter&, V* a, int)
{
    return keepType(a[0], [](double d) { return std::fabs(d); });
}
V fnInt(Interpreter&, V* a, int)
{
    return keepType(a[0], [](double d) { return std::floor(d); });
}
V fnFix(Interpreter&, V* a, int)
{
    return keepType(a[0], [](double d) { return std::trunc(d); });
}

V fnSgn(Interpreter&, V* a, int)
{
    // Unlike Int, Fix and Abs, which return Null for Null, Sgn raises.
    if (a[0].isNull())
        raise(ErrInvalidNull);
    const double d = toDouble(a[0]);
    return V::integer(d > 0 ? 1 : (d < 0 ? -1 : 0));
}

// Shared result check for the transcendental functions: a NaN raises ErrInvalidCall and an
// infinity raises ErrOverflow, so Exp(1000) raises rather than returning infinity.
V real(double d)
{
    if (std::isnan(d))
        raise(ErrInvalidCall);
    if (!std::isfinite(d))
        raise(ErrOverflow);
    return V::doubleValue(d);
}

double arg(const V& v)
{
    // Null raises here instead of propagating as it does in Int or Round.
    if (v.isNull())
        raise(ErrInvalidNull);
    return toDouble(v);
}

V fnSqr(Interpreter&, V* a, int)
{
    const double d = arg(a[0]);
    if (d < 0)
        raise(ErrInvalidCall);
    return real(std::sqrt(d));
}
V fnLog(Interpreter&, V* a, int)
{
    const double d = arg(a[0]);
    if (d <= 0)
        raise(ErrInvalidCall);
    return real(std::log(d));
}
V fnExp(Interpreter&, V* a, int)
{
    return real(std::exp(arg(a[0])));
}
V fnSin(Interpreter&, V* a, int)
{
    return real(std::sin(arg(a[0])));
}
V fnCos(Interpreter&, V* a, int)
{
    return real(std::cos(arg(a[0])));
}
V fnTan(Interpreter&, V* a, int)
{
    return real(std::tan(arg(a[0])));
}
V fnAtn(Interpreter&, V* a, int)
{
    return real(std::atan(arg(a[0])));
}

// Round(number[, decimals]): half to even, as the language rounds
V fnRound(Interpreter&, V* a, int argc)
{
    // Null is returned as Null before the decimals argument is read.
    if (a[0].isNull())
        return V::null();
    std::int32_t decimals = 0;
    if (!missing(a, argc, 1)) {
        decimals = whole(a[1]);
        if (decimals < 0)
            raise(ErrInvalidCall);
    }
    // Whole-number subtypes have nothing to round and come back unchanged, whatever the decimals.
    switch (a[0].type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
        return a[0];
    case VarType::Boolean:
        return V::integer(a[0].boolValue() ? -1 : 0);
    case VarType::Empty:
        return V::integer(0);
    default:
        break;
    }
    const double d = toDouble(a[0]);
    // Above 15 decimals the scale would exceed what a double holds exactly, so the value is
    // returned unrounded as a Double.
    if (decimals > 15)
        return V::doubleValue(d);
    // Round(2.5) gives scaled 2.5, r 2, diff 0.5; 2 is even and stays. Round(3.5) moves to 4.
    // Round(-2.5): floor -3, fmod(-3, 2) is -1, so r becomes -2.
    const double scale = std::pow(10.0, decimals);
    const double scaled = d * scale;
    double r = std::floor(scaled);
    const double diff = scaled - r;
    // a product that lies a hair off the half is taken as the half
    if (std::fabs(diff - 0.5) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        r = std::fmod(r, 2.0) == 0 ? r : r + 1;
    else if (diff > 0.5)
        r += 1;
    const double result = r / scale;
    if (a[0].type() == VarType::Single)
        return V::single(result);
    if (a[0].type() == VarType::Currency)
        return V::currency(static_cast<std::int64_t>(std::nearbyint(result * 10000.0)));
    if (a[0].type() == VarType::Date)
        return V::date(result);
    return V::doubleValue(result);
}

// Rnd and Randomize: the language's linear congruential generator on 24 bits
V fnRnd(Interpreter& in, V* a, int argc)
{
    // With no argument Rnd behaves as Rnd(1) and advances the generator.
    double n = 1;
    if (!missing(a, argc, 0))
        n = toDouble(a[0]);
    // Zero repeats the last value without advancing the state.
    if (n == 0)
        return V::single(in.lastRnd);
    // A negative argument reseeds from the bits of its single-precision form, so the same negative
    // number always yields the same value next.
    if (n < 0) {
        const float f = static_cast<float>(n);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        in.rndState = (bits + (bits >> 24)) & 0xFFFFFFu;
    }
    in.rndState = (in.rndState * 1140671485u + 12820163u) & 0xFFFFFFu;
    // The state stays below 2^24 and is divided by 16777216, so results lie in [0, 1).
    in.lastRnd = static_cast<float>(in.rndState) / 16777216.0f;
    return V::single(in.lastRnd);
}

V fnRandomize(Interpreter& in, V* a, int argc)
{
    double seed = 0;
    if (!missing(a, argc, 0))
        seed = toDouble(a[0]);
    else
        seed = static_cast<double>(QDateTime::currentMSecsSinceEpoch() % 86400000) / 1000.0;
    const float f = static_cast<float>(seed);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    // The folded seed bits fill bits 8 to 23 while the low byte of the previous state is kept, so
    // the same seed can lead to different sequences depending on earlier calls.
    in.rndState = ((bits ^ (bits >> 16)) << 8 | (in.rndState & 0xFF)) & 0xFFFFFFu;
    return V();
}

// Each entry pairs a script-visible name with its handler and two argument counts that match the
// fewest and most arguments the handler reads, such as 1 and 2 for Round.
const Builtin kFunctions[] = {
    {"Abs", fnAbs, 1, 1}, {"Int", fnInt, 1, 1},
    {"Fix", fnFix, 1, 1}, {"Sgn", fnSgn, 1, 1},
    {"Sqr", fnSqr, 1, 1}, {"Log", fnLog, 1, 1},
    {"Exp", fnExp, 1, 1}, {"Sin", fnSin, 1, 1},
    {"Cos", fnCos, 1, 1}, {"Tan", fnTan, 1, 1},
    {"Atn", fnAtn, 1, 1}, {"Round", fnRound, 1, 2},
    {"Rnd", fnRnd, 0, 1}, {"Randomize", fnRandomize, 0, 1},
};

} // namespace

// The table is a static array, so the returned span stays valid for the whole run.
std::span<const Builtin> mathFunctions()
{
    return kFunctions;
}

} // namespace script::builtins
