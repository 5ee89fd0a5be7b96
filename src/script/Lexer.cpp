/*
 * Turns script source into a flat token vector in one left-to-right pass. Each token records its
 * line and whether blanks came before it. Keywords are matched without regard to case, and number,
 * string and date literals become Variant values during lexing. Comments are skipped and "_" joins
 * continued lines, while each other line break becomes a Newline token. The output ends with
 * Newline then End, and errors are thrown as ScriptError carrying the current line.
 */
#include "script/Lexer.h"

#include "script/Convert.h"
#include "script/DateTime.h"
#include "script/ScriptError.h"

#include <QHash>
#include <cmath>

namespace script {

namespace {

const QHash<QString, Kw>& keywordTable()
{
    // Built once on first use, with lower-case keys. "rem" is absent because tokenize treats it as
    // a comment.
    static const QHash<QString, Kw> table = {
        {QStringLiteral("and"), Kw::And},         {QStringLiteral("byref"), Kw::ByRef},
        {QStringLiteral("byval"), Kw::ByVal},     {QStringLiteral("call"), Kw::Call},
        {QStringLiteral("case"), Kw::Case},       {QStringLiteral("class"), Kw::Class},
        {QStringLiteral("const"), Kw::Const},     {QStringLiteral("dim"), Kw::Dim},
        {QStringLiteral("do"), Kw::Do},           {QStringLiteral("each"), Kw::Each},
        {QStringLiteral("else"), Kw::Else},       {QStringLiteral("elseif"), Kw::ElseIf},
        {QStringLiteral("empty"), Kw::Empty},     {QStringLiteral("end"), Kw::End},
        {QStringLiteral("eqv"), Kw::Eqv},         {QStringLiteral("erase"), Kw::Erase},
        {QStringLiteral("exit"), Kw::Exit},       {QStringLiteral("false"), Kw::False},
        {QStringLiteral("for"), Kw::For},         {QStringLiteral("function"), Kw::Function},
        {QStringLiteral("if"), Kw::If},           {QStringLiteral("imp"), Kw::Imp},
        {QStringLiteral("in"), Kw::In},           {QStringLiteral("is"), Kw::Is},
        {QStringLiteral("loop"), Kw::Loop},       {QStringLiteral("mod"), Kw::Mod},
        {QStringLiteral("new"), Kw::New},         {QStringLiteral("next"), Kw::Next},
        {QStringLiteral("not"), Kw::Not},         {QStringLiteral("nothing"), Kw::Nothing},
        {QStringLiteral("null"), Kw::Null},       {QStringLiteral("on"), Kw::On},
        {QStringLiteral("option"), Kw::Option},   {QStringLiteral("or"), Kw::Or},
        {QStringLiteral("private"), Kw::Private}, {QStringLiteral("public"), Kw::Public},
        {QStringLiteral("redim"), Kw::ReDim},     {QStringLiteral("select"), Kw::Select},
        {QStringLiteral("set"), Kw::Set},         {QStringLiteral("sub"), Kw::Sub},
        {QStringLiteral("then"), Kw::Then},       {QStringLiteral("to"), Kw::To},
        {QStringLiteral("true"), Kw::True},       {QStringLiteral("until"), Kw::Until},
        {QStringLiteral("wend"), Kw::Wend},       {QStringLiteral("while"), Kw::While},
        {QStringLiteral("with"), Kw::With},       {QStringLiteral("xor"), Kw::Xor},
    };
    return table;
}

bool isIdentStart(QChar c)
{
    // Only letters can start a name; digits and "_" can appear only later, so a leading "_"
    // reaches the continuation branch.
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c.unicode() > 127 && c.isLetter());
}

bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           c == QLatin1Char('_');
}

bool isBlank(QChar c)
{
    // The non-breaking space counts as a blank; line breaks are not blanks because they produce
    // tokens.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xA0) ||
           c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

Variant wholeLiteral(double v)
{
    // A literal with no fraction or exponent takes the smallest type that holds it: 100 becomes
    // Integer, 40000 becomes Long and 3000000000 becomes Double. It is never negative because a
    // minus sign is lexed as a separate token.
    if (v <= 32767)
        return Variant::integer(static_cast<std::int32_t>(v));
    if (v <= 2147483647.0)
        return Variant::longValue(static_cast<std::int32_t>(v));
    return Variant::doubleValue(v);
}

} // namespace

