#include "server/sync/CatalogueMerge.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/DirectStatement.h"
#include "platform/db/DirectTransaction.h"
#include "server/sync/StoredRows.h"

#include <QHash>
#include <QSet>

namespace {
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// True when storing the new value would leave what the column holds.
bool sameValue(const QVariant& held, const QVariant& offered)
{
    if (isNull(held) || isNull(offered))
        return isNull(held) && isNull(offered);
    if (held.typeId() == offered.typeId())
        return held == offered;
    return held.toString() == offered.toString();
}

// The database compares codes without their trailing blanks.
QString codeKey(const QVariant& code)
{
    QString text = code.toString();
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
    return text;
}

QString marks(qsizetype n)
{
    QStringList list;
    for (qsizetype i = 0; i < n; ++i)
        list << QStringLiteral("?");
    return list.join(QLatin1Char(','));
}

SyncOutcome noneStored(const SyncOutcome& out)
{
    return SyncOutcome::failed(
        QStringLiteral("none of the %1 procedures could be stored; the catalogue is kept")
            .arg(out.skipped));
}
} // namespace

SyncOutcome MergeCatalogue(Database& db, const MemTable& rows)
{
    // One transaction of its own holds the whole merge, its statements
    // prepared once through the client library: tens of thousands of rows
    // are bound and sent without the per-row cost of Qt's driver. Nothing
    // is kept unless it commits.
    DirectTransaction work(db);
    const ResultRows local =
        DirectStatement(work, QStringLiteral("SELECT * FROM PROCEDURES")).run(work);
    // the columns both sides have, named as the local table names them
    QStringList columns;
    QVector<int> sources;
    for (const QString& column : local.columns) {
        const int source = rows.fieldIndex(column);
        if (source >= 0) {
            columns << column;
            sources << source;
        }
    }
    if (columns.isEmpty())
        return SyncOutcome::failed(
            QStringLiteral("the laboratory's catalogue has none of the catalogue's columns"));
    const QString insertSql = QStringLiteral("INSERT INTO PROCEDURES (%1) VALUES (%2)")
                                  .arg(columns.join(QLatin1Char(',')), marks(columns.size()));
    // one statement of each kind for all the rows: a catalogue has thousands
    DirectStatement insert(work, insertSql);
    QVariantList values;
    values.reserve(sources.size() + 1);
    const auto offered = [&](int row) {
        values.clear();
        for (const int source : sources)
            values << rows.value(row, source);
    };

    SyncOutcome out;
    const qsizetype code = columns.indexOf(QStringLiteral("GENERICCODE"));
    if (columns.size() != local.columns.size() || code < 0) {
        DirectStatement(work, QStringLiteral("DELETE FROM PROCEDURES")).run(work);
        storeRows(rows, out, [&](int row) {
            offered(row);
            insert.run(work, values);
            return true;
        });
        if (out.stored == 0)
            return noneStored(out);
        work.commit();
        out.ok = true;
        return out;
    }

    // the local rows by code, their values in the order of `columns`
    QVector<int> localColumn;
    for (const QString& column : columns)
        localColumn << int(local.columns.indexOf(column));
    QHash<QString, qsizetype> held;
    held.reserve(local.rows.size());
    for (qsizetype i = 0; i < local.rows.size(); ++i)
        held.insert(codeKey(local.rows[i].value(localColumn[code])), i);

    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral("=?");
    DirectStatement update(work, QStringLiteral("UPDATE PROCEDURES SET %1 WHERE GENERICCODE=?")
                                     .arg(assignments.join(QLatin1Char(','))));
    DirectStatement remove(work, QStringLiteral("DELETE FROM PROCEDURES WHERE GENERICCODE=?"));

    QSet<QString> stored;
    storeRows(rows, out, [&](int row) {
        offered(row);
        const QString key = codeKey(values[code]);
        if (stored.contains(key))
            throw KestrovaError(QStringLiteral("the code %1 came twice").arg(key));
        const auto found = held.constFind(key);
        if (found == held.cend()) {
            insert.run(work, values);
        } else {
            const QVariantList& had = local.rows[*found];
            bool same = true;
            for (qsizetype i = 0; same && i < values.size(); ++i)
                same = sameValue(had.value(localColumn[i]), values[i]);
            if (!same) {
                const QVariant heldCode = had.value(localColumn[code]);
                values << heldCode;
                try {
                    update.run(work, values);
                } catch (const KestrovaError&) {
                    // refused: the procedure is left out, as a new row
                    // the database refuses is
                    remove.run(work, {heldCode});
                    held.remove(key);
                    throw;
                }
            }
        }
        stored.insert(key);
        return true;
    });
    if (out.stored == 0)
        return noneStored(out);
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        if (!stored.contains(it.key()))
            remove.run(work, {local.rows[it.value()].value(localColumn[code])});
    work.commit();
    out.ok = true;
    return out;
}
