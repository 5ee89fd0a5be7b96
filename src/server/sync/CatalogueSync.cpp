#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextHelpers.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/CatalogueClosed.h"
#include "server/sync/CatalogueMerge.h"
#include "server/sync/StoredRows.h"

#include <QFile>

namespace {
// MODIFIED_PROCEDURES.XML: while it exists and the catalogue version
// begins with a valid date, the procedures modified on or after that date
// are appended to it; otherwise it starts again with the whole catalogue.
void recordModifiedProcedures(TDM& dm, const MemTable& rows)
{
    const QString file = resolveCaseInsensitive(dm.ExeDir + ModifiedProceduresFileName());
    const QString since = dm.config().GetConfig(Config::ProceduresVersion).left(10);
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

SyncOutcome SyncProcedures(TDM& dm)
{
    const RemoteResult call = RemoteSelect(dm, QStringLiteral("SELECT * FROM WEB_PROCEDURES"));
    if (!call.ok())
        return SyncOutcome::failed(call);
    const MemTable& rows = *call.table;
    if (rows.rowCount() == 0)
        return SyncOutcome::failed(
            QStringLiteral("the laboratory sent an empty catalogue; the catalogue is kept"));
    const SyncOutcome out = withCatalogueClosed(dm, [&] { return MergeCatalogue(dm.ibdb, rows); });
    if (out.ok)
        recordModifiedProcedures(dm, rows);
    return out;
}
