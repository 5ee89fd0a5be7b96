#pragma once

#include <QString>
#include <QStringList>

// Small text routines shared across the program.

// Clears the list, then cuts the text at every separator; a separator is
// appended first when the text does not end with one, so "a||b" gives
// a, "", b and "a|" gives a. An empty text gives an empty list.
void SplitText(const QString& text, QChar separator, QStringList& list);
QStringList SplitText(const QString& text, QChar separator);

// The text with every occurrence of one character replaced by another.
QString ReplaceChar(const QString& text, QChar from, QChar to);

// Trims the text, then replaces the first occurrence of find again and
// again, searching from the start each time, until none is left. A
// replacement that holds find would never end: it is replaced in one pass.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

// Appends a path separator to a non-empty path that lacks one.
QString AddTrailingBackslash(const QString& path);

// Gregorian leap year.
bool IsLeapYear(int year);

// True when characters 1-2, 4-5 and 7-10 of the text read as a month, a day
// and a year (1850 or later) of a real date; the separators may be anything.
bool IsValidDate(const QString& text);
