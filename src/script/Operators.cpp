/*
 * Evaluates the language's binary operators, unary minus and Not on Variant values. binaryOp
 * dispatches on the operator. Plus, minus and times go through arithmetic, which picks the result
 * subtype from the wider operand rank. Slash, backslash, Mod and ^ convert their operands
 * directly. The six comparisons go through compareValues, which other code also calls, and And,
 * Or, Xor, Eqv and Imp go through logical. A Null operand mostly yields Null instead of failing,
 * while bad subtypes, division by zero and overflow raise a script error. No state is kept between
 * calls.
 */
#include "script/Operators.h"

#include "script/Convert.h"
#include "script/ScriptError.h"

#include <cmath>
#include <limits>

namespace script {

namespace {

// Numeric rank of a subtype for arithmetic: the wider of two operands
// decides the result's subtype.
enum Rank
{
    // The order matters: arithmetic takes the larger enumerator and tests rank <= RLong, so the
    // whole-number ranks must come before Currency and the real ones.
    RByte,
    RInteger,
    RLong,
    RCurrency,
    RSingle,
    RDouble,
    RDate
};

// Empty and Boolean count as Integer. A String ranks as Double, so "3" + 1 is computed in doubles
// and gives Double 4. Arrays, objects and other subtypes raise a type mismatch.
Rank rankOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Byte:
        return RByte;
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Integer:
        return RInteger;
    case VarType::Long:
        return RLong;
    case VarType::Currency:
        return RCurrency;
    case VarType::Single:
        return RSingle;
    case VarType::Date:
        return RDate;
    case VarType::String:
    case VarType::Double:
        return RDouble;
    case VarType::Null:
        raise(ErrInvalidNull);
    default:
        raise(ErrTypeMismatch);
    }
}

// True becomes -1 and False becomes 0, so bit operations and sums on Booleans follow the
// language's all-bits-set truth value.
std::int64_t wholeOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Boolean:
        return v.boolValue() ? -1 : 0;
    case VarType::Empty:
        return 0;
    default:
        return v.intValue();
    }
}

// A whole-number result in the narrowest of the operands' subtypes that
// holds it, widening to Long and then Double.
Variant wholeResult(std::int64_t r, Rank rank)
{
    // Byte 200 + Byte 100 gives 300, which fails the Byte test and becomes Integer 300. Integer
    // 32767 + 1 becomes Long 32768, and Long max + 1 falls through to Double.
    if (rank == RByte && r >= 0 && r <= 255)
        return Variant::byteValue(static_cast<std::int32_t>(r));
    if (rank <= RInteger && r >= -32768 && r <= 32767)
        return Variant::integer(static_cast<std::int32_t>(r));
    if (r >= std::numeric_limits<std::int32_t>::min() &&
        r <= std::numeric_limits<std::int32_t>::max())
        return Variant::longValue(static_cast<std::int32_t>(r));
    return Variant::doubleValue(static_cast<double>(r));
}

Variant realResult(double d, Rank rank)
{
    // Infinity and NaN from the double operation are reported as overflow rather than stored.
    if (!std::isfinite(d))
        raise(ErrOverflow);
    // A Date result must stay inside the accepted serial range, otherwise it raises overflow.
    if (rank == RDate) {
        if (!(d >= -657434.0 && d < 2958466.0))
            raise(ErrOverflow);
        return Variant::date(d);
    }
    if (rank == RSingle)
        return Variant::single(d);
    return Variant::doubleValue(d);
}

