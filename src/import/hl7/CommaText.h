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

// One value as an item of a quoted comma list: in double quotes, inner double
// quotes doubled, followed by a comma.
void appendQuotedItem(QString& out, QStringView value);
