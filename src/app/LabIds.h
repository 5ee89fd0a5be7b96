#pragma once

#include <QDate>
#include <QString>

class ConfigStore;
class Database;
struct ResultRows;

// The ids of a new patient: LABID and PAT_IDX (equal) and the specimen id
// RLABID that the laboratory knows.
struct LabIdRecord
{
    int LABID = 0;
    int PAT_IDX = 0;
    QString RLABID;
};

// Allocates the ids of a new patient from GET_NEXT_IDX. RLABID is built from
// the workstation number, the days since 24 October 2016 (at least four
// digits) and the index modulo 10000 (four digits), read as one decimal
// number and written in base 36 with at least eight characters. Index digits
// this workstation already handed out today (SpecimenIdJournal in the
// program folder: a database made anew, more than 10,000 patients) are
// skipped for the next free ones; the id is written to the journal before it
// is returned. The id is remembered under LAST.LABID. Throws KestrovaError
// when no id can be made.
LabIdRecord AllocateLabId(Database& db, ConfigStore& config, const QString& workstationNo,
                          const QDate& today, const QString& programFolder);

// The query AllocateLabId takes the index from.
QString NextIdxQuery();

// The ids of a new patient from the rows of NextIdxQuery, as AllocateLabId
// makes them (the specimen id written to the journal before it is
// returned), for a caller that runs the query and remembers LAST.LABID in a
// transaction of its own. Throws KestrovaError when no id can be made.
LabIdRecord LabIdsFromNextIdx(const ResultRows& nextIdx, const QString& workstationNo,
                              const QDate& today, const QString& programFolder);

// The decimal digits AllocateLabId turns into RLABID.
QString LabIdDigits(const QString& workstationNo, const QDate& today, qint64 idx);

// Rewrites digits of one base in another with the alphabet
// "0-9A-Za-z" without a lower-case u (61 digits), padding with "0" to the
// minimum length. A character outside the alphabet, or a value beyond a
// signed 64-bit number, gives the empty text.
QString ConvertBase(const QString& digits, int fromBase, int toBase, int minLength);
