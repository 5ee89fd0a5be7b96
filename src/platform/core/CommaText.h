#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Reads a comma list the way the program's settings and lookups write them:
// items are separated by commas; an item not in double quotes also ends at a
// blank; an item in double quotes may hold commas and blanks, and two double
// quotes inside it stand for one. Blanks around items are skipped. A
// trailing comma adds no item, and an empty or blank text gives no items.
//   PID.5.2,PID.5.3   -> PID.5.2 | PID.5.3
//   "A, B","C",       -> A, B | C
//   a b,,c            -> a | b | (empty) | c
QStringList readCommaList(QStringView text);

// The same reading, handing each item to itemFn(QStringView) without
// copying items that hold no doubled quotes.
template <typename ItemFn> void forEachCommaItem(QStringView text, ItemFn&& itemFn);

namespace commatext {
// Reads the quoted item starting at text[p] (a double quote); returns it and
// moves p past its closing quote. `scratch` holds it when it had to be
// copied.
QStringView quotedItem(QStringView text, qsizetype& p, QString& scratch);
} // namespace commatext

template <typename ItemFn> void forEachCommaItem(QStringView text, ItemFn&& itemFn)
{
    const qsizetype size = text.size();
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < size && text[p].unicode() <= u' ')
            ++p;
    };
    QString scratch;
    skipBlanks();
    while (p < size) {
        if (text[p] == QLatin1Char('"')) {
            itemFn(commatext::quotedItem(text, p, scratch));
        } else {
            const qsizetype start = p;
            while (p < size && text[p].unicode() > u' ' && text[p] != QLatin1Char(','))
                ++p;
            itemFn(text.sliced(start, p - start));
        }
        skipBlanks();
        if (p < size && text[p] == QLatin1Char(',')) {
            ++p;
            skipBlanks();
        }
    }
}

// One value as an item of a quoted comma list: in double quotes, inner double
// quotes doubled, followed by a comma.
void appendQuotedItem(QString& out, QStringView value);

// A list as one comma text, the form of the server list WEB.URLLIST: items
// joined by commas, an item that holds blanks, commas or double quotes
// enclosed in double quotes with inner quotes doubled.
QString joinCommaText(const QStringList& items);
