#pragma once

#include <QList>
#include <QString>

class Database;

// The record of the order ids posted to "/ORDER" and of those whose
// confirmed list was then cleared, kept twice:
// - SENT_ORDERS.TXT in the program folder, one line each ("POSTED id",
//   "CLEARED id"), appended and flushed to the disk before the step they
//   stand for goes on; it survives a database made anew;
// - the table SENT_ORDERS of the database, which every workstation of a
//   shared order list reads, so that a send one workstation left between
//   posting and clearing is finished by the next send of any of them; its
//   cleared rows hold the copy of the list that was sent, and SENT_PATIENTS
//   the order each cleared patient went with (entry/RemovedPatients.h reads
//   it).
// Together they tell the send whether a confirmation the laboratory already
// holds under an id belongs to a list that is still waiting for it.
QString SentOrdersFileName();

enum class SentOrderState
{
    Unknown, // never posted from this program folder or this database
    Posted,  // posted; no confirmed list of it was cleared
    Cleared, // its confirmed list was cleared: the id is spent
};

// recordFile below is the program folder's SENT_ORDERS.TXT, as resolved
// there.

// The state of the order id: cleared when either record says so, else
// posted when either does.
SentOrderState SentOrderStateOf(const Database& db, const QString& recordFile,
                                const QString& orderId);

// Appends "POSTED id" and waits until it is on the disk, then records the
// id in the database with the workstation; throws KestrovaError when either
// cannot be written (then nothing may be sent).
void RecordOrderPosted(Database& db, const QString& recordFile, const QString& orderId,
                       const QString& workstation);

// A patient that went with a confirmed list.
struct SentPatient
{
    int labId = 0;
    QString rlabid;
};

// In the transaction that clears the confirmed list: the order id is
// cleared, with its confirmation id and the copy of the list (the bytes of
// the dataset document), and each patient sent is named with it.
void RecordOrderClearedInDatabase(Database& db, const QString& orderId, qint64 confirmationId,
                                  const QByteArray& sentList, const QList<SentPatient>& patients);

// Appends "CLEARED id" to the program folder's record; false when it could
// not be written.
bool RecordOrderCleared(const QString& recordFile, const QString& orderId);
