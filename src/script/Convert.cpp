#include "script/Convert.h"

#include "script/DateTime.h"
#include "script/ScriptError.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace script {

bool Variant::isNumeric() const noexcept
{
    switch (type_) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte:
    case VarType::Boolean:
    case VarType::Date:
        return true;
    default:
        return false;
    }
}

// A function-local static, so the returned reference stays valid for the whole run; noArray and
// noObject do the same for null pointers.
const QString& Variant::emptyString()
{
    static const QString empty;
    return empty;
}

const std::shared_ptr<ArrayData>& Variant::noArray()
{
    static const std::shared_ptr<ArrayData> none;
    return none;
}

const std::shared_ptr<ScriptObject>& Variant::noObject()
{
    static const std::shared_ptr<ScriptObject> none;
    return none;
}

// Arrays are deep-copied on assignment and the copy is made resizable; any other value, and an
// array with no data, is copied as it stands.
Variant Variant::copyForAssignment() const
{
    if (type_ == VarType::Array && arr_) {
        auto copy = std::make_shared<ArrayData>(*arr_);
        copy->fixed = false;
        return array(std::move(copy));
    }
    return *this;
}

// Indices are zero-based and checked per dimension, with the last dimension varying fastest: sizes
// {3, 4} and indices {2, 1} give 2 * 4 + 1 = 9.
std::size_t ArrayData::flatIndex(const std::int32_t* indices, std::size_t count) const
{
    if (count != sizes.size())
        raise(ErrSubscript);
    std::size_t flat = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (indices[k] < 0 || indices[k] >= sizes[k])
            raise(ErrSubscript);
        flat = flat * static_cast<std::size_t>(sizes[k]) + static_cast<std::size_t>(indices[k]);
    }
    return flat;
}

void checkLength(qsizetype length)
{
    if (length > MaxStringLength)
        raise(ErrOutOfMemory);
}

// Accepts surrounding whitespace, &H or &O literals, a sign, an optional "$", digits with
// thousands commas, a point and an e, E, d or D exponent; anything else left over rejects the
// whole text.
bool parseNumber(QStringView t, double& out)
{
    qsizetype i = 0, n = t.size();
    while (i < n && t[i].isSpace())
        ++i;
    while (n > i && t[n - 1].isSpace())
        --n;
    if (i >= n)
        return false;
    bool negative = false;
    if (t[i] == QLatin1Char('&') && i + 1 < n) {
        // &H1F, &O17
        const QChar kind = t[i + 1].toUpper();
        // Any letter other than H or O after "&" rejects the text.
        int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return false;
        qsizetype k = i + 2;
        if (k >= n)
            return false;
        std::uint64_t v = 0;
        for (; k < n; ++k) {
            const int digit = t[k].isDigit() ? t[k].digitValue()
                              : (base == 16 && t[k].toLower() >= QLatin1Char('a') &&
                                 t[k].toLower() <= QLatin1Char('f'))
                                  ? t[k].toLower().unicode() - 'a' + 10
                                  : -1;
            if (digit < 0 || digit >= base)
                return false;
            v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
            // Values above 32 bits are rejected instead of wrapping.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        // four hex digits or fewer read as a 16-bit value, more as 32-bit
        if (v <= 0xFFFF && n - i - 2 <= 4 && base == 16)
            out = static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
        else
            out = static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
        return true;
    }
    // Spaces may follow the sign, so "- 5" reads as -5.
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        negative = t[i] == QLatin1Char('-');
        ++i;
        while (i < n && t[i].isSpace())
            ++i;
    }
    if (i < n && t[i] == QLatin1Char('$'))
        ++i;
    QByteArray buf;
    buf.reserve(n - i + 2);
    if (negative)
        buf.append('-');
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            buf.append(static_cast<char>(c.unicode()));
            digits = true;
        } else if (c == QLatin1Char(',') && digits && !point) {
            continue; // thousands separator
        } else if (c == QLatin1Char('.') && !point) {
            buf.append('.');
            point = true;
        } else {
            break;
        }
    }
    // Without a digit, as in "." or "$", the text is not a number.
    if (!digits)
        return false;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E') ||
                  t[i] == QLatin1Char('d') || t[i] == QLatin1Char('D'))) {
        qsizetype k = i + 1;
        QByteArray exp("e");
        if (k < n && (t[k] == QLatin1Char('+') || t[k] == QLatin1Char('-'))) {
            exp.append(static_cast<char>(t[k].unicode()));
            ++k;
        }
        bool expDigits = false;
        // The exponent text kept for strtod is limited to eight characters.
        while (k < n && t[k].isDigit() && t[k].unicode() < 128) {
            if (exp.size() < 8)
                exp.append(static_cast<char>(t[k].unicode()));
            expDigits = true;
            ++k;
        }
        if (!expDigits)
            return false;
        buf.append(exp);
        i = k;
    }
    if (i != n)
        return false;
    char* end = nullptr;
    const double d = std::strtod(buf.constData(), &end);
    // Overflowing input such as "1e400" is rejected rather than read as infinity.
    if (!std::isfinite(d))
        return false;
    out = d;
    return true;
}

