/*
 * Adapts the context-free label operations to the application context: it gathers the context's
 * configuration, database, printer, clock and account into label sources and takes the patient and
 * procedure line from the current rows of its datasets.
 */
#include "printing/ContextLabels.h"

#include "app/Tdm.h"

LabelSources LabelSourcesOf(TDM& dm)
{
    // The sources hold references to the context's members, so they must not outlive dm.
    return LabelSources{dm.config(), dm.ibdb, dm.LabelPrinter, dm.clock(),
                        LabelAccount{dm.account.AccountNo, dm.account.AccountName}};
}

LabelPatient CurrentLabelPatient(const TDM& dm)
{
    LabelPatient p;
    const Dataset& pats = dm.tbPats;
    // A closed dataset or one with no current row yields the default patient, patIdx 0 and empty
    // strings.
    if (!pats.isOpen() || pats.currentRow() < 0)
        return p;
    p.patIdx = pats.value(QStringLiteral("PAT_IDX")).toInt();
    p.rlabid = pats.text(QStringLiteral("RLABID"));
    p.patname = pats.text(QStringLiteral("patname"));
    p.exlabid = pats.text(QStringLiteral("EXLABID"));
    p.ss = pats.text(QStringLiteral("SS"));
    p.sex = pats.text(QStringLiteral("SEX"));
    p.age = pats.text(QStringLiteral("AGE"));
    p.ageu = pats.text(QStringLiteral("AGEU"));
    return p;
}

int PrintPatientLabels(TDM& dm)
{
    const LabelPatient patient = CurrentLabelPatient(dm);
    // A patient counts as absent only when the index is 0 and the lab id is empty.
    if (patient.patIdx == 0 && patient.rlabid.isEmpty())
        return 0; // no current patient: nothing to print
    return PrintPatientLabels(LabelSourcesOf(dm), patient);
}

int PrintProcedureLabels(TDM& dm)
{
    const LabelPatient patient = CurrentLabelPatient(dm);
    Dataset& lines = dm.tbPatProcs;
    if ((patient.patIdx == 0 && patient.rlabid.isEmpty()) || !lines.isOpen() ||
        lines.currentRow() < 0)
        return 0; // no current procedure line: nothing to print
    // PVT_CODE selects the groups and DESCRIPTION filters the procedures of RE, groups.
    return PrintProcedureLabels(LabelSourcesOf(dm), patient, lines.text(QStringLiteral("PVT_CODE")),
                                lines.text(QStringLiteral("DESCRIPTION")));
}

void PrintBagLabels(TDM& dm, const QString& orderId)
{
    PrintBagLabels(LabelSourcesOf(dm), orderId);
}

void PrintSpecimenLabel(TDM& dm, const QString& deptCode, const QString& stemp,
                        const QString& procs, const QString& patientId)
{
    PrintSpecimenLabel(LabelSourcesOf(dm), CurrentLabelPatient(dm), deptCode, stemp, procs,
                       patientId);
}
