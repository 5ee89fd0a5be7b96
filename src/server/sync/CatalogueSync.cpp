#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextHelpers.h"
#include "platform/db/SqlText.h"
#include "server/WebCalls.h"
#include "server/WebService.h"
#include "server/sync/CatalogueMerge.h"
#include "server/sync/ReferenceSync.h"

#include <QFile>

namespace {
// MODIFIED_PROCEDURES.XML: while it exists and the catalogue version
// begins with a valid date, the procedures modified on or after that date
// are appended to it; otherwise it starts again with the whole catalogue.
void recordModifiedProcedures(const QString& exeDir, const ConfigStore& config,
                              const MemTable& rows)
{
    const QString file = resolveCaseInsensitive(exeDir + ModifiedProceduresFileName());
    const QString since = config.GetConfig(Config::ProceduresVersion).left(10);
    if (QFile::exists(file) && IsValidDate(since)) {
        MemTable changed = rows;
        if (!changed.hasField(QStringLiteral("MODIFIED")))
            return; // nothing tells which procedures changed: the file stays
        changed.setFilter(QStringLiteral("MODIFIED>=") + SqlString(since));
        if (changed.recordCount() == 0)
            return;
        MemTable collected;
        try {
            collected.loadFromFile(file);
        } catch (const KestrovaError&) {
            rows.saveToFile(file); // unreadable: start again from the whole catalogue
            return;
        }
        collected.appendFrom(changed);
        collected.saveToFile(file);
        return;
    }
    rows.saveToFile(file);
}
} // namespace

SyncOutcome SyncProcedures(const WebService& ws, Database& db, const ConfigStore& config)
{
    const RemoteResult call = SelectCall(ws, QStringLiteral("SELECT * FROM WEB_PROCEDURES"));
    if (!call.ok())
        return SyncOutcome::after(call);
    const MemTable& rows = *call.table;
    if (rows.rowCount() == 0)
        return SyncOutcome::failed(
            call, QStringLiteral("the laboratory sent an empty catalogue; the catalogue is kept"));
    SyncOutcome out = MergeCatalogue(db, rows);
    if (out.ok)
        recordModifiedProcedures(ws.exeDir, config, rows);
    out.call = SyncOutcome::after(call).call;
    return out;
}
