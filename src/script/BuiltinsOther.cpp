// Formatting, message boxes, Eval, object creation and engine information.
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/DateTime.h"
#include "script/ScriptError.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace script::builtins {

namespace {

using V = Variant;

// A number with a fixed count of decimals, grouped by thousands, in the
// regional form ("1,234.50").
QString formatNumber(double d, int decimals, bool leadingDigit, bool parens, bool group,
                     const QString& prefix, const QString& suffix)
{
    // A negative count, the -1 that formatted passes when the argument is omitted, means two
    // decimals.
    if (decimals < 0)
        decimals = 2;
    if (decimals > 255)
        raise(ErrInvalidCall);
    // The scale is capped at 10^15, while QString::number below still pads to the full count.
    // std::round rounds the magnitude half away from zero.
    const double scale = std::pow(10.0, std::min(decimals, 15));
    double rounded = std::round(std::fabs(d) * scale) / scale;
    // A value that rounds to zero drops its sign, so -0.001 with two decimals prints 0.00 rather
    // than -0.00.
    const bool negative = d < 0 && rounded != 0;
    QString digits = QString::number(rounded, 'f', decimals);
    QString whole = digits.section(QLatin1Char('.'), 0, 0);
    const QString frac = digits.section(QLatin1Char('.'), 1);
    if (group) {
        // Commas go in from the right every three digits: "1234567" takes one at 4 and one at 1,
        // giving "1,234,567".
        for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
            whole.insert(k, QLatin1Char(','));
    }
    // With the leading digit turned off, "0.50" becomes ".50"; a whole part other than zero is
    // kept.
    if (!leadingDigit && whole == QLatin1String("0") && decimals > 0)
        whole.clear();
    QString out = prefix + whole + (decimals > 0 ? QLatin1Char('.') + frac : QString()) + suffix;
    // The parentheses or minus sign wrap the prefix too, giving "($1,234.50)" or "-$1,234.50".
    if (negative)
        out = parens ? QString(QLatin1Char('(') + out + QLatin1Char(')'))
                     : QString(QLatin1Char('-') + out);
    return out;
}

bool tristate(const V* a, int argc, int index, bool fallback)
{
    // An omitted argument or the value -2 picks the caller's default; any other value is true when
    // nonzero.
    if (missing(a, argc, index))
        return fallback;
    const std::int32_t v = whole(a[index]);
    return v == -2 ? fallback : v != 0;
}

V formatted(const V* a, int argc, double factor, const QString& prefix, const QString& suffix,
            bool parensDefault)
{
    if (a[0].isNull())
        raise(ErrInvalidNull);
    // FormatPercent passes factor 100, so 0.125 is formatted as 12.5 before the "%" is appended.
    const double d = toDouble(a[0]) * factor;
    const int decimals = missing(a, argc, 1) ? -1 : whole(a[1]);
    // Only -1, the value used for an omitted argument, is accepted below zero.
    if (decimals < -1)
        raise(ErrInvalidCall);
    // Arguments 2, 3 and 4 select, in order, the leading digit, parentheses for negatives and
    // digit grouping.
    return V(formatNumber(d, decimals, tristate(a, argc, 2, true),
                          tristate(a, argc, 3, parensDefault), tristate(a, argc, 4, true), prefix,
                          suffix));
}

V fnFormatNumber(Interpreter&, V* a, int argc)
{
    return formatted(a, argc, 1, QString(), QString(), false);
}
V fnFormatCurrency(Interpreter&, V* a, int argc)
{
    // Currency differs from FormatNumber only by the "$" prefix and by showing negatives in
    // parentheses unless told otherwise.
    return formatted(a, argc, 1, QStringLiteral("$"), QString(), true);
}
V fnFormatPercent(Interpreter&, V* a, int argc)
{
    return formatted(a, argc, 100, QString(), QStringLiteral("%"), false);
}

V fnFormatDateTime(Interpreter&, V* a, int argc)
{
    if (a[0].isNull())
        raise(ErrInvalidNull);
    const double d = toDate(a[0]);
    const std::int32_t format = missing(a, argc, 1) ? 0 : whole(a[1]);
    const datetime::Parts p = datetime::partsOf(d);
    // Format 0 is the general form from dateText; any format outside 0 to 4 raises ErrInvalidCall.
    switch (format) {
    case 0:
        return V(datetime::dateText(d));
    case 1:
        // The long form is built from the weekday and month names, a day padded to two digits and
        // a year padded to four.
        return V(
            QStringLiteral("%1, %2 %3, %4")
                .arg(datetime::weekdayName(p.weekday, false), datetime::monthName(p.month, false))
                .arg(p.day, 2, 10, QLatin1Char('0'))
                .arg(p.year, 4, 10, QLatin1Char('0')));
    case 2:
        return V(datetime::dateText(datetime::datePart(d)));
    case 3: {
        const double t = datetime::timePart(d);
        // A time part of exactly zero is given the literal text "12:00:00 am" instead of whatever
        // dateText makes of a zero serial.
        return V(t == 0 ? QStringLiteral("12:00:00 am") : datetime::dateText(t));
    }
    case 4:
        // Format 4 is hour and minute only, each padded to two digits.
        return V(QStringLiteral("%1:%2")
                     .arg(p.hour, 2, 10, QLatin1Char('0'))
                     .arg(p.minute, 2, 10, QLatin1Char('0')));
    default:
        raise(ErrInvalidCall);
    }
}

// Runs a host dialog; its time does not count against the time limit.
template <typename F> auto withPausedClock(Interpreter& in, F f)
{
    // The dialog's duration is measured and passed to pauseClock after it returns, so it is taken
    // off the script's running time.
    QElapsedTimer t;
    t.start();
    auto r = f();
    in.pauseClock(t.elapsed());
    return r;
}

QString textOrEmpty(const V& v)
{
    // Null is shown as the word "Null" instead of raising as toText would.
    return v.isNull() ? QStringLiteral("Null") : toText(v);
}

V fnMsgBox(Interpreter& in, V* a, int argc)
{
    const QString prompt = textOrEmpty(a[0]);
    const std::int32_t buttons = missing(a, argc, 1) ? 0 : whole(a[1]);
    const QString title = missing(a, argc, 2) ? QString() : textOrEmpty(a[2]);
    // With no host no dialog is shown and MsgBox returns 1.
    if (!in.host)
        return V::integer(1);
    const int answer =
        withPausedClock(in, [&] { return in.host->MessageBox(prompt, buttons, title); });
    return V::integer(answer);
}

V fnInputBox(Interpreter& in, V* a, int argc)
{
    const QString prompt = textOrEmpty(a[0]);
    const QString title = missing(a, argc, 1) ? QString() : textOrEmpty(a[1]);
    const QString initial = missing(a, argc, 2) ? QString() : textOrEmpty(a[2]);
    // With no host InputBox returns Empty.
    if (!in.host)
        return V();
    const std::optional<QString> answer =
        withPausedClock(in, [&] { return in.host->InputText(prompt, title, initial); });
    // A dialog that returns no answer gives Empty, which a script can tell apart from an empty
    // string answer.
    return answer ? V(*answer) : V();
}

V fnEval(Interpreter& in, V* a, int)
{
    return in.evaluate(toText(a[0]));
}

// Scripts reach no files, processes or network: no object can be created.
V fnCreateObject(Interpreter&, V* a, int)
{
    raise(ErrCannotCreateObject, toText(a[0]));
}

V fnGetObject(Interpreter&, V* a, int argc)
{
    if (argc == 0)
        raise(ErrCannotCreateObject);
    // The second argument, when given, is named in the error; otherwise the first is.
    raise(ErrCannotCreateObject, argc > 1 ? toText(a[1]) : toText(a[0]));
}

V fnGetRef(Interpreter&, V*, int)
{
    raise(ErrInvalidCall);
}

V fnLoadPicture(Interpreter&, V*, int)
{
    raise(ErrInvalidCall);
}

V fnRGB(Interpreter&, V* a, int)
{
    // Each part is clamped to 0 to 255 and red fills the low byte: RGB(255, 128, 0) is 255 + 128 *
    // 256 = 33023.
    auto c = [](const V& v) { return std::clamp(whole(v), 0, 255); };
    return V::longValue(c(a[0]) + c(a[1]) * 256 + c(a[2]) * 65536);
}

V fnScriptEngine(Interpreter&, V*, int)
{
    return V(QStringLiteral("VBScript"));
}
V fnMajor(Interpreter&, V*, int)
{
    return V::longValue(5);
}
V fnMinor(Interpreter&, V*, int)
{
    return V::longValue(8);
}
V fnBuild(Interpreter&, V*, int)
{
    return V::longValue(16384);
}
V fnGetLocale(Interpreter&, V*, int)
{
    return V::longValue(1033);
}
V fnSetLocale(Interpreter&, V*, int)
{
    // The argument is ignored and the same locale is reported back.
    return V::longValue(1033); // the regional settings are fixed
}

// MsgBox accepts up to five arguments and InputBox up to seven, though the handlers read only the
// first three.
const Builtin kFunctions[] = {
    {"FormatNumber", fnFormatNumber, 1, 5},
    {"FormatCurrency", fnFormatCurrency, 1, 5},
    {"FormatPercent", fnFormatPercent, 1, 5},
    {"FormatDateTime", fnFormatDateTime, 1, 2},
    {"MsgBox", fnMsgBox, 1, 5},
    {"InputBox", fnInputBox, 1, 7},
    {"Eval", fnEval, 1, 1},
    {"CreateObject", fnCreateObject, 1, 2},
    {"GetObject", fnGetObject, 0, 2},
    {"GetRef", fnGetRef, 1, 1},
    {"LoadPicture", fnLoadPicture, 1, 1},
    {"RGB", fnRGB, 3, 3},
    {"ScriptEngine", fnScriptEngine, 0, 0},
    {"ScriptEngineMajorVersion", fnMajor, 0, 0},
    {"ScriptEngineMinorVersion", fnMinor, 0, 0},
    {"ScriptEngineBuildVersion", fnBuild, 0, 0},
    {"GetLocale", fnGetLocale, 0, 0},
    {"SetLocale", fnSetLocale, 0, 1},
};

} // namespace

std::span<const Builtin> otherFunctions()
{
    return kFunctions;
}

} // namespace script::builtins
