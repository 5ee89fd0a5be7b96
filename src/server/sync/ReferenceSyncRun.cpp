#include "server/sync/ReferenceSyncRun.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "server/sync/CatalogueClosed.h"

#include <QScopeGuard>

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

SyncOutcome RunReferenceSync(TDM& dm, SyncProgress& progress, ReferenceData data)
{
    progress.setStatus(SyncStatusText(data));
    progress.showPanel();
    const auto hide = qScopeGuard([&progress] { progress.hidePanel(); });
    SyncOutcome out;
    switch (data) {
    case ReferenceData::Departments:
        out = SyncDepartments(dm);
        break;
    case ReferenceData::Procedures:
        out = SyncProcedures(dm);
        break;
    case ReferenceData::AccountCounters:
        out = SyncUsageCounters(dm, false);
        break;
    case ReferenceData::AllCounters:
        out = SyncUsageCounters(dm, true);
        break;
    }
    return out;
}

bool ReopenWorkingData(TDM& dm)
{
    if (dm.tbPats.isEditing()) {
        // What is being typed could not be stored (a date half typed, a
        // rule that refuses it): it stays on the screen as it is, and the
        // connection stays open under it.
        withCatalogueClosed(dm, [] { return true; });
        return false;
    }
    const bool onPatient = dm.tbPats.isOpen() && dm.tbPats.currentRow() >= 0;
    const QVariant labId = onPatient ? dm.tbPats.value(QStringLiteral("LABID")) : QVariant();
    const QString catalogueOrder = dm.tbProcs.selectSql();
    dm.CloseEntryDatasets();
    dm.ibdb.close();
    dm.ibdb.open();
    dm.tbPats.open();
    if (labId.isValid())
        dm.tbPats.locate(QStringLiteral("LABID"), labId);
    dm.RefreshPatientProcedures();
    dm.tbProcs.setSelectSql(catalogueOrder);
    dm.tbProcs.open();
    return true;
}

QList<SyncOutcome> ForcedUpdate(TDM& dm, SyncProgress& progress)
{
    QList<SyncOutcome> done;
    for (const ReferenceData data :
         {ReferenceData::Departments, ReferenceData::Procedures, ReferenceData::AccountCounters})
        done << RunReferenceSync(dm, progress, data);
    ReopenWorkingData(dm);
    return done;
}