Variant arithmetic(BinOp op, const Variant& a, const Variant& b)
{
    // Null is checked before rankOf, so Null + 1 yields Null instead of raising.
    if (a.isNull() || b.isNull())
        return Variant::null();
    Rank ra = rankOf(a), rb = rankOf(b);
    Rank rank = ra > rb ? ra : rb;
    // Date minus Date is a day count, and any product involving a Date is a plain number. Date + 1
    // keeps rank RDate: 45000.5 + 1 gives Date 45001.5.
    if (op == BinOp::Sub && ra == RDate && rb == RDate)
        rank = RDouble;
    if (op == BinOp::Mul && rank == RDate)
        rank = RDouble;
    // Whole ranks are computed in 64 bits. A product of two 32-bit values fits there, so overflow
    // shows only as a wider result chosen by wholeResult.
    if (rank <= RLong) {
        const std::int64_t x = wholeOf(a), y = wholeOf(b);
        std::int64_t r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
        return wholeResult(r, rank);
    }
    // Currency values are 64-bit integers scaled by 10000.
    if (rank == RCurrency) {
        const std::int64_t x = toCurrency(a), y = toCurrency(b);
        if (op == BinOp::Mul) {
            // The product of two scaled values carries the scale twice, so it is divided once. The
            // long double keeps the intermediate from wrapping. For 1.5 * 2: 15000 * 20000 / 10000
            // = 30000, which is 3.
            const long double r = static_cast<long double>(x) * y / 10000.0L;
            if (!(std::fabs(static_cast<double>(r)) < 9.2e18))
                raise(ErrOverflow);
            return Variant::currency(
                static_cast<std::int64_t>(std::nearbyint(static_cast<double>(r))));
        }
        std::int64_t r = 0;
        // Sums and differences stay in the scaled integers, and the builtins turn 64-bit
        // wraparound into an overflow error.
        if (op == BinOp::Add ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))
            raise(ErrOverflow);
        return Variant::currency(r);
    }
    // Single, Double, Date and String ranks are computed in doubles, and realResult chooses
    // Single, Date or Double.
    const double x = toDouble(a), y = toDouble(b);
    const double r = op == BinOp::Add ? x + y : op == BinOp::Sub ? x - y : x * y;
    return realResult(r, rank);
}

// Operand of \ and Mod: rounded to a whole number within the Long range.
std::int64_t integralOperand(const Variant& v, bool& wide)
{
    // Byte, Integer, Boolean and Empty are taken exactly. Any other subtype goes through toLong
    // and sets wide, so the result may widen to Long.
    switch (v.type()) {
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Boolean:
    case VarType::Empty:
        return wholeOf(v);
    default:
        wide = true;
        return toLong(v);
    }
}

bool isStringLike(const Variant& v)
{
    return v.type() == VarType::String;
}

} // namespace

// The string-to-string comparison is case-sensitive and binary. A false return means a Null
// operand, and the caller then produces Null.
bool compareValues(const Variant& a, const Variant& b, std::uint8_t hints, int& result)
{
    if (a.isNull() || b.isNull())
        return false;
    auto cmp3 = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    const bool sa = isStringLike(a), sb = isStringLike(b);
    if (sa && sb) {
        const int c = QString::compare(a.stringValue(), b.stringValue(), Qt::CaseSensitive);
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return true;
    }
    if (a.isEmpty() && b.isEmpty()) {
        result = 0;
        return true;
    }
    // Mixed string and non-string operands. sign is +1 when the string is on the left, because a
    // string ranks above a number and above Empty unless the string is "".
    if (sa || sb) {
        const Variant& str = sa ? a : b;
        const Variant& other = sa ? b : a;
        const int sign = sa ? 1 : -1; // result from a's point of view
        if (other.isEmpty()) {
            result = str.stringValue().isEmpty() ? 0 : sign;
            return true;
        }
        if (other.isArray() || other.isObject())
            raise(ErrTypeMismatch);
        const bool otherIsNumberLiteral = sa ? (hints & RightNumber) : (hints & LeftNumber);
        const bool strIsLiteral = sa ? (hints & LeftText) : (hints & RightText);
        // When the number is a literal and the string parses, the two compare numerically: a
        // variable "10" against a literal 9 gives 1. An unparsable string falls to the rule below,
        // and strIsLiteral is not consulted.
        if (otherIsNumberLiteral) {
            double d = 0;
            if (parseNumber(str.stringValue(), d)) {
                const int c = cmp3(d, toDouble(other));
                result = sa ? c : -c;
                return true;
            }
        } else if (strIsLiteral) {
            const int c = QString::compare(str.stringValue(), toText(other), Qt::CaseSensitive);
            const int c3 = c < 0 ? -1 : (c > 0 ? 1 : 0);
            result = sa ? c3 : -c3;
            return true;
        }
        // a number is less than a string
        result = sign;
        return true;
    }
    if (a.isArray() || b.isArray() || a.isObject() || b.isObject())
        raise(ErrTypeMismatch);
    // Two Currency values compare as scaled integers, which avoids losing digits in a double.
    if (a.type() == VarType::Currency && b.type() == VarType::Currency) {
        result = cmp3(a.currencyValue(), b.currencyValue());
        return true;
    }
    // Empty, Boolean, Date and the numeric subtypes compare as doubles.
    result = cmp3(toDouble(a), toDouble(b));
    return true;
}

