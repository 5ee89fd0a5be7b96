/*
 * Reads a patient's barcode groups and record from the database and prints specimen and bag labels
 * through the driver. The patient and procedure operations turn GET_BARCODES rows into label
 * requests and print them one by one, each print rereading the label settings; an error from a
 * query, the settings or the driver propagates to the caller.
 */
#include "printing/LabelOperations.h"

#include "app/ConfigStore.h"
#include "app/labeldriver/Tagwell.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

namespace {

QString text(const ResultRows& rows, int row, const QString& column)
{
    const QVariant v = rows.value(row, column);
    // Null columns read as empty strings.
    return v.isNull() ? QString() : v.toString();
}

int printAll(const LabelSources& sources, const LabelPatient& patient,
             const QList<SpecimenLabelRequest>& labels)
{
    // Each label reads the settings afresh; an error ends the run, and the
    // labels already printed stay printed.
    for (const SpecimenLabelRequest& label : labels)
        PrintSpecimenLabel(sources, patient, label.deptCode, label.stemp, label.procs,
                           patient.rlabid);
    // The count is reached only when every label printed; on an error nothing is returned.
    return int(labels.size());
}

} // namespace

QList<BarcodeGroup> ReadBarcodeGroups(Database& db, int patIdx, const QString* pvtCode)
{
    // With a department code the WHERE clause keeps only that code's rows; both forms pass the
    // patient index as the procedure's argument.
    const ResultRows rows =
        pvtCode ? db.select(QStringLiteral("SELECT * FROM GET_BARCODES(?) WHERE PVT_CODE=?"),
                            {patIdx, *pvtCode})
                : db.select(QStringLiteral("SELECT * FROM GET_BARCODES(?)"), {patIdx});
    QList<BarcodeGroup> groups;
    for (int r = 0; r < rows.rows.size(); ++r)
        groups.append(
            {text(rows, r, QStringLiteral("PVT_CODE")), text(rows, r, QStringLiteral("STEMP")),
             text(rows, r, QStringLiteral("PROCS")), text(rows, r, QStringLiteral("DEPTNAME"))});
    return groups;
}

LabelPatient ReadLabelPatient(Database& db, int patIdx)
{
    const ResultRows rows = db.select(
        QStringLiteral("SELECT PLAST, PNAME, RLABID, EXLABID, SS, SEX, AGE, AGEU FROM PATFILE "
                       "WHERE PAT_IDX=?"),
        {patIdx});
    // No row for the index is an error, unlike the context reader, which returns an empty patient.
    if (rows.isEmpty())
        throw KestrovaError(QStringLiteral("There is no patient %1.").arg(patIdx));
    LabelPatient p;
    p.patIdx = patIdx;
    // Built as last name, a comma and a space, then first name.
    p.patname = text(rows, 0, QStringLiteral("PLAST")) + QStringLiteral(", ") +
                text(rows, 0, QStringLiteral("PNAME"));
    p.rlabid = text(rows, 0, QStringLiteral("RLABID"));
    p.exlabid = text(rows, 0, QStringLiteral("EXLABID"));
    p.ss = text(rows, 0, QStringLiteral("SS"));
    p.sex = text(rows, 0, QStringLiteral("SEX"));
    p.age = text(rows, 0, QStringLiteral("AGE"));
    p.ageu = text(rows, 0, QStringLiteral("AGEU"));
    return p;
}

void PrintSpecimenLabel(const LabelSources& sources, const LabelPatient& patient,
                        const QString& deptCode, const QString& stemp, const QString& procs,
                        const QString& patientId)
{
    PrintSpecimenLabelOn(sources.printer, LabelSettings::read(sources.config), sources.account,
                         patient, deptCode, stemp, procs, patientId);
}

int PrintPatientLabels(const LabelSources& sources, const LabelPatient& patient)
{
    return printAll(sources, patient,
                    SpecimenLabelRequests(ReadBarcodeGroups(sources.db, patient.patIdx)));
}

int PrintProcedureLabels(const LabelSources& sources, const LabelPatient& patient,
                         const QString& pvtCode, const QString& description)
{
    return printAll(sources, patient,
                    ProcedureLabelRequests(ReadBarcodeGroups(sources.db, patient.patIdx, &pvtCode),
                                           description));
}

void PrintBagLabels(const LabelSources& sources, const QString& orderId)
{
    // The time stamp is read from the clock when the label is printed.
    PrintBagLabelOn(sources.printer, LabelSettings::read(sources.config), sources.account, orderId,
                    sources.clock.now());
}
