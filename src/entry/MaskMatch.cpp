/*
 * Matches a text against a mask, one position at a time. '?' accepts any character, '#' a number
 * character, '$' a word character, and anything else itself. A run of '_' captures text up to a
 * stop character. '*' anchors the rest of the mask at the end of the text and ends the matching.
 * Captures are appended to pieces after slot 0, which holds only what a '*' covered. Text left
 * over after the mask is used up is not examined.
 */
#include "entry/MaskMatch.h"

namespace {
bool isNumberChar(QChar c)
{
    // Space and E/e count as number characters, so padded values and exponents such as "1.5E3" fit
    // '#'.
    return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('E') || c == QLatin1Char('e') || c == QLatin1Char(' ');
}

bool isWordChar(QChar c)
{
    return c.isLetter() || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
           c == QLatin1Char('_') || c == QLatin1Char(' ');
}

bool sameChar(QChar a, QChar b, bool ignoreCase)
{
    return ignoreCase ? a.toUpper() == b.toUpper() : a == b;
}

// One mask position against one text character.
bool positionMatches(QChar mask, QChar c, bool ignoreCase)
{
    if (mask == QLatin1Char('?'))
        return true;
    if (mask == QLatin1Char('#'))
        return isNumberChar(c);
    if (mask == QLatin1Char('$'))
        return isWordChar(c);
    return sameChar(mask, c, ignoreCase);
}

// The character that ends a capture.
bool endsCapture(QChar stop, QChar c, bool ignoreCase)
{
    if (stop == QLatin1Char('#'))
        return isNumberChar(c);
    if (stop == QLatin1Char('$'))
        return isWordChar(c);
    // A '*' as the stop character after '_' makes the capture end at the first space.
    if (stop == QLatin1Char('*'))
        return c == QLatin1Char(' ');
    return sameChar(stop, c, ignoreCase);
}
} // namespace

bool MaskMatch(const QString& mask, const QString& text, bool ignoreCase, QStringList& pieces)
{
    // Slot 0 is reserved for the '*' span and stays empty when the mask has no '*'.
    pieces.clear();
    pieces << QString();
    qsizetype m = 0;
    qsizetype t = 0;
    bool matched = true;
    while (m < mask.size()) {
        const QChar c = mask[m];
        // For example, mask "A*.TXT" with text "ABC.TXT": 'A' matches, then ".TXT" is checked
        // backwards against the end of the text. j stops at 2, so pieces[0] = "BC".
        if (c == QLatin1Char('*')) {
            // the rest of the mask against the end of the text
            qsizetype i = mask.size() - 1;
            qsizetype j = text.size() - 1;
            // j >= t keeps the backward check from reaching text the mask before '*' already
            // matched.
            while (i > m && j >= t) {
                matched = positionMatches(mask[i], text[j], ignoreCase);
                if (!matched)
                    break;
                --i;
                --j;
            }
            // Mask positions still left after '*' mean the text was too short for them.
            if (matched && i > m)
                matched = false; // the text ran out before the mask
            // When nothing lies between the two matched parts, j is t - 1 and the span is empty.
            pieces[0] = text.mid(t, qMax<qsizetype>(0, j - t + 1));
            return matched;
        }
        if (c == QLatin1Char('_')) {
            // Consecutive underscores form a single capture.
            while (m < mask.size() && mask[m] == QLatin1Char('_'))
                ++m;
            // A trailing '_' takes the rest of the text, even if it is empty, and always matches.
            if (m >= mask.size()) {
                pieces << text.mid(t);
                t = text.size();
                matched = true;
                break;
            }
            const QChar stop = mask[m];
            const qsizetype start = t;
            // For example, mask "_-_" with text "AB-CD" captures "AB", consumes the '-', then
            // captures "CD". The stop character is never part of a capture.
            while (t < text.size() && !endsCapture(stop, text[t], ignoreCase))
                ++t;
            pieces << text.mid(start, t - start);
            // Without a stop character, the match fails, but the partial capture has already been
            // added.
            matched = t < text.size();
            if (!matched)
                break;
            ++t;
            ++m;
            continue;
        }
        // Text shorter than the mask fails at this point.
        if (t >= text.size()) {
            matched = false;
            break;
        }
        matched = positionMatches(c, text[t], ignoreCase);
        if (!matched)
            break;
        ++m;
        ++t;
    }
    return matched;
}
