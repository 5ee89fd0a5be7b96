/*
 * Runs one reference synchronisation at a time for the start-up check and the manual commands,
 * inside the progress panel. RunReferenceSync sets the status, picks the sync, keeps the catalogue
 * dataset closed around the catalogue and counter syncs, and passes the outcome to FinishSyncCall,
 * which keeps the answering server and shows a failure. ReopenWorkingData comes after the syncs
 * and reopens the catalogue with the select text it had.
 */
#include "server/sync/ReferenceSyncRun.h"

#include "app/Tdm.h"
#include "server/RemoteCalls.h"
#include "server/sync/CatalogueClosed.h"

#include <QScopeGuard>

SyncParts SyncPartsOf(TDM& dm)
{
    return SyncParts{WebServiceOf(dm), dm.ibdb,      dm.config(),
                     dm.patients,      dm.prompts(), dm.addresses};
}

void FinishSyncCall(const SyncParts& parts, const SyncOutcome& out)
{
    if (!out.call)
        return;
    // ServerUrl is set before the failure is shown, so the answering server is kept even when the
    // call failed.
    parts.addresses.ServerUrl = out.call->serverUrl();
    ShowRemoteFailure(parts.prompts, *out.call);
}

QString SyncStatusText(ReferenceData data)
{
    switch (data) {
    case ReferenceData::Departments:
        return QStringLiteral("Updating internal information...");
    case ReferenceData::Procedures:
        return QStringLiteral("Updating Procedures...");
    case ReferenceData::AccountCounters:
    case ReferenceData::AllCounters:
        break;
    }
    return QStringLiteral("Updating account information...");
}

SyncOutcome RunReferenceSync(const SyncParts& parts, SyncProgress& progress, ReferenceData data)
{
    progress.setStatus(SyncStatusText(data));
    progress.showPanel();
    // The guard hides the panel on every way out, also when the sync throws.
    const auto hide = qScopeGuard([&progress] { progress.hidePanel(); });
    SyncOutcome out;
    switch (data) {
    case ReferenceData::Departments:
        out = SyncDepartments(parts.ws, parts.db);
        break;
    case ReferenceData::Procedures:
        out = withCatalogueClosed(parts.patients.tbProcs,
                                  [&] { return SyncProcedures(parts.ws, parts.db, parts.config); });
        break;
    case ReferenceData::AccountCounters:
    case ReferenceData::AllCounters:
        out = withCatalogueClosed(parts.patients.tbProcs, [&] {
            // Both counter kinds share this path; only AllCounters asks for every account's
            // counts.
            return SyncUsageCounters(parts.ws, parts.db, data == ReferenceData::AllCounters);
        });
        break;
    }
    FinishSyncCall(parts, out);
    return out;
}

bool ReopenWorkingData(Database& db, PatientList& patients)
{
    Dataset& tbPats = patients.tbPats;
    Dataset& tbProcs = patients.tbProcs;
    if (tbPats.isEditing()) {
        // What is being typed could not be stored (a date half typed, a
        // rule that refuses it): it stays on the screen as it is, and the
        // connection stays open under it; the catalogue is read again.
        tbProcs.close();
        tbProcs.open();
        return false;
    }
    // The current patient and the catalogue's select text are read before closing, because closing
    // the datasets loses them.
    const bool onPatient = tbPats.isOpen() && tbPats.currentRow() >= 0;
    const QVariant labId = onPatient ? tbPats.value(QStringLiteral("LABID")) : QVariant();
    const QString catalogueOrder = tbProcs.selectSql();
    patients.Close();
    db.close();
    db.open();
    tbPats.open();
    // With no current patient labId is invalid and no locate is tried.
    if (labId.isValid())
        tbPats.locate(QStringLiteral("LABID"), labId);
    patients.RefreshProcedureLines();
    // The select text is set back before opening, so the catalogue keeps the order it had.
    tbProcs.setSelectSql(catalogueOrder);
    tbProcs.open();
    return true;
}

QList<SyncOutcome> ForcedUpdate(const SyncParts& parts, SyncProgress& progress)
{
    QList<SyncOutcome> done;
    for (const ReferenceData data :
         {ReferenceData::Departments, ReferenceData::Procedures, ReferenceData::AccountCounters})
        done << RunReferenceSync(parts, progress, data);
    // Its false result is not passed on; the list holds only the three syncs' outcomes.
    ReopenWorkingData(parts.db, parts.patients);
    return done;
}
