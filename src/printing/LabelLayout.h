#pragma once

#include "app/ConfigKeys.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ConfigStore;
class TTagwell;

// The label printer's settings, read from the configuration before every
// label so that a change in the printer settings applies to the next one.
struct LabelSettings
{
    int textMargin = 0;    // BARCODE.TEXTMARGIN: x of every text line, in dots
    int barcodeMargin = 0; // BARCODE.BCMARGIN: x of the barcode
    QString preview;       // BARCODE.PREVIEW → ShowForm
    QString driver;        // BARCODE.DRIVER → PrinterType
    QString printer;       // BARCODE.PRINTER → PrinterName
    double width = 0;      // BARCODE.SIZE → BarCodeWidth

    // Reads the six keys, with their catalogue defaults; a margin that is
    // not a whole number or a size that is not a decimal number throws
    // KestrovaError before anything is printed.
    static LabelSettings read(const ConfigStore& config);
    // The catalogue defaults alone (no configuration at hand).
    static LabelSettings defaults();
};

// The patient values a specimen label shows (the current patient record).
struct LabelPatient
{
    int patIdx = 0;
    QString rlabid;
    QString patname; // last name, ", ", first name
    QString exlabid;
    QString ss;
    QString sex;
    QString age;
    QString ageu;
};

// The account values on every label.
struct LabelAccount
{
    QString accountNo;
    QString accountName;
};

// One row of GET_BARCODES: a department code and storage temperature with
// the group's procedures.
struct BarcodeGroup
{
    QString pvtCode;
    QString stemp;
    QString procs;    // "desc1","desc2", (platform/core/CommaText.h reads it)
    QString deptName; // department ids, each followed by a comma
};

// One specimen label to print.
struct SpecimenLabelRequest
{
    QString deptCode;
    QString stemp;
    QString procs;
    friend bool operator==(const SpecimenLabelRequest&, const SpecimenLabelRequest&) = default;
};

// The labels of a patient's groups: one per group, except that a group whose
// department ids contain "RE," gets one label per procedure. With a
// description (the procedure line of "Print One"), such a group only labels
// the procedures that occur in that description.
QList<SpecimenLabelRequest> SpecimenLabelRequests(const QList<BarcodeGroup>& groups);
QList<SpecimenLabelRequest> ProcedureLabelRequests(const QList<BarcodeGroup>& groups,
                                                   const QString& description);

// The bag label's time stamp, "mmm/dd/yyyy HH:NN am/pm" with English month
// names: Mar/05/2024 02:07 pm.
QString BagLabelDateTime(const QDateTime& at);

// Builds and prints one label on the driver: the settings, height 80, type
// "3", StartLabel, the lines, the barcode at y 40, PrintLabel.
void PrintSpecimenLabelOn(TTagwell& printer, const LabelSettings& settings,
                          const LabelAccount& account, const LabelPatient& patient,
                          const QString& deptCode, const QString& stemp, const QString& procs,
                          const QString& patientId);
void PrintBagLabelOn(TTagwell& printer, const LabelSettings& settings, const LabelAccount& account,
                     const QString& orderId, const QDateTime& at);
