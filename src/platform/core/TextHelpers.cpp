/*
 * Small text, path and date routines with no shared state; each returns a new result, except that
 * one SplitText overload fills a list the caller supplies.
 */
#include "platform/core/TextHelpers.h"

void SplitText(const QString& text, QChar separator, QStringList& list)
{
    list.clear();
    if (text.isEmpty())
        return;
    QString t = text;
    if (!t.endsWith(separator))
        t += separator;
    list = t.split(separator);
    list.removeLast(); // the piece after the final separator
}

QStringList SplitText(const QString& text, QChar separator)
{
    QStringList out;
    SplitText(text, separator, out);
    return out;
}

QString ReplaceChar(const QString& text, QChar from, QChar to)
{
    QString out = text;
    out.replace(from, to);
    return out;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    QString out = text.trimmed();
    if (find.isEmpty())
        return out;
    if (replacement.contains(find))
        return out.replace(find, replacement);
    // Searching again from the start also replaces matches that a replacement forms with the text
    // around it: replacing "aa" by "a" in "aaaa" gives "aaa", then "aa", then "a".
    for (qsizetype at = out.indexOf(find); at >= 0; at = out.indexOf(find))
        out.replace(at, find.size(), replacement);
    return out;
}

QString AddTrailingBackslash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDate(const QString& text)
{
    if (text.size() < 10)
        return false;
    bool okM = false, okD = false, okY = false;
    const int month = text.mid(0, 2).toInt(&okM);
    const int day = text.mid(3, 2).toInt(&okD);
    const int year = text.mid(6, 4).toInt(&okY);
    if (!okM || !okD || !okY)
        return false;
    // February holds 28 days here and gains its 29th only through IsLeapYear, so 02/29/1900 fails
    // and 02/29/2000 passes.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1850 || month < 1 || month > 12 || day < 1)
        return false;
    const int last = (month == 2 && IsLeapYear(year)) ? 29 : days[month - 1];
    return day <= last;
}
