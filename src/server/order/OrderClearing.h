#pragma once

#include <QList>

class TDM;

// Emptying the local order list. Both run in one transaction (all or
// nothing) with the patient list and its lines closed, and reopen them
// afterwards, also when the clearing fails.

// "New Order List": every patient, procedure line and message.
void ClearAllOrders(TDM& dm);

// After a confirmed send: the patients that were sent (the LabIDs of
// ORDER.XML's rows) with their procedure lines and messages, and every
// patient without a procedure line. A patient that was not sent (PAT_EXPORT
// leaves out a patient without a name; a patient may also arrive while the
// list is sent) stays with its lines. Returns how many patients stayed.
int ClearSentOrders(TDM& dm, const QList<int>& sentLabIds);
