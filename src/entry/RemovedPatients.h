#pragma once

#include <QString>
#include <QVariant>

class Database;
class TDM;

// Workstations that share an order list on a server: the patient this
// workstation shows may have left the list meanwhile, sent and cleared by
// another workstation's send (or, without procedure lines, cleared with
// it). What was typed for it is never stored into nothing, and no
// procedure line is stored without its patient.

// Where the current patient (not a new one) stands in the database now.
struct PatientOnList
{
    bool stored = true;    // PATFILE still holds it
    QString sentWithOrder; // when not stored: the order it was sent with, if any
};
PatientOnList CurrentPatientOnList(const TDM& dm);

// The order id a patient was sent with (SENT_PATIENTS); empty when none.
QString OrderOfSentPatient(const Database& db, int labId);

// Stores the current record (being typed or as shown) again as a new
// patient with new ids, parameters included, and makes it the current
// patient; the row of the patient that left goes from the list. Tells the
// user through a notice, naming the old and the new Lab ID and the order
// the old one was sent with. Returns the new patient's RLABID.
QString StoreAgainAsNewPatient(TDM& dm, const PatientOnList& before);

// Adds a procedure line for the patient with PAT_IDX in one transaction that
// first waits for a send of the list another workstation is making, then
// locks the patient's row, so that no send clears the patient while its line
// is stored and no line joins a patient whose list is on its way; false, and
// nothing stored, when the patient is no longer on the list. Throws
// KestrovaError when a send has not ended within half a minute.
bool AddLineToStoredPatient(Database& db, const QVariant& patIdx, const QString& code);
