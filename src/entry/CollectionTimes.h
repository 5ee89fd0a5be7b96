#pragma once

#include "platform/core/CommaText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDM;

// Collection times of the current patient's procedures, kept in XLIST as
// lines "CODE=mm/dd/yyyy hh:nn:ss am/pm".

// The moment written as "mm/dd/yyyy hh:nn:ss am/pm".
QString CollectionStamp(const QDateTime& moment);

// The code and the time of one procedure line as the window shows it,
// with the line's description. The code travels with the item, so codes
// holding "-" and descriptions holding quotes stay whole.
struct CollectionItem
{
    QString code;
    QString time;
    QString description;

    // The shown text: the code right-aligned in eight characters, " - ",
    // the time, " - ", the description.
    QString text() const;
};

// One item per procedure line of the current patient, in the order of the
// lines: the time from timeLines (names without regard to case; now when
// the code has none). The lines are reopened first and left on their first
// row.
QList<CollectionItem> CollectionTimeItems(TDM& dm, const QStringList& timeLines);

// The same items' texts as one comma text: each quoted (inner quotes
// doubled) and followed by a comma, read back with readCommaList of
// platform/core/CommaText.h.
QString CollectionTimeLines(TDM& dm, const QStringList& timeLines);

// "Apply Date/Time": one line "CODE=time" per item, the stamp for the
// ticked ones, the shown time for the others.
QStringList ApplyCollectionTimes(const QList<CollectionItem>& items, const QList<bool>& ticked,
                                 const QString& stamp);

// The time list of the current patient (its XLIST lines).
QStringList PatientTimeLines(const TDM& dm);
// "Close": XLIST := the time lines, and the patient is saved.
void StoreCollectionTimes(TDM& dm, const QStringList& timeLines);
