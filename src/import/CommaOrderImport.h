#pragma once

#include <QString>
#include <QStringList>

struct ImportSession;
struct OrderFile;

// The first line of a comma-separated order file: its fields, and the
// message of the trailer "XTRAF|" (any letter case) when there is one. The
// line is cut just before the character in front of the marker (normally
// the comma after the last field). Fields are read as a comma list: an item
// in double quotes may hold commas and blanks (two double quotes stand for
// one); any other item ends at a comma, a blank or a control character.
// Double quotes left in a field are removed.
struct CommaOrderLine
{
    QStringList fields;
    QString message;
};
CommaOrderLine ReadCommaOrderLine(const QString& line);

// The date of a birth date field that also gives a time ("06/20/1980 10:30"
// gives "06/20/1980"); any other field as it is.
QString BirthDatePart(const QString& field);
// True when the text is a date as the order file writes it (mm/dd/yyyy).
bool IsImportDate(const QString& text);

// A line with fewer fields is not an order.
constexpr int kCommaOrderFields = 24;

// A comma-separated order file as one patient: positions 0 to 22 hold the
// patient's values (through the rules of IMPORT.INI, section
// "VALIDATION2"), 23 on one procedure code each. Only the first line
// counts; further lines are logged as ignored. A patient that passes every
// test and has at least one known procedure is stored with its procedure
// lines and its message, in one transaction. True when a patient was stored.
bool ImportCommaFile(ImportSession& session, const OrderFile& file, bool autoPrint);
