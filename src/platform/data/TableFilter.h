#pragma once

#include "platform/data/MemTable.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

// Reads dates as the program writes and receives them: "mm/dd/yyyy",
// "yyyy-mm-dd", either with a time, and the document form
// "yyyy-mm-ddThh:nn:ss". Invalid when it is none of these.
QDateTime parseDateTimeText(const QString& text);
// The same as a date and a time (00:00 when the text has none); false when
// the text is not such a date.
bool parseDateTimeParts(const QString& text, QDate& date, QTime& time);

// One filter condition on a column: NAME op 'text' or NAME op number, op
// one of = <> < > <= >= like. Text compares without regard to case; dates
// and numbers compare as such; a null value never passes.
struct TableFilter
{
    enum class Op
    {
        Equal,
        NotEqual,
        Less,
        Greater,
        LessOrEqual,
        GreaterOrEqual,
        Like
    };
    QString column;
    Op op = Op::Equal;
    QString literal;
    QRegularExpression pattern; // for like

    // Throws KestrovaError when the text is not such a condition.
    static TableFilter parse(const QString& text);
    bool matches(const QVariant& value, FieldType type) const;
};
