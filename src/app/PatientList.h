#pragma once

#include "platform/db/Dataset.h"

#include <QStringList>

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
class PatientList
{
public:
    // The part keeps the references; what they name must outlive it. The
    // insurance list is read when a patient is stored.
    PatientList(Database& db, ConfigStore& config, const Account& account, const Clock& clock,
                const QStringList& insuranceList);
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
};
