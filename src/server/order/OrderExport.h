#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;

// ORDER.XML: the order list as the laboratory receives it, one row per
// patient that can be sent (PAT_EXPORT: a name and at least one procedure,
// in LabID order) with 23 columns, the patient's import message as XTRAF.
QString OrderFileName();

// The export query for an account; the account number is checked to be a
// whole number before it becomes part of the text (KestrovaError otherwise).
QString OrderExportQuery(const QString& accountNo);

// What ExportOrderList wrote.
struct OrderExport
{
    bool ok = false;         // something to send: rows, and a first RLABID
    QString error;           // why there is nothing to send, when not ok
    QString orderId;         // the first row's RLABID; "0000" when there is no row
    QList<int> labIds;       // the LabIDs of the rows written, in order
    QStringList specimenIds; // their RLABIDs, in the same order
    // The procedure lines (PATFILEDAILY's IDX) of those patients as they
    // were read with the rows: the lines that were sent.
    QList<int> lineIds;
    // The patients without any procedure line, read just before the rows:
    // on the list when it was exported, never sent.
    QList<int> linelessLabIds;
};

// The order id of no list: between sends, and of an empty export.
QString NoOrderId();

// Reads, in one snapshot of the database, the patients without procedure
// lines, the rows of the account's list and the rows' procedure lines, then
// writes the list's rows to orderFile (ORDER.XML of the program folder,
// replaced in one step) and returns them with the order id. With no row the
// file is left as it was. Throws KestrovaError when the database or the
// file fails.
OrderExport ExportOrderList(Database& db, const QString& accountNo, const QString& orderFile);
