#pragma once

#include "platform/core/TextDecoding.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Lines of text files. The program writes its text files (logs, INI files,
// lists) with CR LF after every line; it reads lines that end with CR LF,
// LF or a lone CR.

// The position of the first a or b at or after from, or -1. Long texts are
// scanned eight characters at a time where the processor allows it.
inline qsizetype findEither(QStringView text, qsizetype from, char16_t a, char16_t b)
{
    const char16_t* begin = reinterpret_cast<const char16_t*>(text.data());
    const char16_t* p = begin + from;
    const char16_t* end = begin + text.size();
#if defined(__SSE2__)
    const __m128i wantA = _mm_set1_epi16(static_cast<short>(a));
    const __m128i wantB = _mm_set1_epi16(static_cast<short>(b));
    while (end - p >= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi16(chunk, wantA), _mm_cmpeq_epi16(chunk, wantB)));
        if (mask != 0)
            return (p - begin) + (__builtin_ctz(unsigned(mask)) >> 1);
        p += 8;
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b)
            return p - begin;
    return -1;
}

inline qsizetype findChar(QStringView text, qsizetype from, char16_t c)
{
    return findEither(text, from, c, c);
}

// Calls lineFn(QStringView) for every line of the text. A line ends at a
// carriage return, a line feed, or a carriage return followed by a line
// feed; a line end at the very end of the text starts no further line.
template <typename LineFn> void forEachLine(QStringView text, LineFn&& lineFn)
{
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = findEither(text, pos, u'\r', u'\n');
        if (end < 0)
            end = size;
        lineFn(text.sliced(pos, end - pos));
        pos = end + 1;
        if (end < size && text[end].unicode() == u'\r' && pos < size &&
            text[pos].unicode() == u'\n')
            ++pos; // carriage return and line feed end one line
    }
}

// The lines of a text as a list (the same splitting as forEachLine): "a\r\nb\r\n"
// and "a\nb" both give a, b; an empty text gives no lines.
QStringList splitLines(QStringView text);

// The lines joined, each followed by CR LF.
QString joinCrLf(const QStringList& lines);

// Replaces the file with the lines, each followed by CR LF, in one step (a
// failed write leaves the old file). Throws KestrovaError with the reason
// when the file cannot be written.
void writeCrLfFile(const QString& path, const QStringList& lines,
                   TextEncoding encoding = TextEncoding::Utf8);
