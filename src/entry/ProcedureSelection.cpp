/*
 * Reads and changes the procedure catalogue tbProcs and the current patient's procedure lines in
 * PATFILEDAILY. Additions go through AddLineToStoredPatient, which refuses a patient PATFILE no
 * longer holds. AddProcedure and AddSelectedProcedures then either refuse with the sent-patient
 * notice or store the patient again as new and add to that one. Each change ends with
 * RefreshPatientProcedures, so the lines view follows the database; counts and lookups ask dm.ibdb
 * directly.
 */
#include "entry/ProcedureSelection.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/RemovedPatients.h"
#include "platform/core/Error.h"

#include <exception>

namespace {
// A null QVariant when the list is closed or has no current row.
QVariant currentPatIdx(const TDM& dm)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return {};
    return dm.tbPats.value(QStringLiteral("PAT_IDX"));
}
} // namespace

QString CatalogueStatement()
{
    return QStringLiteral("select * from v_procedures");
}

CatalogueOrder CatalogueOrderOf(int tab)
{
    // Any tab but 1 and 2, tab 0 included, sorts by description.
    switch (tab) {
    case 1:
        return {QStringLiteral("COUNTER"), Qt::DescendingOrder};
    case 2:
        return {QStringLiteral("GENERICCODE"), Qt::AscendingOrder};
    default:
        return {QStringLiteral("DESCRIPTION"), Qt::AscendingOrder};
    }
}

void SortCatalogue(TDM& dm, int tab)
{
    // The statement and the row order are set while the dataset is closed; open() then loads it in
    // the tab's order.
    dm.tbProcs.close();
    dm.tbProcs.setSelectSql(CatalogueStatement());
    const CatalogueOrder order = CatalogueOrderOf(tab);
    dm.tbProcs.setRowOrder(order.field, order.order);
    dm.tbProcs.open();
}

bool SearchCatalogue(TDM& dm, int tab, const QString& text)
{
    if (!dm.tbProcs.isOpen())
        return false;
    // The lookups stop at the first hit through ||. With "CB" typed on tab 0, a code equal to "CB"
    // wins over a description starting "CB", which wins over a code starting "CB"; an empty text
    // skips the exact lookup.
    const QString code = QStringLiteral("GENERICCODE");
    if (tab == 2)
        return dm.tbProcs.locate(code, text, Dataset::PartialKey);
    // a code typed whole wins; else descriptions, then the beginnings of codes
    return (!text.isEmpty() && dm.tbProcs.locate(code, text)) ||
           dm.tbProcs.locate(QStringLiteral("DESCRIPTION"), text, Dataset::PartialKey) ||
           dm.tbProcs.locate(code, text, Dataset::PartialKey);
}

bool IsOrdered(const TDM& dm, const QString& code)
{
    const QVariant patIdx = currentPatIdx(dm);
    if (patIdx.isNull() || code.isEmpty())
        return false;
    // Counts the patient's lines with that code, and any count above 0 means ordered; no patient
    // or an empty code gives false before the query.
    return dm.ibdb
               .select(QStringLiteral("select count(*) as N from PATFILEDAILY where PAT_IDX=? "
                                      "and GENERICCODE=cast(? as varchar(1000))"),
                       {patIdx, code})
               .value(0, QStringLiteral("N"))
               .toInt() > 0;
}

AddOutcome AddProcedure(TDM& dm, const QString& code)
{
    // The demographics are tested before the code, so an incomplete patient gets the notice even
    // when no code was given.
    if (!DemographicsComplete(dm)) {
        ShowIncompleteDemographics(dm);
        return AddOutcome::Incomplete;
    }
    if (code.isEmpty())
        return AddOutcome::NoProcedure;
    // Stores a patient still being typed before IsOrdered and the addition look it up by PAT_IDX
    // in the database.
    SavePatient(dm);
    if (IsOrdered(dm, code))
        return AddOutcome::AlreadyOrdered;
    // False means PATFILE no longer holds the patient. A sent patient is refused; any other is
    // stored again with new ids, and currentPatIdx is read again because the current record is now
    // the new patient.
    if (!AddLineToStoredPatient(dm.ibdb, currentPatIdx(dm), code)) {
        const PatientOnList on = CurrentPatientOnList(dm);
        if (!on.sentWithOrder.isEmpty()) {
            ShowPatientAlreadySent(dm, on.sentWithOrder);
            return AddOutcome::AlreadySent;
        }
        StoreAgainAsNewPatient(dm, on);
        if (!AddLineToStoredPatient(dm.ibdb, currentPatIdx(dm), code))
            throw KestrovaError(QStringLiteral("The patient left the order list again while the "
                                               "procedure %1 was added: nothing was added.")
                                    .arg(code));
    }
    dm.RefreshPatientProcedures();
    return AddOutcome::Added;
}

void ShowPatientAlreadySent(TDM& dm, const QString& orderId)
{
    dm.ShowNotice(QStringLiteral("Procedure not added"),
                  QStringLiteral("The patient %1 (Lab ID %2) was already sent to the laboratory "
                                 "with the order %3 by another workstation, so no procedure can be "
                                 "added to it. Nothing was added; enter a new patient for further "
                                 "procedures.")
                      .arg(dm.tbPats.text(QStringLiteral("patname")),
                           dm.tbPats.text(QStringLiteral("RLABID")), orderId));
}

