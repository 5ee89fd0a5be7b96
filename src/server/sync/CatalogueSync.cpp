#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/TextHelpers.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"
#include "server/RemoteCalls.h"
#include "server/sync/CatalogueClosed.h"
#include "server/sync/StoredRows.h"

#include <QFile>

namespace {
// Deletes the catalogue and stores the rows, in one transaction; nothing
// changes unless at least one row was stored.
SyncOutcome replaceCatalogue(TDM& dm, const MemTable& rows)
{
    // the columns both sides have, named as the local table names them
    QStringList columns;
    QVector<int> sources;
    for (const QString& column :
         dm.ibdb.select(QStringLiteral("SELECT * FROM PROCEDURES WHERE 1=0")).columns) {
        const int source = rows.fieldIndex(column);
        if (source >= 0) {
            columns << column;
            sources << source;
        }
    }
    if (columns.isEmpty())
        return SyncOutcome::failed(
            QStringLiteral("the laboratory's catalogue has none of the catalogue's columns"));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO PROCEDURES (%1) VALUES (%2)")
                               .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));

    SyncOutcome out;
    Transaction work(dm.ibdb);
    dm.ibdb.execute(QStringLiteral("DELETE FROM PROCEDURES"));
    // one statement for all the rows: a catalogue has thousands
    PreparedStatement store(dm.ibdb, insert);
    QVariantList values;
    values.reserve(sources.size());
    storeRows(rows, out, [&](int row) {
        values.clear();
        for (const int source : sources)
            values << rows.value(row, source);
        store.execute(values);
        return true;
    });
    if (out.stored == 0)
        return SyncOutcome::failed(
            QStringLiteral("none of the %1 procedures could be stored; the catalogue is kept")
                .arg(out.skipped));
    work.commit();
    out.ok = true;
    return out;
}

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
    const SyncOutcome out = withCatalogueClosed(dm, [&] { return replaceCatalogue(dm, rows); });
    if (out.ok)
        recordModifiedProcedures(dm, rows);
    return out;
}
