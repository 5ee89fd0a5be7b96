/*
 * The program's comma-list reader and its two writers. readCommaList gathers what forEachCommaItem
 * hands out, and quotedItem reads one quoted item for it. appendQuotedItem writes one quoted item,
 * and joinCommaText writes a whole list.
 */
#include "platform/core/CommaText.h"

QStringView commatext::quotedItem(QStringView text, qsizetype& p, QString& scratch)
{
    // up to the next lone double quote (or the end); two stand for one
    const qsizetype start = ++p;
    const qsizetype size = text.size();
    bool doubled = false;
    while (p < size) {
        if (text[p] == QLatin1Char('"')) {
            if (p + 1 < size && text[p + 1] == QLatin1Char('"')) {
                doubled = true;
                p += 2;
                continue;
            }
            break;
        }
        ++p;
    }
    const QStringView item = text.sliced(start, p - start);
    if (p < size)
        ++p; // the closing quote
    // Without doubled quotes the item is a view into `text`, so nothing is copied. With them it is
    // copied into `scratch` with each pair made one, and the view then points into `scratch`.
    if (!doubled)
        return item;
    scratch = item.toString();
    scratch.replace(QLatin1String("\"\""), QLatin1String("\""));
    return scratch;
}

QStringList readCommaList(QStringView text)
{
    QStringList items;
    // Each item is copied at once, because a view into `scratch` is overwritten by the next quoted
    // item.
    forEachCommaItem(text, [&](QStringView item) { items.append(item.toString()); });
    return items;
}

void appendQuotedItem(QString& out, QStringView value)
{
    out.append(QLatin1Char('"'));
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('"')) {
            out.append(value.sliced(start, i + 1 - start));
            out.append(QLatin1Char('"'));
            start = i + 1;
        }
    }
    out.append(value.sliced(start));
    out.append(QLatin1String("\","));
}

QString joinCommaText(const QStringList& items)
{
    QStringList out;
    for (const QString& item : items) {
        // An item is quoted only when it holds a space, a comma or a double quote: a"b is written
        // as "a""b". Items are joined with no trailing comma, unlike appendQuotedItem.
        if (item.contains(QLatin1Char(' ')) || item.contains(QLatin1Char(',')) ||
            item.contains(QLatin1Char('"'))) {
            QString quoted = item;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            out << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            out << item;
        }
    }
    return out.join(QLatin1Char(','));
}
