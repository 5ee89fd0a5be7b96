#pragma once

#include <QString>

// SENT_ORDERS.TXT in the program folder: the order ids this program folder
// posted to "/ORDER" and those whose confirmed list it then cleared, one
// line each ("POSTED id", "CLEARED id"), appended and flushed to the disk
// before the step they stand for goes on. It survives a database made anew
// and tells the send whether a confirmation the laboratory already holds
// under an id belongs to a list of this folder that is still waiting for
// its confirmation.
QString SentOrdersFileName();

enum class SentOrderState
{
    Unknown, // never posted from this program folder
    Posted,  // posted; no confirmed list of it was cleared
    Cleared, // its confirmed list was cleared: the id is spent
};

// The state of the order id in the program folder's record.
SentOrderState SentOrderStateOf(const QString& exeDir, const QString& orderId);

// Appends "POSTED id" and waits until it is on the disk; throws
// KestrovaError when it cannot be written (then nothing may be sent).
void RecordOrderPosted(const QString& exeDir, const QString& orderId);
// Appends "CLEARED id"; false when it could not be written.
bool RecordOrderCleared(const QString& exeDir, const QString& orderId);