std::vector<Token> tokenize(const QString& src)
{
    std::vector<Token> out;
    // The reserve estimates about one token per three characters.
    out.reserve(static_cast<std::size_t>(src.size() / 3 + 4));
    const qsizetype n = src.size();
    qsizetype i = 0;
    int line = 1;
    // Set by blanks and by a continuation, and cleared by each pushed token. The parser can
    // therefore tell "a (" from "a(".
    bool space = false;
    auto push = [&](Tok kind) -> Token& {
        Token t;
        t.kind = kind;
        t.line = line;
        t.spaceBefore = space;
        space = false;
        out.push_back(std::move(t));
        return out.back();
    };
    auto skipComment = [&] {
        while (i < n && src[i] != QLatin1Char('\n') && src[i] != QLatin1Char('\r'))
            ++i;
    };
    while (i < n) {
        const QChar c = src[i];
        if (isBlank(c)) {
            space = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break. The line is incremented after the push, so the Newline
            // token carries the line it ends.
            if (c == QLatin1Char('\r') && i + 1 < n && src[i + 1] == QLatin1Char('\n'))
                ++i;
            ++i;
            push(Tok::Newline);
            ++line;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            skipComment();
            continue;
        }
        if (c == QLatin1Char('_')) {
            // line continuation: "_" with only blanks up to the line end
            qsizetype k = i + 1;
            while (k < n && isBlank(src[k]))
                ++k;
            if (k >= n || src[k] == QLatin1Char('\r') || src[k] == QLatin1Char('\n')) {
                if (k < n && src[k] == QLatin1Char('\r') && k + 1 < n &&
                    src[k + 1] == QLatin1Char('\n'))
                    ++k;
                i = k + 1;
                ++line;
                space = true;
                continue;
            }
            throw ScriptError(ErrInvalidCharacter, QString(), line);
        }
        if (isIdentStart(c)) {
            const qsizetype start = i;
            while (i < n && isIdentChar(src[i]))
                ++i;
            QString word = src.mid(start, i - start);
            const QString lower = word.toLower();
            // "rem" starts a comment only as a whole word, so "remark" is an ordinary identifier;
            // token text keeps its original case.
            if (lower == QLatin1String("rem") && (i >= n || !isIdentChar(src[i]))) {
                skipComment();
                continue;
            }
            const auto it = keywordTable().constFind(lower);
            Token& t = push(it == keywordTable().constEnd() ? Tok::Identifier : Tok::Keyword);
            if (it != keywordTable().constEnd())
                t.kw = *it;
            t.text = std::move(word);
            continue;
        }
        const bool digitNext = i + 1 < n && src[i + 1].isDigit();
        // A leading dot starts a number such as ".5" unless it directly follows a name or ")" with
        // no blank in between. In that case it is lexed as a member-access Dot.
        if (c.isDigit() ||
            (c == QLatin1Char('.') && digitNext &&
             (out.empty() ||
              (out.back().kind != Tok::Identifier && out.back().kind != Tok::RParen) || space))) {
            const qsizetype start = i;
            bool real = false;
            while (i < n && src[i].isDigit())
                ++i;
            if (i < n && src[i] == QLatin1Char('.')) {
                real = true;
                ++i;
                while (i < n && src[i].isDigit())
                    ++i;
            }
            // An exponent counts only when digits follow the optional sign. In "1e" the "e" is
            // left to be lexed as a name, while "1e5" becomes the Double 100000.
            if (i < n && (src[i] == QLatin1Char('e') || src[i] == QLatin1Char('E'))) {
                qsizetype k = i + 1;
                if (k < n && (src[k] == QLatin1Char('+') || src[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && src[k].isDigit()) {
                    real = true;
                    i = k;
                    while (i < n && src[i].isDigit())
                        ++i;
                }
            }
            const double v = src.mid(start, i - start).toDouble();
            // A value that does not fit a double, such as 1e999, is an overflow.
            if (!std::isfinite(v))
                throw ScriptError(ErrOverflow, QString(), line);
            Token& t = push(Tok::Number);
            t.value = real ? Variant::doubleValue(v) : wholeLiteral(v);
            continue;
        }
        // "&H" reads hexadecimal, while "&O", or "&" followed directly by a digit, reads octal.
        // Any other "&" is the concatenation operator.
        if (c == QLatin1Char('&') && i + 1 < n &&
            (src[i + 1].toUpper() == QLatin1Char('H') || src[i + 1].toUpper() == QLatin1Char('O') ||
             src[i + 1].isDigit())) {
            const bool hex = src[i + 1].toUpper() == QLatin1Char('H');
            qsizetype k = i + (src[i + 1].isDigit() ? 1 : 2);
            const qsizetype start = k;
            std::uint64_t v = 0;
            while (k < n) {
                const QChar d = src[k];
                int digit = -1;
                // Only ASCII digits count, and a digit outside the base ends the literal; for
                // example, "&O78" stops before the 8.
                if (d.isDigit() && d.unicode() < 128)
                    digit = d.unicode() - '0';
                else if (hex && d.toLower() >= QLatin1Char('a') && d.toLower() <= QLatin1Char('f'))
                    digit = d.toLower().unicode() - 'a' + 10;
                if (digit < 0 || digit >= (hex ? 16 : 8))
                    break;
                v = v * (hex ? 16u : 8u) + static_cast<unsigned>(digit);
                // The value may not exceed 32 bits.
                if (v > 0xFFFFFFFFull)
                    throw ScriptError(ErrOverflow, QString(), line);
                ++k;
            }
            // "&H" with no digits after it is a syntax error.
            if (k == start)
                throw ScriptError(ErrSyntax, QString(), line);
            const bool longSuffix = k < n && src[k] == QLatin1Char('&');
            if (longSuffix)
                ++k;
            Token& t = push(Tok::Number);
            // Without a trailing "&", values up to 0xFFFF become Integer as signed 16-bit, so
            // &HFFFF gives -1. &H10000 gives the Long 65536, and &HFFFFFFFF gives the Long -1.
            if (!longSuffix && v <= 0xFFFF)
                t.value =
                    Variant::integer(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
            else
                t.value =
                    Variant::longValue(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
            i = k;
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString s;
            ++i;
            for (;;) {
                if (i >= n || src[i] == QLatin1Char('\n') || src[i] == QLatin1Char('\r'))
                    throw ScriptError(ErrUnterminatedString, QString(), line);
                if (src[i] == QLatin1Char('"')) {
                    // A doubled quote inside a string stands for one quote, so "a""b" yields a"b.
                    // A string cannot span lines.
                    if (i + 1 < n && src[i + 1] == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                const qsizetype start = i;
                // Plain runs between quotes are copied in one chunk rather than character by
                // character.
                while (i < n && src[i] != QLatin1Char('"') && src[i] != QLatin1Char('\n') &&
                       src[i] != QLatin1Char('\r'))
                    ++i;
                s += QStringView(src).mid(start, i - start);
            }
            Token& t = push(Tok::String);
            t.text = std::move(s);
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype start = i + 1;
            qsizetype k = start;
            while (k < n && src[k] != QLatin1Char('#') && src[k] != QLatin1Char('\n') &&
                   src[k] != QLatin1Char('\r'))
                ++k;
            double serial = 0;
            // A date literal must close on the same line and be accepted by datetime::parseDate.
            // Otherwise it is a syntax error.
            if (k >= n || src[k] != QLatin1Char('#') ||
                !datetime::parseDate(QStringView(src).mid(start, k - start), serial))
                throw ScriptError(ErrSyntax, QString(), line);
            Token& t = push(Tok::Date);
            t.value = Variant::date(serial);
            i = k + 1;
            continue;
        }
        Tok kind = Tok::End;
        qsizetype len = 1;
        switch (c.unicode()) {
        case '(':
            kind = Tok::LParen;
            break;
        case ')':
            kind = Tok::RParen;
            break;
        case ',':
            kind = Tok::Comma;
            break;
        case '.':
            kind = Tok::Dot;
            break;
        case '+':
            kind = Tok::Plus;
            break;
        case '-':
            kind = Tok::Minus;
            break;
        case '*':
            kind = Tok::Star;
            break;
        case '/':
            kind = Tok::Slash;
            break;
        case '\\':
            kind = Tok::Backslash;
            break;
        case '^':
            kind = Tok::Caret;
            break;
        case '&':
            kind = Tok::Amp;
            break;
        case ':':
            kind = Tok::Colon;
            break;
        case '=':
            kind = Tok::Eq;
            break;
        case '<':
            // The two-character operators <>, <= and >= are matched before their one-character
            // prefixes.
            if (i + 1 < n && src[i + 1] == QLatin1Char('>')) {
                kind = Tok::Ne;
                len = 2;
            } else if (i + 1 < n && src[i + 1] == QLatin1Char('=')) {
                kind = Tok::Le;
                len = 2;
            } else {
                kind = Tok::Lt;
            }
            break;
        case '>':
            if (i + 1 < n && src[i + 1] == QLatin1Char('=')) {
                kind = Tok::Ge;
                len = 2;
            } else {
                kind = Tok::Gt;
            }
            break;
        default:
            // Any character not handled above is invalid.
            throw ScriptError(ErrInvalidCharacter, QString(), line);
        }
        push(kind);
        i += len;
    }
    // The trailing Newline terminates the last statement even when the text has no final line
    // break.
    push(Tok::Newline);
    push(Tok::End);
    return out;
}

} // namespace script
