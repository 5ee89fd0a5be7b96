#pragma once

#include "platform/db/DatabaseEvents.h"
#include "platform/db/Dataset.h"

#include <QStringList>
#include <QTimer>

class Clock;
class ConfigStore;
class Database;
struct Account;

// Order entry's part of the context: the patient list, the current patient's
// procedure lines and the procedure catalogue, with the rules that run on
// the patient list. The rules are in place from the start, for every
// context: a new record gets its ids (AllocateLabId); before a post PARAMS
// is built from the parameter grid, the names are trimmed and PAYERID
// follows INSID; when the current patient changes, the grid shows its
// PARAMS and its procedure lines are reopened.
//
// The list follows what other workstations on the same database (and other
// connections of this program, such as an import) store and remove: the
// database posts ChangeEvent when such a change commits, and the open list
// reads itself again shortly after, keeping the current patient current and
// whatever is being typed into it (RefreshFromDatabase). The event arrives
// through the event loop; a program without one (the tool) just never
// refreshes.
class PatientList
{
public:
    // The event the triggers of the patient and procedure-line tables post.
    static constexpr const char* ChangeEvent = "PATIENT_LIST_CHANGED";

    // The part keeps the references; what they name must outlive it. The
    // insurance list is read when a patient is stored, the program folder
    // (where the specimen ids are recorded) when one is created.
    PatientList(Database& db, ConfigStore& config, const Account& account, const Clock& clock,
                const QStringList& insuranceList, const QString& programFolder);
    PatientList(const PatientList&) = delete;
    PatientList& operator=(const PatientList&) = delete;

    Dataset tbPats;     // the patient list
    Dataset tbPatProcs; // the current patient's procedure lines
    Dataset tbProcs;    // the procedure catalogue
    // The parameter grid's nine value cells of the current patient.
    QStringList paramValues;

    // Opens the patient list, the current patient's lines and the catalogue
    // in its default order; closes them again.
    void Open();
    void Close();
    // Reopens the current patient's procedure lines.
    void RefreshProcedureLines();
    // Reads the patient list and the current patient's procedure lines
    // again, keeping the current patient, its unsaved typing and the current
    // line. While the list is busy (an operation walks it or holds a
    // transaction, or a question about the current patient is open) it
    // waits and tries again when that is over. Throws KestrovaError when the
    // database refuses; the list keeps the rows it had.
    void RefreshFromDatabase();
    // True while the open list hears of other connections' changes; when
    // the database would not deliver them, ListeningError says why.
    bool ListensForChanges() const { return events_.subscribed(); }
    const QString& ListeningError() const { return listeningError_; }

private:
    void refreshSoon(int milliseconds);
    void refreshNow();

    Database& db_;
    DatabaseEvents events_;
    QTimer refreshTimer_;
    QString listeningError_;
};
