#pragma once

#include <QList>
#include <functional>

class Database;
class PatientList;
class TDM;

// Emptying the local order list. Both run in one transaction (all or
// nothing) with the patient list and its lines closed, and reopen them
// afterwards, also when the clearing fails.

// "New Order List": every patient, procedure line and message.
void ClearAllOrders(TDM& dm);

// After a confirmed send: the procedure lines that were sent (sentLineIds),
// then the patients that were sent (the LabIDs of ORDER.XML's rows) and
// the patients of linelessLabIds (without procedure lines when the list was
// exported) that have no line left, with their messages. Any other patient
// (PAT_EXPORT leaves out a patient without a name; another workstation may
// save one, or add a line to a sent patient, while the list is sent) stays
// with its lines. alsoRecord runs last in the same transaction. Returns how
// many patients stayed.
int ClearSentOrders(Database& db, PatientList& patients, const QList<int>& sentLabIds,
                    const QList<int>& sentLineIds, const QList<int>& linelessLabIds,
                    const std::function<void()>& alsoRecord = {});
