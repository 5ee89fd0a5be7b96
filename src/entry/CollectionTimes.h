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

// One quoted item per procedure line of the current patient, in the order
// of the lines, each followed by a comma (read back with readCommaList of
// platform/core/CommaText.h): the code right-aligned in eight
// characters, " - ", the time from timeLines (names without regard to case;
// now when the code has none), " - ", the description. The lines are
// reopened first and left on their first row.
QString CollectionTimeLines(TDM& dm, const QStringList& timeLines);

// The code and the time of a shown item.
struct CollectionItem
{
    QString code;
    QString time;
};
CollectionItem SplitCollectionItem(const QString& item);

// "Apply Date/Time": one line per item, the stamp for the ticked ones, the
// shown time for the others.
QStringList ApplyCollectionTimes(const QStringList& items, const QList<bool>& ticked,
                                 const QString& stamp);

// The time list of the current patient (its XLIST lines).
QStringList PatientTimeLines(const TDM& dm);
// "Close": XLIST := the time lines, and the patient is saved.
void StoreCollectionTimes(TDM& dm, const QStringList& timeLines);
