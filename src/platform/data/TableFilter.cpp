#include "platform/data/TableFilter.h"

#include "platform/core/Error.h"

QDateTime parseDateTimeText(const QString& input)
{
    const QString text = input.trimmed();
    static const QLatin1String formats[] = {
        QLatin1String("yyyy-MM-ddTHH:mm:ss"), QLatin1String("yyyy-MM-ddTHH:mm:ss.zzz"),
        QLatin1String("yyyy-MM-dd HH:mm:ss"), QLatin1String("yyyy-MM-dd"),
        QLatin1String("MM/dd/yyyy HH:mm:ss"), QLatin1String("MM/dd/yyyy HH:mm"),
        QLatin1String("MM/dd/yyyy"),          QLatin1String("M/d/yyyy")};
    for (const QLatin1String& format : formats) {
        const QDateTime dt = QDateTime::fromString(text, format);
        if (dt.isValid())
            return dt;
    }
    return {};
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

int sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
} // namespace

TableFilter TableFilter::parse(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*\[?([A-Za-z_][A-Za-z0-9_$]*)\]?\s*(<>|<=|>=|=|<|>|\blike\b)\s*)"
                       R"(('(?:[^']|'')*'|[-+]?[0-9]+(?:\.[0-9]*)?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        badFilter(text);
    TableFilter f;
    f.column = m.captured(1);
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
        literal = literal.mid(1, literal.size() - 2);
        literal.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    f.literal = literal;
    if (f.op == Op::Like) {
        QString rx;
        for (const QChar c : literal) {
            if (c == QLatin1Char('%'))
                rx += QStringLiteral(".*");
            else if (c == QLatin1Char('_'))
                rx += QLatin1Char('.');
            else
                rx += QRegularExpression::escape(QString(c));
        }
        f.pattern = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    }
    return f;
}

bool TableFilter::matches(const QVariant& value, FieldType type) const
{
    if (!value.isValid() || value.isNull())
        return false;
    if (op == Op::Like)
        return pattern.match(value.toString()).hasMatch();

    int order = 0;
    if (isNumberType(type)) {
        bool ok = false;
        const double wanted = literal.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        order = sign(value.toDouble() - wanted);
    } else if (type == FieldType::Date || type == FieldType::DateTime) {
        const QDateTime wanted = parseDateTimeText(literal);
        if (!wanted.isValid())
            return false;
        const QDateTime have = value.typeId() == QMetaType::QDate
                                   ? QDateTime(value.toDate(), QTime(0, 0))
                                   : value.toDateTime();
        order = have < wanted ? -1 : (wanted < have ? 1 : 0);
    } else if (type == FieldType::Boolean) {
        const QString l = literal.trimmed().toLower();
        const bool wanted =
            l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("t");
        order = int(value.toBool()) - int(wanted);
    } else {
        order = value.toString().compare(literal, Qt::CaseInsensitive);
    }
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
