/*
 * Converts between calendar dates and day serials counted from 30 December 1899, writes a serial
 * in the fixed regional text form, and reads date and time text. serialFromParts first folds
 * out-of-range months into years, then adds the day count to a Julian day through QDate, and
 * partsOf reverses this by rounding the fraction to whole seconds. parseDate tokenizes the text
 * and takes off a trailing time group. It reads the remaining numbers and any month word month
 * first and applies the two-digit-year window. It then builds the result with serialFromParts and
 * combine. Before the epoch the time fraction moves away from zero, so combine, timePart and
 * partsOf work with the fraction's magnitude.
 */
#include "script/DateTime.h"

#include <QDate>
#include <cmath>

namespace script::datetime {

namespace {

// Julian day of serial 0: a serial is julianDay - kEpochJulian, so 31 December 1899 is 1 and 1
// January 1900 is 2.
const qint64 kEpochJulian = QDate(1899, 12, 30).toJulianDay();

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

// Only years written with at most two digits are windowed: "25" gives 2025 and "80" gives 1980,
// while "0080" keeps 80 and later fails the MinYear check.
int twoDigitYear(int y, int digits)
{
    if (digits <= 2 && y < 100)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

} // namespace

bool serialFromParts(int year, int month, int day, double& serial)
{
    // Coarse limits reject absurd input before any arithmetic; the exact year range is checked
    // only after months and days have carried.
    if (year < 0 || year > 99999 || std::abs(month) > 100000 || std::abs(day) > 10000000)
        return false;
    // months carry over into years
    long long m0 = static_cast<long long>(month) - 1;
    // Floor division of the zero-based month by 12: month 13 gives m0 = 12 and the next year,
    // month 0 gives m0 = -1, (11 + 1) / 12 = 1, so the year before with m = -1 + 12 + 1 = 12,
    // December.
    long long y = year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    long long m = m0 - (y - year) * 12 + 1;
    if (y < MinYear || y > MaxYear)
        return false;
    const QDate first(static_cast<int>(y), static_cast<int>(m), 1);
    // Days carry by offsetting from the first of the month: day 0 is the last day of the month
    // before, and day 32 of January is 1 February.
    const qint64 jd = first.toJulianDay() + (day - 1);
    const QDate result = QDate::fromJulianDay(jd);
    // Carried days can cross the year limits even when y was in range, so the result's year is
    // checked again.
    if (!result.isValid() || result.year() < MinYear || result.year() > MaxYear)
        return false;
    serial = static_cast<double>(jd - kEpochJulian);
    return true;
}

double timeFraction(int hour, int minute, int second)
{
    // No range check, so parts carry over: 10:30:00 gives 37800 / 86400 = 0.4375, and 25:00:00
    // gives more than one whole day.
    return (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

double datePart(double serial)
{
    return std::trunc(serial);
}

double timePart(double serial)
{
    // Magnitude, because a negative serial holds its time as a fraction further from zero: -1.25
    // gives 0.25.
    return std::fabs(serial - std::trunc(serial));
}

double combine(double dateSerial, double fraction)
{
    // Before the epoch the date and time point away from zero together: date -1 with 6:00 (0.25)
    // gives -1.25, which partsOf and timePart read back as 0.25.
    return dateSerial < 0 ? dateSerial - fraction : dateSerial + fraction;
}

Parts partsOf(double serial)
{
    Parts p{};
    const double whole = std::trunc(serial);
    double frac = std::fabs(serial - whole);
    // Rounds to the nearest second; a fraction such as 0.9999999 rounds to 86400 and rolls over to
    // the next day, one more step away from zero for a negative serial, as combine stores it.
    long long secs = std::llround(frac * 86400.0);
    long long days = static_cast<long long>(whole);
    if (secs >= 86400) {
        secs -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    const QDate d = QDate::fromJulianDay(kEpochJulian + days);
    p.year = d.year();
    p.month = d.month();
    p.day = d.day();
    // Maps Qt's Monday = 1 … Sunday = 7 to Sunday = 1: Sunday 7 % 7 + 1 = 1, Monday 2, Saturday 7.
    p.weekday = d.dayOfWeek() % 7 + 1; // Qt: Monday = 1 ... Sunday = 7
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    return p;
}

QString monthName(int month, bool abbreviate)
{
    // Out of range gives a null string; an abbreviation is the first three letters.
    if (month < 1 || month > 12)
        return QString();
    const QString name = QString::fromLatin1(kMonths[month - 1]);
    return abbreviate ? name.left(3) : name;
}

QString weekdayName(int weekday, bool abbreviate)
{
    if (weekday < 1 || weekday > 7)
        return QString();
    const QString name = QString::fromLatin1(kDays[weekday - 1]);
    return abbreviate ? name.left(3) : name;
}

QString dateText(double serial)
{
    const Parts p = partsOf(serial);
    // Serial 0 prints the date alone ("12/30/1899"). A pure fraction prints the time alone: 0.5
    // gives "12:00:00 pm". 2.75 prints both: "01/01/1900 06:00:00 pm".
    const bool hasTime = p.hour != 0 || p.minute != 0 || p.second != 0;
    const bool hasDate = std::trunc(serial) != 0;
    QString out;
    if (hasDate || !hasTime) {
        out = QStringLiteral("%1/%2/%3")
                  .arg(p.month, 2, 10, QLatin1Char('0'))
                  .arg(p.day, 2, 10, QLatin1Char('0'))
                  .arg(p.year, 4, 10, QLatin1Char('0'));
    }
    if (hasTime) {
        // A 12-hour clock: hour 0 prints as 12 am, 12 as 12 pm and 13 as 01 pm.
        int h12 = p.hour % 12;
        if (h12 == 0)
            h12 = 12;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QStringLiteral("%1:%2:%3 %4")
                   .arg(h12, 2, 10, QLatin1Char('0'))
                   .arg(p.minute, 2, 10, QLatin1Char('0'))
                   .arg(p.second, 2, 10, QLatin1Char('0'))
                   .arg(p.hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
    }
    return out;
}

namespace {

// value holds a number, a month 1-12, the am/pm flag (1 for pm) or a separator's character code;
// digits counts the digits written, which is what tells years from days.
struct DateToken
{
    enum Kind
    {
        Number,
        Month,
        AmPm,
        Colon,
        Sep
    } kind;
    int value = 0;
    int digits = 0;
};

// Splits a date text into numbers, month names, am/pm markers, colons and
// separators. False on anything else.
bool tokenize(QStringView t, std::vector<DateToken>& out)
{
    int i = 0;
    const int n = static_cast<int>(t.size());
    while (i < n) {
        const QChar c = t[i];
        if (c.isDigit()) {
            long long v = 0;
            int digits = 0;
            while (i < n && t[i].isDigit()) {
                // Only nine digits are accumulated so v cannot overflow; longer runs are rejected
                // right after anyway.
                if (digits < 9)
                    v = v * 10 + t[i].digitValue();
                ++digits;
                ++i;
            }
            if (digits > 8)
                return false;
            out.push_back({DateToken::Number, static_cast<int>(v), digits});
        } else if (c.isLetter()) {
            int start = i;
            while (i < n && t[i].isLetter())
                ++i;
            const QString word = t.mid(start, i - start).toString().toLower();
            if (word == QLatin1String("am") || word == QLatin1String("a")) {
                out.push_back({DateToken::AmPm, 0, 0});
                continue;
            }
            if (word == QLatin1String("pm") || word == QLatin1String("p")) {
                out.push_back({DateToken::AmPm, 1, 0});
                continue;
            }
            int month = 0;
            for (int m = 1; m <= 12 && month == 0; ++m) {
                const QString full = monthName(m, false).toLower();
                // A month matches on a prefix of at least three letters, so "jun", "june" and
                // "sept" all count, and the first match wins.
                if (word.size() >= 3 && full.startsWith(word))
                    month = m;
            }
            if (month == 0) {
                // a weekday name in front of a date is allowed and ignored
                bool weekday = false;
                for (int d = 1; d <= 7 && !weekday; ++d)
                    weekday = word.size() >= 3 && weekdayName(d, false).toLower().startsWith(word);
                if (!weekday)
                    return false;
                // The comma after a weekday name is skipped too; left behind, it would be a
                // leading separator, which the date rules reject.
                while (i < n && (t[i].isSpace() || t[i] == QLatin1Char(',')))
                    ++i;
                continue;
            }
            out.push_back({DateToken::Month, month, 0});
        } else if (c == QLatin1Char(':')) {
            out.push_back({DateToken::Colon, 0, 0});
            ++i;
        } else if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
                   c == QLatin1Char(',')) {
            // The character is kept so that a "." can be noticed later.
            out.push_back({DateToken::Sep, c.unicode(), 0});
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

bool parseDate(QStringView text, double& serial)
{
    std::vector<DateToken> toks;
    if (!tokenize(text, toks) || toks.empty())
        return false;

    // time part: h:nn[:ss] [am|pm]  or  h am|pm
    std::size_t timeStart = toks.size();
    // The first number followed by a colon or am/pm opens the time; everything from there on must
    // be the time, and the tokens before it are the date.
    for (std::size_t k = 0; k + 1 < toks.size(); ++k) {
        if (toks[k].kind == DateToken::Number &&
            (toks[k + 1].kind == DateToken::Colon || toks[k + 1].kind == DateToken::AmPm)) {
            timeStart = k;
            break;
        }
    }
    bool hasTime = false;
    double fraction = 0;
    if (timeStart < toks.size()) {
        std::size_t k = timeStart;
        int parts[3] = {0, 0, 0};
        int count = 0;
        // Up to three colon-joined numbers: for "10:30 pm" the loop reads 10 and 30 and stops at
        // "pm", which turns hour 10 into 22.
        while (k < toks.size() && toks[k].kind == DateToken::Number && count < 3) {
            if (toks[k].digits > 2)
                return false;
            parts[count++] = toks[k].value;
            ++k;
            if (k < toks.size() && toks[k].kind == DateToken::Colon)
                ++k;
            else
                break;
        }
        int hour = parts[0];
        if (k < toks.size() && toks[k].kind == DateToken::AmPm) {
            // With am/pm the hour must be 1-12: 12 am becomes 0, 12 pm stays 12 and 3 pm becomes
            // 15.
            if (hour < 1 || hour > 12)
                return false;
            if (toks[k].value == 1 && hour != 12)
                hour += 12;
            else if (toks[k].value == 0 && hour == 12)
                hour = 0;
            ++k;
        }
        // The time must close the text, so "10:30 6/20/1980" fails here.
        if (k != toks.size() || hour > 23 || parts[1] > 59 || parts[2] > 59)
            return false;
        fraction = timeFraction(hour, parts[1], parts[2]);
        hasTime = true;
        // Drops the time tokens so the loop below sees only the date.
        toks.resize(timeStart);
    }

    // date part
    std::vector<DateToken> nums;
    int monthWord = 0;
    bool monthFirst = false;
    bool dotted = false;
    for (std::size_t k = 0; k < toks.size(); ++k) {
        if (toks[k].kind == DateToken::Sep && toks[k].value == '.')
            dotted = true;
        // a separator stands between two parts, never first, last or doubled
        if (toks[k].kind == DateToken::Sep &&
            (k == 0 || k + 1 == toks.size() || toks[k - 1].kind == DateToken::Sep))
            return false;
        if (toks[k].kind == DateToken::Number)
            nums.push_back(toks[k]);
        else if (toks[k].kind == DateToken::Month) {
            if (monthWord)
                return false;
            monthWord = toks[k].value;
            // Tells "June 20, 1980" (month word before any number) from "20 June 1980".
            monthFirst = nums.empty();
        } else if (toks[k].kind != DateToken::Sep)
            return false;
    }
    // A time alone has no date and is just the fraction, on day 0.
    if (nums.empty() && !monthWord) {
        if (!hasTime)
            return false;
        serial = fraction;
        return true;
    }
    int year = 0, month = 0, day = 0, yearDigits = 4;
    if (monthWord) {
        month = monthWord;
        if (nums.size() == 2) {
            // June 20, 1980 / 20 June 1980
            day = nums[0].value;
            year = nums[1].value;
            yearDigits = nums[1].digits;
            // In the "20 June 1980" order the leading day may not be written with three or more
            // digits.
            if (!monthFirst && nums[0].digits > 2) {
                return false;
            }
        } else if (nums.size() == 1) {
            // June 1980 is the first of the month; June 20 is this year's
            if (nums[0].digits > 2) {
                day = 1;
                year = nums[0].value;
                yearDigits = nums[0].digits;
            } else {
                day = nums[0].value;
                year = QDate::currentDate().year();
            }
        } else {
            return false;
        }
    } else if (nums.size() == 3) {
        // Three numbers are read month first unless the first has three or more digits: "6-20-80"
        // is 20 June 1980, and "1980/06/20" the same day.
        if (nums[0].digits >= 3) { // 1980/06/20
            year = nums[0].value;
            yearDigits = nums[0].digits;
            month = nums[1].value;
            day = nums[2].value;
        } else {
            month = nums[0].value;
            day = nums[1].value;
            year = nums[2].value;
            yearDigits = nums[2].digits;
        }
        // The middle number is a month or a day and may not have more than two digits.
        if (nums[1].digits > 2 || (nums[0].digits < 3 && nums[0].digits > 2))
            return false;
    } else if (nums.size() == 2) {
        // Two numbers joined by "." are a decimal, so "12.25" is not read as 25 December.
        if (dotted)
            return false;          // 12.25 is a number, not a date
        // "6/1980" is 1 June 1980, while "6/20" is 20 June of the current year.
        if (nums[1].digits >= 3) { // 6/1980
            month = nums[0].value;
            day = 1;
            year = nums[1].value;
            yearDigits = nums[1].digits;
        } else {
            month = nums[0].value;
            day = nums[1].value;
            year = QDate::currentDate().year();
        }
    } else {
        return false;
    }
    year = twoDigitYear(year, yearDigits);
    if (month < 1 || month > 12 || day < 1 || year < MinYear || year > MaxYear)
        return false;
    // An exact calendar check: "2/30/1980" fails here, although serialFromParts would carry it to
    // 1 March.
    if (!QDate::isValid(year, month, day))
        return false;
    double d = 0;
    if (!serialFromParts(year, month, day, d))
        return false;
    serial = hasTime ? combine(d, fraction) : d;
    return true;
}

} // namespace script::datetime
