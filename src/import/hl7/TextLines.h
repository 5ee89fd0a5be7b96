#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Small text helpers of the HL7 parser. "Blank" follows the program's
// trimming rule: every character up to and including the space counts as
// blank, so control characters (NUL, vertical tab, file separator) trim away
// like spaces. Letter case is folded for ASCII letters only, so names keep
// their length and other characters compare as written.

inline bool isBlankChar(QChar c)
{
    return c.unicode() <= u' ';
}

// The text without leading and trailing blank characters.
QStringView trimmedView(QStringView text);

inline bool isBlank(QStringView text)
{
    return trimmedView(text).isEmpty();
}

inline char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

QString asciiUpper(QStringView text);

// Compares two texts with ASCII letters folded to one case.
bool equalsIgnoreCase(QStringView a, QStringView b);

// Calls lineFn(QStringView) for every line of the text. A line ends at a
// carriage return, a line feed, or a carriage return followed by a line
// feed; a line end at the very end of the text starts no further line.
template <typename LineFn> void forEachLine(QStringView text, LineFn&& lineFn)
{
    const QChar* p = text.data();
    const QChar* end = p + text.size();
    while (p < end) {
        const QChar* start = p;
        while (p < end && p->unicode() != u'\r' && p->unicode() != u'\n')
            ++p;
        lineFn(QStringView(start, p - start));
        if (p < end) {
            if (p->unicode() == u'\r') {
                ++p;
                if (p < end && p->unicode() == u'\n')
                    ++p;
            } else {
                ++p;
            }
        }
    }
}

// The lines of a text as a list (the same splitting as forEachLine).
QStringList splitLines(QStringView text);

// Appends a non-negative number in decimal.
void appendNumber(QString& out, qsizetype number);
