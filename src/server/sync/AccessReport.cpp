/*
 * Reports this start of the program to the laboratory with one WEB_ACCESS query, each argument
 * passed through SqlString or SqlWholeNumber before it goes into the SQL text.
 */
#include "app/SystemInfo.h"
#include "app/Tdm.h"
#include "platform/db/SqlText.h"
#include "server/WebCalls.h"
#include "server/WebService.h"
#include "server/sync/ReferenceSync.h"

SyncOutcome ReportAccess(const WebService& ws, const QString& workstationNo)
{
    // The outcome comes only from the call itself: the reply's rows are never read and nothing is
    // written locally.
    return SyncOutcome::after(
        SelectCall(ws, QStringLiteral("SELECT * FROM WEB_ACCESS(%1,%2,%3,%4,%5,%6)")
                           .arg(SqlString(QStringLiteral("KVX")), SqlWholeNumber(ws.accountNo),
                                SqlString(TDM::ProgramVersion()), SqlString(ComputerName()),
                                SqlString(WindowsUserName().trimmed()), SqlString(workstationNo))));
}
