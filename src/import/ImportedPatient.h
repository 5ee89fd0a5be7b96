#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct ImportSession;

// A patient that an order file gives, as it is written to PATFILE, with
// its procedure codes and its message.
struct ImportedPatient
{
    QString pname;
    QString plast;
    QString bdate; // "mm/dd/yyyy"; empty leaves BDATE NULL
    QString sex;
    int age = 0;
    QString ageu;
    QString mc;
    QString physician;
    QString exlabid;
    QString location;
    QString room;
    QString ss;
    QString notes;
    QString params;
    // HL7 files also give the insurance values and the collection times.
    bool hl7 = false;
    QString insid;
    QString payerid;
    QString memberid;
    QString xlist;

    QStringList codes; // one PROCEDURES_ADD each, in order
    QString message;   // stored in MESSAGES when not blank
};

// Cuts the values that would not fit their PATFILE column or the order
// export's output (PAT_EXPORT: SEX 1 and SS 11 characters; the export cuts
// "last, first" to 40 itself), logging one line for each value cut. A birth date that
// is not an mm/dd/yyyy date is logged and left empty.
void ClipToColumns(ImportedPatient& patient, const std::function<void(const QString&)>& log);

// The code texts of the order export (each code followed by "|") hold at
// most this many characters.
constexpr int kExportCodesLength = 400;
qsizetype ExportCodesLength(const QStringList& codes);

// How long the import's writes of one file may wait for rows another
// connection holds locked.
constexpr int kImportLockWaitSeconds = 10;

// Runs the writes of one order file (up to their commit) within the lock
// wait limit; when it is reached they fail with a KestrovaError saying so,
// and nothing of them is kept.
class Database;
void WithinLockWait(Database& db, const std::function<void()>& writes);

// Stores the patient in one transaction (the session's, else one of its
// own) and commits it: new ids (NextLabId), the PATFILE row, one procedure
// line per code, the message, and the order file's record when the session
// has one. Nothing is kept when any of it fails. Returns the new LABID.
int StoreImportedPatient(ImportSession& session, const ImportedPatient& patient);

// The last step of both imports for a patient that passed: its values
// clipped to fit (ClipToColumns), the patient stored (StoreImportedPatient),
// the line "Patient imported : " and the name, then with autoPrint its
// labels. A printer error is logged; the patient stays stored.
void ImportPatient(ImportSession& session, ImportedPatient& patient, const QString& name,
                   bool autoPrint);
