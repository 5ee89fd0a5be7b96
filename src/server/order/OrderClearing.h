#pragma once

#include <QList>

class TDM;

// Emptying the local order list. Both run in one transaction (all or
// nothing) with the patient list and its lines closed, and reopen them
// afterwards, also when the clearing fails.

// "New Order List": every patient, procedure line and message.
void ClearAllOrders(TDM& dm);

// After a confirmed send: the patients that were sent (the LabIDs of
// ORDER.XML's rows) with their procedure lines and messages, and the
// patients of linelessLabIds (without procedure lines when the list was
// exported) that still have none. Any other patient (PAT_EXPORT leaves out
// a patient without a name; another workstation may save one while the
// list is sent) stays with its lines. Returns how many patients stayed.
int ClearSentOrders(TDM& dm, const QList<int>& sentLabIds, const QList<int>& linelessLabIds);
