#pragma once

#include <QString>
#include <QStringView>

// Dates of the scripting language: a day count from 30 December 1899 with
// the time of day as the fraction (6 June 1980 noon = 29377.5).
//
// Regional settings of the engine, fixed for every workstation:
//   - dates are read month first: 6/20/1980, 6-20-80, June 20, 1980;
//   - a date's text form is "mm/dd/yyyy" (06/20/1980);
//   - a date with a time "mm/dd/yyyy hh:nn:ss am" (06/20/1980 10:30:00 am),
//     a time alone "hh:nn:ss am"; a 12-hour clock with "am" and "pm";
//   - "." is the decimal separator and "," the thousands separator;
//   - two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999;
//   - Sunday is the first day of the week.
namespace script::datetime {

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

// The serial of a calendar date; months and days outside their ranges carry
// over (month 13 is January of the next year, day 0 the last of the month
// before). False when the result lies outside years 100-9999.
bool serialFromParts(int year, int month, int day, double& serial);
// The fraction of a day for a time; hours, minutes and seconds carry over.
double timeFraction(int hour, int minute, int second);

struct Parts
{
    int year, month, day, hour, minute, second;
    int weekday; // 1 = Sunday
};
Parts partsOf(double serial);
// Combine a date serial (whole part) with a time of day.
double combine(double dateSerial, double fraction);
double datePart(double serial);
double timePart(double serial);

// Reads a date, a time or both in the fixed regional form. False when the
// text is not one.
bool parseDate(QStringView text, double& serial);

// The text form of a date value in the regional form.
QString dateText(double serial);

QString monthName(int month, bool abbreviate);
QString weekdayName(int weekday, bool abbreviate);

} // namespace script::datetime
