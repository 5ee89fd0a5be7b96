#pragma once

#include "platform/core/TextLines.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Small text helpers of the HL7 parser (lines are split by the helpers of
// platform/core/TextLines.h). "Blank" follows the program's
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
    for (const QChar c : text)
        if (!isBlankChar(c))
            return false;
    return true;
}

inline char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

QString asciiUpper(QStringView text);

// Compares two texts with ASCII letters folded to one case.
bool equalsIgnoreCase(QStringView a, QStringView b);

// Appends a non-negative number in decimal.
void appendNumber(QString& out, qsizetype number);