namespace {

Variant comparison(BinOp op, const Variant& a, const Variant& b, std::uint8_t hints)
{
    int c = 0;
    if (!compareValues(a, b, hints, c))
        return Variant::null();
    bool r = false;
    switch (op) {
    case BinOp::Eq:
        r = c == 0;
        break;
    case BinOp::Ne:
        r = c != 0;
        break;
    case BinOp::Lt:
        r = c < 0;
        break;
    case BinOp::Gt:
        r = c > 0;
        break;
    case BinOp::Le:
        r = c <= 0;
        break;
    case BinOp::Ge:
        r = c >= 0;
        break;
    default:
        break;
    }
    return Variant::boolean(r);
}

// String operands go through toBoolean and become -1 or 0, and they set wide just like Long,
// Single or Double operands. Only Boolean, Empty, Byte and Integer keep the result at Integer
// width.
std::int64_t logicalOperand(const Variant& v, bool& wide)
{
    switch (v.type()) {
    case VarType::Boolean:
        return v.boolValue() ? -1 : 0;
    case VarType::Empty:
        return 0;
    case VarType::Byte:
    case VarType::Integer:
        return v.intValue();
    case VarType::String: {
        wide = true;
        return toBoolean(v) ? -1 : 0;
    }
    default:
        wide = true;
        return toLong(v);
    }
}

// Null follows three-valued logic. Null And False is False, and Null And 0 is Integer 0. Null Or
// True is True, and Null Or -1 is -1. Any other pairing with Null, including 5 Or Null and every
// Xor or Eqv, yields Null.
Variant logical(BinOp op, const Variant& a, const Variant& b)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb) {
        const Variant& other = na ? b : a;
        if (na && nb)
            return Variant::null();
        bool wide = false;
        switch (op) {
        case BinOp::And:
            return logicalOperand(other, wide) == 0
                       ? (other.type() == VarType::Boolean ? Variant::boolean(false)
                                                           : wholeResult(0, RInteger))
                       : Variant::null();
        case BinOp::Or:
            return logicalOperand(other, wide) == -1
                       ? (other.type() == VarType::Boolean ? Variant::boolean(true)
                                                           : wholeResult(-1, RInteger))
                       : Variant::null();
        case BinOp::Imp:
            // Null Imp True, and False Imp Null, are both true whatever the unknown side is. The
            // result is Boolean when the known side is Boolean, otherwise Integer -1.
            if (na && logicalOperand(b, wide) == -1)
                return b.type() == VarType::Boolean ? Variant::boolean(true)
                                                    : wholeResult(-1, RInteger);
            if (nb && logicalOperand(a, wide) == 0)
                return a.type() == VarType::Boolean ? Variant::boolean(true)
                                                    : wholeResult(-1, RInteger);
            return Variant::null();
        default:
            return Variant::null();
        }
    }
    // Both sides share one wide flag, so a single Long operand makes the whole result Long.
    bool wide = false;
    const std::int64_t x = logicalOperand(a, wide), y = logicalOperand(b, wide);
    std::int64_t r = 0;
    switch (op) {
    case BinOp::And:
        r = x & y;
        break;
    case BinOp::Or:
        r = x | y;
        break;
    case BinOp::Xor:
        r = x ^ y;
        break;
    case BinOp::Eqv:
        r = ~(x ^ y);
        break;
    case BinOp::Imp:
        r = (~x) | y;
        break;
    default:
        break;
    }
    // Only two Booleans give a Boolean. True Eqv Integer 0 computes ~(-1 ^ 0) = 0 and returns
    // Integer 0.
    if (a.type() == VarType::Boolean && b.type() == VarType::Boolean)
        return Variant::boolean(r != 0);
    // The bits are cut to 32, and then to 16 when no operand was wide. For example, Integer 0 Eqv
    // Integer 0 gives ~0 = -1, which is Integer -1.
    r = static_cast<std::int32_t>(r);
    return wide ? Variant::longValue(static_cast<std::int32_t>(r))
                : wholeResult(static_cast<std::int16_t>(r), RInteger);
}

} // namespace

