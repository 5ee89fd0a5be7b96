/*
 * Parses date and time text and single-column filter conditions, and tests a field value against
 * such a condition. TableFilter::parse splits "COLUMN op literal" with one regular expression and
 * unquotes the literal. For like, it also turns the literal into an anchored regular expression.
 * matches reduces the value and the literal to one order of -1, 0 or 1, chosen by the field's
 * type, and maps that order onto the operator. Date literals go through parseDateTimeText, which
 * relies on parseDateTimeParts and the fixed-width digit readers above it.
 */
#include "platform/data/TableFilter.h"

#include "platform/core/Error.h"

namespace {
// Reads exactly count decimal digits starting at from into out. It returns false, with out
// untouched, when the span runs past the text or holds a non-digit. Callers read at most four
// digits, so n cannot overflow; a count of zero yields 0.
bool number(QStringView s, qsizetype from, qsizetype count, int& out)
{
    if (from + count > s.size())
        return false;
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
    }
    out = n;
    return true;
}

// hh:nn[:ss] at a position, to the end of the text (fractions of seconds
// after a "." are ignored).
bool timeAt(QStringView s, qsizetype at, QTime& time)
{
    int h = 0, mi = 0, sec = 0;
    // number checks its own bounds, so the hour digits are confirmed first; the size test then
    // guards the read of the colon at at+2 and the minute digits.
    if (!number(s, at, 2, h) || s.size() < at + 5 || s[at + 2] != u':' || !number(s, at + 3, 2, mi))
        return false;
    qsizetype end = at + 5;
    // Anything after hh:nn must be ":ss". After the seconds only a "." may follow, and the rest of
    // the text is then not read.
    if (s.size() > end) {
        if (s[end] != u':' || !number(s, end + 1, 2, sec))
            return false;
        end += 3;
        if (s.size() > end && s[end] != u'.')
            return false;
    }
    // QTime refuses out-of-range parts such as an hour of 25 or a minute of 60, so isValid turns
    // those into a failed parse.
    time = QTime(h, mi, sec);
    return time.isValid();
}
} // namespace

bool parseDateTimeParts(const QString& input, QDate& date, QTime& time)
{
    // Leading and trailing spaces are dropped first, so every index below counts from the first
    // non-space character.
    const QStringView s = QStringView(input).trimmed();
    int y = 0, m = 0, d = 0;
    qsizetype rest = 0;
    // The fixed forms are told apart by separator positions: "-" at 4 and 7 is yyyy-mm-dd, "/" at
    // 2 and 5 is mm/dd/yyyy. Both are 10 characters, so rest marks where an optional time starts.
    if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-' && number(s, 0, 4, y) &&
        number(s, 5, 2, m) && number(s, 8, 2, d)) {
        rest = 10; // yyyy-mm-dd, the document form
    } else if (s.size() >= 10 && s[2] == u'/' && s[5] == u'/' && number(s, 0, 2, m) &&
               number(s, 3, 2, d) && number(s, 6, 4, y)) {
        rest = 10; // mm/dd/yyyy, the program's own form
    } else {
        // m/d/yyyy without leading zeros
        const QDate loose = QDate::fromString(s.toString(), QStringLiteral("M/d/yyyy"));
        // The loose form must match the whole text, so it takes no time part and the time is
        // midnight.
        if (!loose.isValid())
            return false;
        date = loose;
        time = QTime(0, 0);
        return true;
    }
    // QDate validates what the digits produced, so a month of 13 or a day past the month's end
    // fails here.
    date = QDate(y, m, d);
    if (!date.isValid())
        return false;
    time = QTime(0, 0);
    if (s.size() == rest)
        return true;
    // A time must be set off by "T" or a space. For a 16-character "yyyy-mm-ddThh:nn", the
    // separator is at 10 and timeAt reads hh at 11, the colon at 13 and nn at 14, ending at 16,
    // the text's length.
    if (s[rest] != u'T' && s[rest] != u' ')
        return false;
    return timeAt(s, rest + 1, time);
}

QDateTime parseDateTimeText(const QString& input)
{
    QDate date;
    QTime time;
    if (!parseDateTimeParts(input, date, time))
        return {};
    // A default QDateTime is invalid and tells callers the text is no recognised date.
    return QDateTime(date, time);
}

namespace {
[[noreturn]] void badFilter(const QString& text)
{
    throw KestrovaError(QStringLiteral("Cannot read the filter \"%1\"").arg(text));
}

bool isNumberType(FieldType t)
{
    switch (t) {
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::UInt8:
    case FieldType::UInt16:
    case FieldType::UInt32:
    case FieldType::UInt64:
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Numeric:
        return true;
    default:
        return false;
    }
}

// Signum of a difference, used as the comparison order for numbers.
int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
} // namespace

