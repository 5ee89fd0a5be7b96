/*
 * Reads a comma text into items and writes one value as a quoted item. Reading walks the text
 * once, with a single position p shared by the blank skipper and both item kinds.
 */
#include "import/hl7/CommaText.h"

#include "import/hl7/TextLines.h"

QStringList readCommaList(QStringView text)
{
    QStringList items;
    const qsizetype size = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < size && isBlankChar(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < size) {
        // Inside a quoted item a doubled quote adds one quote and reading goes on. A lone quote
        // closes the item, and a missing closing quote takes the rest of the text.
        if (text[p] == QLatin1Char('"')) {
            // quoted item: up to the next lone double quote (or the end)
            QString item;
            ++p;
            while (p < size) {
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < size && text[p + 1] == QLatin1Char('"')) {
                        item.append(QLatin1Char('"'));
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item.append(text[p]);
                ++p;
            }
            items.append(item);
        } else {
            const qsizetype start = p;
            // An unquoted item stops at a blank or a comma, so "a b" gives two items.
            while (p < size && !isBlankChar(text[p]) && text[p] != QLatin1Char(','))
                ++p;
            items.append(text.sliced(start, p - start).toString());
        }
        skipBlanks();
        // Only one comma is taken per item, so in "a,,c" the second comma is left to start an
        // empty unquoted item. A final comma is taken and the loop then ends without adding an
        // item.
        if (p < size && text[p] == QLatin1Char(',')) {
            ++p;
            skipBlanks();
        }
    }
    return items;
}

void appendQuotedItem(QString& out, QStringView value)
{
    out.append(QLatin1Char('"'));
    qsizetype start = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('"')) {
            // Copies up to and including each quote and adds a second one: a"b becomes "a""b",.
            out.append(value.sliced(start, i + 1 - start));
            out.append(QLatin1Char('"'));
            start = i + 1;
        }
    }
    out.append(value.sliced(start));
    out.append(QLatin1String("\","));
}