Variant binaryOp(BinOp op, const Variant& a, const Variant& b, std::uint8_t hints)
{
    switch (op) {
    case BinOp::Add:
        // A plus between two strings joins them, checking the combined length first.
        if (a.isString() && b.isString()) {
            checkLength(a.stringValue().size() + b.stringValue().size());
            return Variant(a.stringValue() + b.stringValue());
        }
        // String + Empty returns the string unchanged. Any other mix, such as "1" + 2, goes
        // through arithmetic and gives Double 3.
        if (a.isString() && b.isEmpty())
            return a;
        if (b.isString() && a.isEmpty())
            return b;
        return arithmetic(op, a, b);
    case BinOp::Sub:
    case BinOp::Mul:
        return arithmetic(op, a, b);
    case BinOp::Div: {
        if (a.isNull() || b.isNull())
            return Variant::null();
        // Division always works in doubles, and the result is Single only when both operands are
        // Single.
        const double y = toDouble(b), x = toDouble(a);
        // 0 / 0 raises overflow, while any other x / 0 raises division by zero.
        if (y == 0)
            raise(x == 0 ? ErrOverflow : ErrDivisionByZero);
        const double r = x / y;
        if (!std::isfinite(r))
            raise(ErrOverflow);
        if (a.type() == VarType::Single && b.type() == VarType::Single)
            return Variant::single(r);
        return Variant::doubleValue(r);
    }
    case BinOp::IntDiv:
    case BinOp::Mod: {
        if (a.isNull() || b.isNull())
            return Variant::null();
        bool wide = false;
        const std::int64_t x = integralOperand(a, wide), y = integralOperand(b, wide);
        if (y == 0)
            raise(ErrDivisionByZero);
        const std::int64_t r = op == BinOp::IntDiv ? x / y : x % y;
        return wholeResult(r, wide ? RLong : RInteger);
    }
    case BinOp::Pow: {
        if (a.isNull() || b.isNull())
            return Variant::null();
        const double x = toDouble(a), y = toDouble(b);
        // A zero base with a negative exponent would be infinite, so it raises division by zero.
        if (x == 0 && y < 0)
            raise(ErrDivisionByZero);
        const double r = std::pow(x, y);
        // NaN comes from a negative base with a fractional exponent, for example (-8) ^ 0.5, and
        // raises an invalid call.
        if (std::isnan(r))
            raise(ErrInvalidCall);
        if (!std::isfinite(r))
            raise(ErrOverflow);
        return Variant::doubleValue(r);
    }
    case BinOp::Concat: {
        if (a.isNull() && b.isNull())
            return Variant::null();
        if (a.isString() && b.isString()) {
            checkLength(a.stringValue().size() + b.stringValue().size());
            return Variant(a.stringValue() + b.stringValue());
        }
        // One Null side acts as empty text, so "a" & Null is "a". Only Null & Null stays Null.
        QString x = a.isNull() ? QString() : toText(a);
        QString y = b.isNull() ? QString() : toText(b);
        checkLength(x.size() + y.size());
        return Variant(x + y);
    }
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
        return comparison(op, a, b, hints);
    case BinOp::Is: {
        // Is compares object identity through the object pointers, and any non-object operand
        // raises object required.
        if (!a.isObject() || !b.isObject())
            raise(ErrObjectRequired);
        return Variant::boolean(a.objectValue() == b.objectValue());
    }
    case BinOp::And:
    case BinOp::Or:
    case BinOp::Xor:
    case BinOp::Eqv:
    case BinOp::Imp:
        return logical(op, a, b);
    }
    // Reached only for an operator the switch does not list.
    raise(ErrSyntax);
}

// Byte 5 negates to Integer -5. -(-32768) widens to Long 32768, and the smallest Long widens to
// Double through wholeResult. Strings and other subtypes become a negated Double.
Variant negate(const Variant& a)
{
    switch (a.type()) {
    case VarType::Null:
        return a;
    case VarType::Empty:
        return Variant::integer(0);
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
        return wholeResult(-wholeOf(a), RInteger);
    case VarType::Long:
        return wholeResult(-static_cast<std::int64_t>(a.intValue()), RLong);
    case VarType::Currency:
        // The smallest Currency value has no positive counterpart in 64 bits.
        if (a.currencyValue() == std::numeric_limits<std::int64_t>::min())
            raise(ErrOverflow);
        return Variant::currency(-a.currencyValue());
    case VarType::Single:
        return Variant::single(-a.realValue());
    case VarType::Date:
        return Variant::date(-a.realValue());
    default:
        return Variant::doubleValue(-toDouble(a));
    }
}

// Not Empty is Integer -1, and Not on a Byte stays within 8 bits, so Not 0 is 255. Integer keeps
// 16 bits, and every other subtype goes through toLong.
Variant logicalNot(const Variant& a)
{
    switch (a.type()) {
    case VarType::Null:
        return a;
    case VarType::Boolean:
        return Variant::boolean(!a.boolValue());
    case VarType::Empty:
        return Variant::integer(-1);
    case VarType::Byte:
        return Variant::byteValue(~a.intValue() & 0xFF);
    case VarType::Integer:
        return Variant::integer(static_cast<std::int16_t>(~a.intValue()));
    default:
        return Variant::longValue(~toLong(a));
    }
}

} // namespace script
