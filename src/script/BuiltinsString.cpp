// String functions.
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/ScriptError.h"

#include <algorithm>

namespace script::builtins {

namespace {

using V = Variant;

// Only U+0020 is trimmed, so tabs and other whitespace stay; when nothing is trimmed the original
// string is returned rather than a new one.
QString trimSpaces(const QString& s, bool left, bool right)
{
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == QLatin1Char(' '))
            ++b;
    if (right)
        while (e > b && s[e - 1] == QLatin1Char(' '))
            --e;
    return b == 0 && e == s.size() ? s : s.mid(b, e - b);
}

V fnLen(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V::longValue(static_cast<std::int32_t>(text(a[0]).size()));
}

V fnLenB(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    // Each UTF-16 unit counts as two bytes, so LenB("abc") is 6.
    return V::longValue(static_cast<std::int32_t>(text(a[0]).size() * 2));
}

V fnLeft(Interpreter&, V* a, int)
{
    // The count is converted before the Null check, so any error from it is raised even when the
    // string is Null.
    const std::int32_t n = count(a[1]);
    if (a[0].isNull())
        return V::null();
    return V(text(a[0]).left(n));
}

V fnRight(Interpreter&, V* a, int)
{
    const std::int32_t n = count(a[1]);
    if (a[0].isNull())
        return V::null();
    return V(text(a[0]).right(n));
}

V fnMid(Interpreter&, V* a, int argc)
{
    // Start is one-based and must be at least 1 even when the string is Null.
    const std::int32_t start = whole(a[1]);
    if (start < 1)
        raise(ErrInvalidCall);
    // A length of -1 means everything from start to the end.
    std::int32_t length = -1;
    if (!missing(a, argc, 2))
        length = count(a[2]);
    if (a[0].isNull())
        return V::null();
    const QString s = text(a[0]);
    // A start past the end gives an empty string rather than an error: Mid("abc", 5) is "".
    if (start > s.size())
        return V(QString());
    // Mid("abcdef", 3, 2) takes mid(2, 2), which is "cd".
    return V(length < 0 ? s.mid(start - 1) : s.mid(start - 1, length));
}

V fnTrim(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V(trimSpaces(text(a[0]), true, true));
}

V fnLTrim(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V(trimSpaces(text(a[0]), true, false));
}

V fnRTrim(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V(trimSpaces(text(a[0]), false, true));
}

V fnUCase(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V(text(a[0]).toUpper());
}

V fnLCase(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    return V(text(a[0]).toLower());
}

// InStr([start,] string1, string2[, compare])
V fnInStr(Interpreter&, V* a, int argc)
{
    std::int32_t start = 1;
    int k = 0;
    // With three or more arguments the first is the start position and the two strings shift up
    // one slot; the compare mode is read only from the fourth.
    if (argc >= 3) {
        if (a[0].isNull())
            raise(ErrInvalidNull);
        start = whole(a[0]);
        if (start < 1)
            raise(ErrInvalidCall);
        k = 1;
    }
    const Qt::CaseSensitivity cs = compareMode(a, argc, 3);
    // A Null string gives Null, but a Null start has already raised.
    if (a[k].isNull() || a[k + 1].isNull())
        return V::null();
    const QString s = text(a[k]);
    const QString find = text(a[k + 1]);
    // A start past the end finds nothing and returns 0.
    if (start > s.size())
        return V::longValue(0);
    // An empty search string is found at the start position itself.
    if (find.isEmpty())
        return V::longValue(start);
    // InStr(2, "abcabc", "c") searches from index 1, finds index 2 and returns 3; no match gives
    // -1 + 1 = 0.
    return V::longValue(static_cast<std::int32_t>(s.indexOf(find, start - 1, cs) + 1));
}

// InStrRev(string1, string2[, start[, compare]])
V fnInStrRev(Interpreter&, V* a, int argc)
{
    // -1 stands for the end of the string; 0 and values below -1 are rejected.
    std::int32_t start = -1;
    if (!missing(a, argc, 2)) {
        start = whole(a[2]);
        if (start == 0 || start < -1)
            raise(ErrInvalidCall);
    }
    const Qt::CaseSensitivity cs = compareMode(a, argc, 3);
    if (a[0].isNull() || a[1].isNull())
        return V::null();
    const QString s = text(a[0]);
    const QString find = text(a[1]);
    if (start == -1)
        start = static_cast<std::int32_t>(s.size());
    if (start > s.size())
        return V::longValue(0);
    if (find.isEmpty())
        return V::longValue(start);
    // A match must end at or before start. InStrRev("abcabc", "bc", 4) gives from 2, lastIndexOf
    // finds index 1 and returns 2, skipping the "bc" ending at 6.
    const qsizetype from = start - find.size();
    if (from < 0)
        return V::longValue(0);
    return V::longValue(static_cast<std::int32_t>(s.lastIndexOf(find, from, cs) + 1));
}

// Replace(expression, find, replacewith[, start[, count[, compare]]])
V fnReplace(Interpreter&, V* a, int argc)
{
    // Unlike most string functions here, Replace raises on Null in any of its first three
    // arguments.
    if (a[0].isNull() || a[1].isNull() || a[2].isNull())
        raise(ErrInvalidNull);
    const QString s = text(a[0]);
    const QString find = text(a[1]);
    const QString with = text(a[2]);
    std::int32_t start = 1;
    if (!missing(a, argc, 3)) {
        start = whole(a[3]);
        if (start < 1)
            raise(ErrInvalidCall);
    }
    // -1 means no limit on the number of replacements.
    std::int32_t limit = -1;
    if (!missing(a, argc, 4)) {
        limit = whole(a[4]);
        if (limit < -1)
            raise(ErrInvalidCall);
    }
    const Qt::CaseSensitivity cs = compareMode(a, argc, 5);
    // A start past the end yields an empty string.
    if (start > s.size())
        return V(QString());
    // Text before start is dropped from the result: Replace("abcabc", "a", "x", 3) works on "cabc"
    // and returns "cxbc".
    QString source = start == 1 ? s : s.mid(start - 1);
    // An empty search string or a count of 0 still returns the shortened text.
    if (find.isEmpty() || limit == 0)
        return V(source);
    QString out;
    qsizetype pos = 0;
    int done = 0;
    for (;;) {
        const qsizetype hit = source.indexOf(find, pos, cs);
        if (hit < 0 || (limit >= 0 && done >= limit))
            break;
        out += QStringView(source).mid(pos, hit - pos);
        out += with;
        // The length is checked after each replacement so runaway growth stops before the whole
        // result is built.
        checkLength(out.size());
        pos = hit + find.size();
        ++done;
    }
    if (done == 0)
        return V(source);
    out += QStringView(source).mid(pos);
    checkLength(out.size());
    return V(out);
}

V fnSpace(Interpreter&, V* a, int)
{
    const std::int32_t n = count(a[0]);
    // The length is checked before the string is allocated.
    checkLength(n);
    return V(QString(n, QLatin1Char(' ')));
}

// String(number, character)
V fnString(Interpreter&, V* a, int)
{
    const std::int32_t n = count(a[0]);
    if (a[1].isNull())
        return V::null();
    QChar c;
    // A string argument supplies its first character; a number supplies only its low byte, so
    // String(3, 321) uses 321 & 255 = 65 and gives "AAA".
    if (a[1].isString()) {
        if (a[1].stringValue().isEmpty())
            raise(ErrInvalidCall);
        c = a[1].stringValue()[0];
    } else {
        c = QChar(static_cast<char16_t>(whole(a[1]) & 0xFF));
    }
    checkLength(n);
    return V(QString(n, c));
}

V fnStrReverse(Interpreter&, V* a, int)
{
    // Null raises here rather than returning Null.
    if (a[0].isNull())
        raise(ErrInvalidNull);
    QString s = text(a[0]);
    std::reverse(s.begin(), s.end());
    return V(s);
}

V fnStrComp(Interpreter&, V* a, int argc)
{
    const Qt::CaseSensitivity cs = compareMode(a, argc, 2);
    if (a[0].isNull() || a[1].isNull())
        return V::null();
    const int c = QString::compare(text(a[0]), text(a[1]), cs);
    // QString::compare may return any magnitude, so it is reduced to -1, 0 or 1.
    return V::integer(c < 0 ? -1 : (c > 0 ? 1 : 0));
}

V fnAsc(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        raise(ErrInvalidNull);
    const QString s = text(a[0]);
    if (s.isEmpty())
        raise(ErrInvalidCall);
    // The first UTF-16 unit is read as a signed 16-bit number, so units above 32767 come out
    // negative: 0xFFFF gives -1.
    return V::integer(static_cast<std::int32_t>(static_cast<std::int16_t>(s[0].unicode())));
}

V fnAscW(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        raise(ErrInvalidNull);
    const QString s = text(a[0]);
    if (s.isEmpty())
        raise(ErrInvalidCall);
    return V::integer(static_cast<std::int16_t>(s[0].unicode()));
}

V fnChr(Interpreter&, V* a, int)
{
    const std::int32_t code = whole(a[0]);
    if (code < 0 || code > 255)
        raise(ErrInvalidCall);
    return V(QString(QChar(static_cast<char16_t>(code))));
}

V fnChrW(Interpreter&, V* a, int)
{
    const std::int32_t code = whole(a[0]);
    // Negative codes down to -32768 are accepted and masked to 16 bits, so ChrW(-1) is U+FFFF.
    if (code < -32768 || code > 65535)
        raise(ErrInvalidCall);
    return V(QString(QChar(static_cast<char16_t>(code & 0xFFFF))));
}

// Escape / Unescape: %XX for characters below 256, %uXXXX above
V fnEscape(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    const QString s = text(a[0]);
    QString out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        // Letters, digits and @*_+-./ pass through unchanged; a space below 256 becomes %20.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            QStringView(u"@*_+-./").contains(c))
            out += c;
        else if (u < 256)
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%u%1")
                       .arg(u, 4, 16, QLatin1Char('0'))
                       .toUpper()
                       .replace(QStringLiteral("%U"), QStringLiteral("%u"));
    }
    checkLength(out.size());
    return V(out);
}