double roundEven(double d)
{
    // With that mode 2.5 becomes 2 and 3.5 becomes 4.
    return std::nearbyint(d); // the default rounding mode rounds half to even
}

std::int32_t longFromDouble(double d)
{
    const double r = roundEven(d);
    // The negated test also catches NaN. 2147483647.5 rounds to 2147483648 and raises ErrOverflow.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(ErrOverflow);
    return static_cast<std::int32_t>(r);
}

double toDouble(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        raise(ErrInvalidNull);
    case VarType::Boolean:
        return v.boolValue() ? -1 : 0;
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
        return v.intValue();
    case VarType::Single:
    case VarType::Double:
    case VarType::Date:
        return v.realValue();
    case VarType::Currency:
        // Currency is stored scaled by 10000, so a stored 12345 reads as 1.2345.
        return static_cast<double>(v.currencyValue()) / 10000.0;
    case VarType::String: {
        double d = 0;
        // Numeric text wins; "true" and "false" in any case give -1 and 0; other text raises
        // ErrTypeMismatch.
        if (parseNumber(v.stringValue(), d))
            return d;
        if (v.stringValue().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return -1;
        if (v.stringValue().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        raise(ErrTypeMismatch);
    }
    case VarType::Object:
        // A set object raises ErrNoSuchMember and Nothing raises ErrObjectNotSet.
        raise(v.objectValue() ? ErrNoSuchMember : ErrObjectNotSet);
    case VarType::Ref:
        return toDouble(v.deref());
    default:
        raise(ErrTypeMismatch);
    }
}

std::int32_t toLong(const Variant& v)
{
    switch (v.type()) {
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
        return v.intValue();
    case VarType::Boolean:
        return v.boolValue() ? -1 : 0;
    case VarType::Empty:
        return 0;
    default:
        return longFromDouble(toDouble(v));
    }
}

std::int32_t toInteger(const Variant& v)
{
    const std::int32_t l = toLong(v);
    // Out-of-range values raise instead of wrapping; toByte below does the same for 0 to 255.
    if (l < -32768 || l > 32767)
        raise(ErrOverflow);
    return l;
}

std::int32_t toByte(const Variant& v)
{
    const std::int32_t l = toLong(v);
    if (l < 0 || l > 255)
        raise(ErrOverflow);
    return l;
}

std::int64_t toCurrency(const Variant& v)
{
    if (v.type() == VarType::Currency)
        return v.currencyValue();
    // Rounds half to even at four decimals; the magnitude bound keeps the result inside an int64.
    const double scaled = roundEven(toDouble(v) * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18))
        raise(ErrOverflow);
    return static_cast<std::int64_t>(scaled);
}

bool toBoolean(const Variant& v)
{
    switch (v.type()) {
    case VarType::Boolean:
        return v.boolValue();
    case VarType::Empty:
        return false;
    case VarType::Null:
        raise(ErrInvalidNull);
    case VarType::String: {
        const QString& s = v.stringValue();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (parseNumber(s, d))
            return d != 0;
        raise(ErrTypeMismatch);
    }
    case VarType::Ref:
        return toBoolean(v.deref());
    default:
        // Other subtypes count as True when their numeric value is nonzero.
        return toDouble(v) != 0;
    }
}

// Null and Empty count as False here instead of raising as toBoolean does for Null.
bool isTrue(const Variant& v)
{
    switch (v.type()) {
    case VarType::Boolean:
        return v.boolValue();
    case VarType::Null:
    case VarType::Empty:
        return false;
    default:
        return toBoolean(v);
    }
}