TableFilter TableFilter::parse(const QString& text)
{
    // Accepts an identifier, optionally in square brackets, then one operator; like counts only as
    // a whole word, in any case. The literal is either a single-quoted string with doubled quotes
    // inside or a signed decimal number, and anything after it fails the match. Being static, the
    // expression is compiled once.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*\[?([A-Za-z_][A-Za-z0-9_$]*)\]?\s*(<>|<=|>=|=|<|>|\blike\b)\s*)"
                       R"(('(?:[^']|'')*'|[-+]?[0-9]+(?:\.[0-9]*)?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        badFilter(text);
    TableFilter f;
    f.column = m.captured(1);
    // Lower-casing lets "LIKE" and "Like" reach the final else; the other operators hold no
    // letters.
    const QString op = m.captured(2).toLower();
    if (op == QLatin1String("="))
        f.op = Op::Equal;
    else if (op == QLatin1String("<>"))
        f.op = Op::NotEqual;
    else if (op == QLatin1String("<"))
        f.op = Op::Less;
    else if (op == QLatin1String(">"))
        f.op = Op::Greater;
    else if (op == QLatin1String("<="))
        f.op = Op::LessOrEqual;
    else if (op == QLatin1String(">="))
        f.op = Op::GreaterOrEqual;
    else
        f.op = Op::Like;
    QString literal = m.captured(3);
    if (literal.startsWith(QLatin1Char('\''))) {
        // Strips the surrounding quotes and turns each doubled quote into one, so 'it''s' becomes
        // it's.
        literal = literal.mid(1, literal.size() - 2);
        literal.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    f.literal = literal;
    if (f.op == Op::Like) {
        QString rx;
        // Each character becomes regex text: % any run, _ one character, and everything else
        // escaped, so a dot in the literal matches only a dot. The literal 'ab%' gives ab.* for
        // the whole value.
        for (const QChar c : literal) {
            if (c == QLatin1Char('%'))
                rx += QStringLiteral(".*");
            else if (c == QLatin1Char('_'))
                rx += QLatin1Char('.');
            else
                rx += QRegularExpression::escape(QString(c));
        }
        // Anchoring makes like test the whole value, and dot-matches-everything lets % and _ span
        // line breaks; case is ignored as for the other text comparisons.
        f.pattern = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    }
    return f;
}

bool TableFilter::matches(const QVariant& value, FieldType type) const
{
    // A missing or null value fails every operator, <> included.
    if (!value.isValid() || value.isNull())
        return false;
    // like compares the value's text form whatever the column type.
    if (op == Op::Like)
        return pattern.match(value.toString()).hasMatch();

    int order = 0;
    if (isNumberType(type)) {
        bool ok = false;
        // A literal that is not a number fails the test instead of throwing. A value of 5 against
        // a literal of 3 gives sign(2) = 1.
        const double wanted = literal.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        order = sign(value.toDouble() - wanted);
    } else if (type == FieldType::Date || type == FieldType::DateTime) {
        const QDateTime wanted = parseDateTimeText(literal);
        if (!wanted.isValid())
            return false;
        // A QDate value is lifted to midnight so it compares with a literal that may carry a time.
        const QDateTime have = value.typeId() == QMetaType::QDate
                                   ? QDateTime(value.toDate(), QTime(0, 0))
                                   : value.toDateTime();
        order = have < wanted ? -1 : (wanted < have ? 1 : 0);
    } else if (type == FieldType::Boolean) {
        const QString l = literal.trimmed().toLower();
        // Only true, 1 and t, in any case, mean true; any other literal is false. The difference
        // of the two bools is -1, 0 or 1, so true orders above false.
        const bool wanted =
            l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("t");
        order = int(value.toBool()) - int(wanted);
    } else {
        // Other types compare as case-insensitive text, giving a negative, zero or positive order.
        order = value.toString().compare(literal, Qt::CaseInsensitive);
    }
    // Each comparison operator tests the sign of order. like returned earlier, so its case only
    // falls through to false.
    switch (op) {
    case Op::Equal:
        return order == 0;
    case Op::NotEqual:
        return order != 0;
    case Op::Less:
        return order < 0;
    case Op::Greater:
        return order > 0;
    case Op::LessOrEqual:
        return order <= 0;
    case Op::GreaterOrEqual:
        return order >= 0;
    case Op::Like:
        break;
    }
    return false;
}