V fnUnescape(Interpreter&, V* a, int)
{
    if (a[0].isNull())
        return V::null();
    const QString s = text(a[0]);
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A %uXXXX form is tried before %XX; a percent sign followed by neither stays in the
        // output as a literal character.
        if (s[i] == QLatin1Char('%')) {
            bool ok = false;
            if (i + 5 < s.size() + 0 && s[i + 1] == QLatin1Char('u')) {
                const uint u = s.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(static_cast<char16_t>(u));
                    i += 5;
                    continue;
                }
            }
            if (i + 2 < s.size()) {
                const uint u = s.mid(i + 1, 2).toUInt(&ok, 16);
                if (ok) {
                    out += QChar(static_cast<char16_t>(u));
                    i += 2;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return V(out);
}

// The byte variants LeftB, RightB, MidB, InStrB, AscB and ChrB share the character handlers, so
// their positions and counts are in characters.
const Builtin kFunctions[] = {
    {"Len", fnLen, 1, 1},           {"LenB", fnLenB, 1, 1},
    {"Left", fnLeft, 2, 2},         {"LeftB", fnLeft, 2, 2},
    {"Right", fnRight, 2, 2},       {"RightB", fnRight, 2, 2},
    {"Mid", fnMid, 2, 3},           {"MidB", fnMid, 2, 3},
    {"Trim", fnTrim, 1, 1},         {"LTrim", fnLTrim, 1, 1},
    {"RTrim", fnRTrim, 1, 1},       {"UCase", fnUCase, 1, 1},
    {"LCase", fnLCase, 1, 1},       {"InStr", fnInStr, 2, 4},
    {"InStrB", fnInStr, 2, 4},      {"InStrRev", fnInStrRev, 2, 4},
    {"Replace", fnReplace, 3, 6},   {"Space", fnSpace, 1, 1},
    {"String", fnString, 2, 2},     {"StrReverse", fnStrReverse, 1, 1},
    {"StrComp", fnStrComp, 2, 3},   {"Asc", fnAsc, 1, 1},
    {"AscB", fnAsc, 1, 1},          {"AscW", fnAscW, 1, 1},
    {"Chr", fnChr, 1, 1},           {"ChrB", fnChr, 1, 1},
    {"ChrW", fnChrW, 1, 1},         {"Escape", fnEscape, 1, 1},
    {"Unescape", fnUnescape, 1, 1},
};

} // namespace

std::span<const Builtin> stringFunctions()
{
    return kFunctions;
}

} // namespace script::builtins