double toDate(const Variant& v)
{
    switch (v.type()) {
    case VarType::Date:
        return v.realValue();
    case VarType::String: {
        double serial = 0;
        // Date text is tried first; plain numeric text must then lie inside the accepted serial
        // range, or ErrTypeMismatch is raised.
        if (datetime::parseDate(v.stringValue(), serial))
            return serial;
        double d = 0;
        if (parseNumber(v.stringValue(), d) && d >= -657434.0 && d < 2958466.0)
            return d;
        raise(ErrTypeMismatch);
    }
    case VarType::Null:
        raise(ErrInvalidNull);
    case VarType::Ref:
        return toDate(v.deref());
    default: {
        const double d = toDouble(v);
        // Out-of-range numbers raise ErrOverflow, unlike out-of-range numeric text above, which
        // raises ErrTypeMismatch.
        if (!(d >= -657434.0 && d < 2958466.0))
            raise(ErrOverflow);
        return d;
    }
    }
}

bool isNumericValue(const Variant& v)
{
    const Variant& d = v.deref();
    switch (d.type()) {
    case VarType::Empty:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Boolean:
        return true;
    case VarType::String: {
        double x = 0;
        return parseNumber(d.stringValue(), x);
    }
    default:
        return false;
    }
}

bool isDateValue(const Variant& v)
{
    const Variant& d = v.deref();
    if (d.type() == VarType::Date)
        return true;
    if (d.type() == VarType::String) {
        double serial = 0;
        return datetime::parseDate(d.stringValue(), serial);
    }
    return false;
}

QString doubleText(double d)
{
    if (d == 0)
        return QStringLiteral("0");
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole numbers below 10^15 print as plain integers, so 1e14 gives "100000000000000"; others
    // use 15 significant digits, giving "0.1" or "1E+20".
    if (std::fabs(d) < 1e15 && d == std::trunc(d))
        return QString::number(static_cast<qint64>(d));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return QString::fromLatin1(buf);
}

QString singleText(double d)
{
    if (d == 0)
        return QStringLiteral("0");
    // Singles follow the same pattern with a 10^7 bound and seven significant digits.
    if (std::fabs(d) < 1e7 && d == std::trunc(d))
        return QString::number(static_cast<qint64>(d));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7G", d);
    return QString::fromLatin1(buf);
}

QString currencyText(std::int64_t scaled)
{
    const bool negative = scaled < 0;
    // Negating through unsigned arithmetic also handles the most negative int64.
    const std::uint64_t a =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    QString out = QString::number(a / 10000);
    std::uint64_t frac = a % 10000;
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        // Trailing zeros are dropped: 12345000 gives "1234" and frac 5000, printed as "1234.5".
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        out += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + out : out;
}

QString toText(const Variant& v)
{
    switch (v.type()) {
    case VarType::String:
        return v.stringValue();
    case VarType::Empty:
        return QString();
    case VarType::Null:
        raise(ErrInvalidNull);
    case VarType::Boolean:
        return v.boolValue() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte:
        return QString::number(v.intValue());
    case VarType::Single:
        return singleText(v.realValue());
    case VarType::Double:
        return doubleText(v.realValue());
    case VarType::Currency:
        return currencyText(v.currencyValue());
    case VarType::Date:
        return datetime::dateText(v.realValue());
    case VarType::Ref:
        return toText(v.deref());
    case VarType::Object:
        raise(v.objectValue() ? ErrNoSuchMember : ErrObjectNotSet);
    default:
        raise(ErrTypeMismatch);
    }
}

QString typeName(const Variant& v)
{
    // Refs are followed; arrays report "Variant()" and an object reports its own type name, or
    // "Nothing" when unset.
    switch (v.deref().type()) {
    case VarType::Empty:
        return QStringLiteral("Empty");
    case VarType::Null:
        return QStringLiteral("Null");
    case VarType::Integer:
        return QStringLiteral("Integer");
    case VarType::Long:
        return QStringLiteral("Long");
    case VarType::Single:
        return QStringLiteral("Single");
    case VarType::Double:
        return QStringLiteral("Double");
    case VarType::Currency:
        return QStringLiteral("Currency");
    case VarType::Date:
        return QStringLiteral("Date");
    case VarType::String:
        return QStringLiteral("String");
    case VarType::Boolean:
        return QStringLiteral("Boolean");
    case VarType::Byte:
        return QStringLiteral("Byte");
    case VarType::Array:
        return QStringLiteral("Variant()");
    case VarType::Object:
        return v.deref().objectValue() ? v.deref().objectValue()->typeName()
                                       : QStringLiteral("Nothing");
    default:
        return QStringLiteral("Unknown");
    }
}

} // namespace script
