#include "app/SystemInfo.h"
#include "app/Tdm.h"
#include "platform/db/SqlText.h"
#include "server/RemoteCalls.h"
#include "server/sync/ReferenceSync.h"

SyncOutcome ReportAccess(TDM& dm)
{
    const RemoteResult call = RemoteSelect(
        dm, QStringLiteral("SELECT * FROM WEB_ACCESS(%1,%2,%3,%4,%5,%6)")
                .arg(SqlString(QStringLiteral("KVX")), SqlWholeNumber(dm.account.AccountNo),
                     SqlString(TDM::ProgramVersion()), SqlString(ComputerName()),
                     SqlString(WindowsUserName().trimmed()), SqlString(dm.account.WorkstationNo)));
    if (!call.ok())
        return SyncOutcome::failed(call);
    SyncOutcome out;
    out.ok = true;
    return out;
}