QString AddedNotice(AddOutcome outcome, const QString& code, const QString& description)
{
    const QString procedure = QStringLiteral("%1 \u2013 %2").arg(code, description);
    switch (outcome) {
    case AddOutcome::Added:
        return QStringLiteral("Added ") + procedure;
    case AddOutcome::AlreadyOrdered:
        return procedure + QStringLiteral(" already ordered");
    case AddOutcome::AlreadySent:
        return procedure + QStringLiteral(" not added: the patient was already sent");
    // Incomplete and NoProcedure have no line of their own: the first already showed its notice,
    // and the second added nothing.
    case AddOutcome::Incomplete:
    case AddOutcome::NoProcedure:
        break;
    }
    return {};
}

void DeleteProcedures(TDM& dm, const QString& mode)
{
    const QVariant patIdx = currentPatIdx(dm);
    QString code = mode;
    // "ALL" is passed on unchanged as the code. Any other mode takes the current line's code, and
    // an empty code, as with no current line, executes nothing.
    if (mode != QStringLiteral("ALL"))
        code = dm.tbPatProcs.isOpen() && dm.tbPatProcs.currentRow() >= 0
                   ? dm.tbPatProcs.text(QStringLiteral("GENERICCODE"))
                   : QString();
    if (!patIdx.isNull() && !code.isEmpty())
        dm.ibdb.executeProcedure(QStringLiteral("PROCEDURES_DELETE_ONE"), {patIdx, code});
    // Refreshed in every case, so the view matches the database even when nothing was deleted.
    dm.RefreshPatientProcedures();
}

int CountUsedProcedures(const TDM& dm)
{
    // count(genericcode) counts only the rows whose code is not null.
    const ResultRows r = dm.ibdb.select(
        QStringLiteral("select count(genericcode) as N from PROCEDURES where COUNTER>0"));
    return r.value(0, QStringLiteral("N")).toInt();
}

QString ProcedureCodeQuery()
{
    return QStringLiteral(
        "Select genericcode from procedures where genericcode=cast(? as varchar(1000))");
}

QString FindProcedureCode(const TDM& dm, const QString& code)
{
    const ResultRows r = dm.ibdb.select(ProcedureCodeQuery(), {code});
    return r.isEmpty() ? QString() : r.value(0, QStringLiteral("GENERICCODE")).toString();
}

QList<SelectionItem> SelectionItems(const TDM& dm, bool byDescription)
{
    const ResultRows r = dm.ibdb.select(
        byDescription
            ? QStringLiteral("select * from v_procedures where counter>0 order by description")
            : QStringLiteral("select * from v_procedures where counter>0 order by counter desc"));
    QList<SelectionItem> items;
    // Code "ABC-1" with description "Glucose" gives the text "ABC-1-Glucose". The code is kept
    // apart, so it never has to be cut back out of the text.
    for (int i = 0; i < r.rows.size(); ++i) {
        const QString code = r.value(i, QStringLiteral("GENERICCODE")).toString();
        items.append(
            {code, code + QLatin1Char('-') + r.value(i, QStringLiteral("DESCRIPTION")).toString()});
    }
    return items;
}

int PatientLineCount(const TDM& dm)
{
    const QVariant patIdx = currentPatIdx(dm);
    if (patIdx.isNull())
        return 0;
    return dm.ibdb
        .select(QStringLiteral("select count(*) as N from PATFILEDAILY where PAT_IDX=?"), {patIdx})
        .value(0, QStringLiteral("N"))
        .toInt();
}

SelectedAdded AddSelectedProcedures(TDM& dm, const QStringList& tickedCodes,
                                    const std::function<void()>& printLabels)
{
    // The demographics are not tested here; the save stores a patient still being typed before its
    // place on the list is checked.
    SavePatient(dm);
    SelectedAdded added;
    if (const PatientOnList on = CurrentPatientOnList(dm); !on.stored) {
        if (!on.sentWithOrder.isEmpty()) {
            ShowPatientAlreadySent(dm, on.sentWithOrder);
            added.sentWithOrder = on.sentWithOrder;
            return added;
        }
        StoreAgainAsNewPatient(dm, on);
    }
    // Taken before any addition, and after a store again as new (whose patient has no lines yet),
    // so labels print only for a patient's first lines.
    const bool hadLines = PatientLineCount(dm) > 0;
    // Read after a possible store again, so the codes go to the new patient.
    const QVariant patIdx = currentPatIdx(dm);
    std::exception_ptr failure;
    // Each code is its own transaction in AddLineToStoredPatient, so codes before a failing one
    // stay added. The failure is held so that the lines are still reopened and the labels still
    // considered before it is thrown again.
    try {
        if (!patIdx.isNull())
            for (const QString& code : tickedCodes) {
                if (IsOrdered(dm, code)) {
                    added.alreadyOrdered << code;
                    continue;
                }
                if (!AddLineToStoredPatient(dm.ibdb, patIdx, code))
                    throw KestrovaError(QStringLiteral("Another workstation's send took the "
                                                       "patient off the order list while its "
                                                       "procedures were added: %1 and the codes "
                                                       "after it were not added.")
                                            .arg(code));
            }
    } catch (...) {
        failure = std::current_exception();
    }
    dm.RefreshPatientProcedures();
    // Labels run even when nothing was added, such as an empty tick list for a patient without
    // lines, but never without a current patient.
    if (!hadLines && !patIdx.isNull() && printLabels)
        printLabels();
    if (failure)
        std::rethrow_exception(failure);
    return added;
}
