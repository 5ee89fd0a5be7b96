// Date and time functions.
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/DateTime.h"
#include "script/ScriptError.h"

#include <QDate>
#include <cmath>

namespace script::builtins {

namespace {

using V = Variant;
namespace dt = script::datetime;

double nowSerial(Interpreter& in)
{
    // The host's clock is used when a host is set, so the current time can be controlled through
    // it. Otherwise the system clock is used.
    const QDateTime now = in.host ? in.host->Now() : QDateTime::currentDateTime();
    double d = 0;
    dt::serialFromParts(now.date().year(), now.date().month(), now.date().day(), d);
    const QTime t = now.time();
    // Only whole seconds go into the serial, so Now, Date and Time drop milliseconds. The result
    // of serialFromParts is not checked.
    return dt::combine(d, dt::timeFraction(t.hour(), t.minute(), t.second()));
}

V fnNow(Interpreter& in, V*, int)
{
    return V::date(nowSerial(in));
}
V fnDate(Interpreter& in, V*, int)
{
    return V::date(dt::datePart(nowSerial(in)));
}
V fnTime(Interpreter& in, V*, int)
{
    return V::date(dt::timePart(nowSerial(in)));
}
V fnTimer(Interpreter& in, V*, int)
{
    const QDateTime now = in.host ? in.host->Now() : QDateTime::currentDateTime();
    // Seconds since midnight with the millisecond fraction kept, unlike Now.
    return V::single(now.time().msecsSinceStartOfDay() / 1000.0);
}

// A date argument; Null gives an empty optional (the function returns Null).
bool dateArg(const V& v, double& serial)
{
    // A false return tells the caller to return Null. Any other value goes through toDate, which
    // may raise.
    if (v.isNull())
        return false;
    serial = toDate(v);
    return true;
}

// One body serves Year through Second; the pointer to a Parts member chooses the field, for
// example part<&dt::Parts::month> for Month.
template <int dt::Parts::*Field> V part(Interpreter&, V* a, int)
{
    double d = 0;
    if (!dateArg(a[0], d))
        return V::null();
    return V::integer(dt::partsOf(d).*Field);
}

int firstDay(const V* a, int argc, int index)
{
    if (missing(a, argc, index))
        return 1;
    const std::int32_t f = whole(a[index]);
    if (f < 0 || f > 7)
        raise(ErrInvalidCall);
    // 0 (use the system setting) is treated as Sunday, the same as a left-out argument.
    return f == 0 ? 1 : f;
}

V fnWeekday(Interpreter&, V* a, int argc)
{
    double d = 0;
    // Read before the Null check, so a bad first-day argument raises even when the date is Null.
    const int first = firstDay(a, argc, 1);
    if (!dateArg(a[0], d))
        return V::null();
    const int w = dt::partsOf(d).weekday;
    // Renumbers a Sunday-based weekday from the chosen first day. For example, a Wednesday (4)
    // with Monday first (2) gives (4 - 2 + 7) % 7 + 1 = 3.
    return V::integer((w - first + 7) % 7 + 1);
}

int twoDigit(int y)
{
    // Years 0 to 29 map to 2000 to 2029, and 30 to 99 map to 1930 to 1999. Other years, including
    // negative ones, pass through unchanged. For example, 5 gives 2005 and 75 gives 1975.
    return y >= 0 && y < 30 ? 2000 + y : (y >= 30 && y < 100 ? 1900 + y : y);
}

V fnDateSerial(Interpreter&, V* a, int)
{
    for (int k = 0; k < 3; ++k)
        if (a[k].isNull())
            raise(ErrInvalidNull);
    double d = 0;
    // Parts that serialFromParts rejects raise Invalid procedure call.
    if (!dt::serialFromParts(twoDigit(whole(a[0])), whole(a[1]), whole(a[2]), d))
        raise(ErrInvalidCall);
    return V::date(d);
}

V fnTimeSerial(Interpreter&, V* a, int)
{
    for (int k = 0; k < 3; ++k)
        if (a[k].isNull())
            raise(ErrInvalidNull);
    // Each part may be negative or out of its usual range, because they are all summed as seconds
    // before the conversion to days.
    const double secs = whole(a[0]) * 3600.0 + whole(a[1]) * 60.0 + whole(a[2]);
    const double days = secs / 86400.0;
    if (std::fabs(days) > 2958465.0)
        raise(ErrOverflow);
    // negative times count back from midnight of day 0
    const double whole = std::floor(days);
    // Splits the day count into a whole day and a non-negative fraction. For example,
    // TimeSerial(-1, 0, 0) gives days = -1/24, whole day -1 and fraction 23/24.
    return V::date(dt::combine(whole, days - whole));
}

V fnDateValue(Interpreter&, V* a, int)
{
    double d = 0;
    if (!dateArg(a[0], d))
        return V::null();
    return V::date(dt::datePart(d));
}

V fnTimeValue(Interpreter&, V* a, int)
{
    double d = 0;
    if (!dateArg(a[0], d))
        return V::null();
    return V::date(dt::timePart(d));
}

V fnMonthName(Interpreter&, V* a, int argc)
{
    const std::int32_t m = whole(a[0]);
    if (m < 1 || m > 12)
        raise(ErrInvalidCall);
    // The second argument abbreviates the name only when it is present and true.
    return V(dt::monthName(m, !missing(a, argc, 1) && toBoolean(a[1])));
}

V fnWeekdayName(Interpreter&, V* a, int argc)
{
    const std::int32_t w = whole(a[0]);
    const int first = firstDay(a, argc, 2);
    if (w < 1 || w > 7)
        raise(ErrInvalidCall);
    // Counts w from the chosen first day. For example, w = 1 with Monday first (2) gives (0 + 1) %
    // 7 + 1 = 2, the number of Monday. firstDay is read before w is range-checked.
    return V(dt::weekdayName((w - 1 + first - 1) % 7 + 1, !missing(a, argc, 1) && toBoolean(a[1])));
}

enum class Interval
{
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Weekday,
    Week,
    Hour,
    Minute,
    Second
};

Interval interval(const V& v)
{
    // Matching ignores case; any other text raises Invalid procedure call. Note that "y" is day of
    // year, "n" is minute and "m" is month.
    const QString s = text(v).toLower();
    if (s == QLatin1String("yyyy"))
        return Interval::Year;
    if (s == QLatin1String("q"))
        return Interval::Quarter;
    if (s == QLatin1String("m"))
        return Interval::Month;
    if (s == QLatin1String("y"))
        return Interval::DayOfYear;
    if (s == QLatin1String("d"))
        return Interval::Day;
    if (s == QLatin1String("w"))
        return Interval::Weekday;
    if (s == QLatin1String("ww"))
        return Interval::Week;
    if (s == QLatin1String("h"))
        return Interval::Hour;
    if (s == QLatin1String("n"))
        return Interval::Minute;
    if (s == QLatin1String("s"))
        return Interval::Second;
    raise(ErrInvalidCall);
}

double addMonths(double serial, std::int64_t months)
{
    const dt::Parts p = dt::partsOf(serial);
    // Counts months from year 0, adds the offset, then splits the total back into year and month.
    const std::int64_t total = p.year * 12LL + (p.month - 1) + months;
    const std::int64_t year = total / 12;
    const int month = static_cast<int>(total % 12) + 1;
    if (year < dt::MinYear || year > dt::MaxYear)
        raise(ErrInvalidCall);
    // The day is clamped to the length of the target month; for example, 31 January plus one month
    // gives the last day of February.
    const int day = std::min(p.day, QDate(static_cast<int>(year), month, 1).daysInMonth());
    double d = 0;
    if (!dt::serialFromParts(static_cast<int>(year), month, day, d))
        raise(ErrInvalidCall);
    // The time of day of the input is kept.
    return dt::combine(d, dt::timePart(serial));
}

V fnDateAdd(Interpreter&, V* a, int)
{
    const Interval iv = interval(a[0]);
    if (a[1].isNull() || a[2].isNull())
        return V::null();
    // The count is truncated toward zero (1.9 becomes 1). The limit below keeps the
    // multiplications by 12 and 3 within int64.
    const double n = std::trunc(toDouble(a[1]));
    const double d = toDate(a[2]);
    if (std::fabs(n) > 1e10)
        raise(ErrInvalidCall);
    double r = 0;
    switch (iv) {
    case Interval::Year:
        r = addMonths(d, static_cast<std::int64_t>(n) * 12);
        break;
    case Interval::Quarter:
        r = addMonths(d, static_cast<std::int64_t>(n) * 3);
        break;
    case Interval::Month:
        r = addMonths(d, static_cast<std::int64_t>(n));
        break;
    case Interval::Week:
        r = d + n * 7;
        break;
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        // The weekday interval adds plain days, the same as the day interval.
        r = d + n;
        break;
    case Interval::Hour:
    case Interval::Minute:
    case Interval::Second: {
        const double unit = iv == Interval::Hour     ? 1 / 24.0
                            : iv == Interval::Minute ? 1 / 1440.0
                                                     : 1 / 86400.0;
        // work on a linear time line, then back to the serial form
        const double t = dt::datePart(d) + dt::timePart(d) + n * unit;
        // The 1e-9 tolerance moves a value that falls just short of a day boundary through
        // rounding onto the next day. max clamps the small negative fraction this can leave.
        const double day = std::floor(t + 1e-9);
        r = dt::combine(day, std::max(0.0, t - day));
        break;
    }
    }
    // Written as a negated range test, so a NaN result also raises.
    if (!(r >= -657434.0 && r < 2958466.0))
        raise(ErrInvalidCall);
    return V::date(r);
}

std::int64_t weekStart(double day, int first)
{
    const std::int64_t d = static_cast<std::int64_t>(std::floor(day));
    // serial 1 (31 Dec 1899) was a Sunday
    const std::int64_t weekday = ((d - 1) % 7 + 7) % 7 + 1;
    // Steps back to the nearest first day on or before d. For example, d = 3 (Monday) with Monday
    // first gives 3 - 0 = 3; with Sunday first it gives 2.
    return d - ((weekday - first + 7) % 7);
}

V fnDateDiff(Interpreter&, V* a, int argc)
{
    const Interval iv = interval(a[0]);
    // Read before the Null check, so a bad first-day argument raises even when a date is Null.
    const int first = firstDay(a, argc, 3);
    if (a[1].isNull() || a[2].isNull())
        return V::null();
    const double d1 = toDate(a[1]), d2 = toDate(a[2]);
    const dt::Parts p1 = dt::partsOf(d1), p2 = dt::partsOf(d2);
    double r = 0;
    const double day1 = dt::datePart(d1), day2 = dt::datePart(d2);
    // a time line without the serial form's jump before 30 December 1899
    auto linear = [](double d) { return dt::datePart(d) + dt::timePart(d); };
    switch (iv) {
    case Interval::Year:
        // The year, quarter and month intervals count calendar boundaries crossed, not time
        // elapsed: 31 December to 1 January gives 1 year.
        r = p2.year - p1.year;
        break;
    case Interval::Quarter:
        r = (p2.year - p1.year) * 4 + (p2.month - 1) / 3 - (p1.month - 1) / 3;
        break;
    case Interval::Month:
        r = (p2.year - p1.year) * 12 + p2.month - p1.month;
        break;
    case Interval::DayOfYear:
    case Interval::Day:
        r = day2 - day1;
        break;
    case Interval::Weekday:
        // Whole seven-day spans of elapsed days, truncated toward zero. The week interval instead
        // counts first-day boundaries crossed, through weekStart.
        r = std::trunc((day2 - day1) / 7);
        break;
    case Interval::Week:
        r = static_cast<double>((weekStart(day2, first) - weekStart(day1, first)) / 7);
        break;
    case Interval::Hour:
        // Hours and minutes count boundaries with floor and a small tolerance against rounding,
        // while seconds are rounded to the nearest.
        r = std::floor(linear(d2) * 24 + 1e-9) - std::floor(linear(d1) * 24 + 1e-9);
        break;
    case Interval::Minute:
        r = std::floor(linear(d2) * 1440 + 1e-7) - std::floor(linear(d1) * 1440 + 1e-7);
        break;
    case Interval::Second:
        r = std::llround(linear(d2) * 86400) - std::llround(linear(d1) * 86400);
        break;
    }
    // Returned as a Long when the result fits, otherwise as a Double.
    if (std::fabs(r) <= 2147483647.0)
        return V::longValue(static_cast<std::int32_t>(r));
    return V::doubleValue(r);
}

V fnDatePart(Interpreter&, V* a, int argc)
{
    const Interval iv = interval(a[0]);
    // Read before the Null check, as in DateDiff.
    const int first = firstDay(a, argc, 2);
    if (a[1].isNull())
        return V::null();
    const double d = toDate(a[1]);
    const dt::Parts p = dt::partsOf(d);
    const QDate date(p.year, p.month, p.day);
    switch (iv) {
    case Interval::Year:
        return V::integer(p.year);
    case Interval::Quarter:
        return V::integer((p.month - 1) / 3 + 1);
    case Interval::Month:
        return V::integer(p.month);
    case Interval::DayOfYear:
        return V::integer(date.dayOfYear());
    case Interval::Day:
        return V::integer(p.day);
    case Interval::Weekday:
        return V::integer((p.weekday - first + 7) % 7 + 1);
    case Interval::Week: {
        double jan1 = 0;
        dt::serialFromParts(p.year, 1, 1, jan1);
        // Weeks are counted from the week that holds 1 January, starting at 1, so 1 January itself
        // is week 1. The result of serialFromParts for 1 January is not checked.
        return V::integer(static_cast<std::int32_t>(
            (weekStart(dt::datePart(d), first) - weekStart(jan1, first)) / 7 + 1));
    }
    case Interval::Hour:
        return V::integer(p.hour);
    case Interval::Minute:
        return V::integer(p.minute);
    case Interval::Second:
        return V::integer(p.second);
    }
    // Reached only if iv holds none of the enumerators; it returns Empty.
    return V();
}

// A DateDiff call may have up to 5 arguments and a DatePart call up to 4; the first-day argument
// sits at index 3 and index 2 respectively.
const Builtin kFunctions[] = {
    {"Now", fnNow, 0, 0},
    {"Date", fnDate, 0, 0},
    {"Time", fnTime, 0, 0},
    {"Timer", fnTimer, 0, 0},
    {"Year", part<&dt::Parts::year>, 1, 1},
    {"Month", part<&dt::Parts::month>, 1, 1},
    {"Day", part<&dt::Parts::day>, 1, 1},
    {"Hour", part<&dt::Parts::hour>, 1, 1},
    {"Minute", part<&dt::Parts::minute>, 1, 1},
    {"Second", part<&dt::Parts::second>, 1, 1},
    {"Weekday", fnWeekday, 1, 2},
    {"DateSerial", fnDateSerial, 3, 3},
    {"TimeSerial", fnTimeSerial, 3, 3},
    {"DateValue", fnDateValue, 1, 1},
    {"TimeValue", fnTimeValue, 1, 1},
    {"MonthName", fnMonthName, 1, 2},
    {"WeekdayName", fnWeekdayName, 1, 3},
    {"DateAdd", fnDateAdd, 3, 3},
    {"DateDiff", fnDateDiff, 3, 5},
    {"DatePart", fnDatePart, 2, 4},
};

} // namespace

std::span<const Builtin> dateFunctions()
{
    return kFunctions;
}

} // namespace script::builtins
