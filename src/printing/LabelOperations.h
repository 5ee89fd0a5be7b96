#pragma once

#include "printing/LabelLayout.h"

#include <QString>

class ConfigStore;
class Clock;
class Database;
class TTagwell;

// What the label operations read: the configuration (afresh for every
// label), the local database (GET_BARCODES, the patient record), the label
// driver, the clock and the account values of the context.
struct LabelSources
{
    ConfigStore& config;
    Database& db;
    TTagwell& printer;
    const Clock& clock;
    LabelAccount account;
};

// The rows of GET_BARCODES for a patient, optionally of one department code
// only, in the order the procedure returns them.
QList<BarcodeGroup> ReadBarcodeGroups(Database& db, int patIdx, const QString* pvtCode = nullptr);

// The label values of the PATFILE row with this PAT_IDX; throws
// KestrovaError when there is none.
LabelPatient ReadLabelPatient(Database& db, int patIdx);

// One specimen label for a procedure list in the quoted form of PROCS; the
// barcode is the patient id followed by the department code.
void PrintSpecimenLabel(const LabelSources& sources, const LabelPatient& patient,
                        const QString& deptCode, const QString& stemp, const QString& procs,
                        const QString& patientId);

// All specimen labels of the patient: one per group of GET_BARCODES, one per
// procedure in a group whose department ids contain "RE,". The number of
// labels printed.
int PrintPatientLabels(const LabelSources& sources, const LabelPatient& patient);

// The specimen labels of one procedure line's department code; in an "RE,"
// group only the procedures that occur in the line's description. The
// number of labels printed.
int PrintProcedureLabels(const LabelSources& sources, const LabelPatient& patient,
                         const QString& pvtCode, const QString& description);

// One bag label for the order id, stamped with the time of printing.
void PrintBagLabels(const LabelSources& sources, const QString& orderId);
