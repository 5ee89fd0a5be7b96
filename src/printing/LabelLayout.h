#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TTagwell;

// The label printer's settings, read from the configuration before every
// label so that a change in the printer settings applies to the next one.
struct LabelSettings
{
    int textMargin = 20;                        // BARCODE.TEXTMARGIN: x of every text line, in dots
    int barcodeMargin = 50;                     // BARCODE.BCMARGIN: x of the barcode
    QString preview = QStringLiteral("F");      // BARCODE.PREVIEW → ShowForm
    QString driver = QStringLiteral("E");       // BARCODE.DRIVER → PrinterType
    QString printer = QStringLiteral("LABELS"); // BARCODE.PRINTER → PrinterName
    double width = 2.25;                        // BARCODE.SIZE → BarCodeWidth

    // Reads the six keys in this order; a margin that is not a whole number
    // or a size that is not a decimal number throws KestrovaError before
    // anything is printed.
    template <typename GetConfig> static LabelSettings read(GetConfig&& getConfig)
    {
        LabelSettings s;
        s.textMargin =
            wholeNumber(QStringLiteral("BARCODE.TEXTMARGIN"),
                        getConfig(QStringLiteral("BARCODE.TEXTMARGIN"), QStringLiteral("20")));
        s.barcodeMargin =
            wholeNumber(QStringLiteral("BARCODE.BCMARGIN"),
                        getConfig(QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("50")));
        s.preview = getConfig(QStringLiteral("BARCODE.PREVIEW"), QStringLiteral("F"));
        s.driver = getConfig(QStringLiteral("BARCODE.DRIVER"), QStringLiteral("E"));
        s.printer = getConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("LABELS"));
        s.width = decimalNumber(QStringLiteral("BARCODE.SIZE"),
                                getConfig(QStringLiteral("BARCODE.SIZE"), QStringLiteral("2.25")));
        return s;
    }
    static int wholeNumber(const QString& key, const QString& text);
    static double decimalNumber(const QString& key, const QString& text);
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
    QString procs;    // "desc1","desc2",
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

// Splits a comma-separated list whose double-quoted items may hold commas
// and blanks: quotes are removed, "" inside quotes stands for one quote, a
// trailing comma adds no empty item, an unquoted item ends at the first
// blank or comma.
QStringList SplitProcedureList(const QString& list);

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
