#include "server/order/OrderClearing.h"

#include "app/Tdm.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/Transaction.h"

#include <QSet>

namespace {
// Runs the clearing between closing and reopening the list.
template <typename F> void withListClosed(TDM& dm, F&& clear)
{
    dm.tbPatProcs.close();
    dm.tbPats.close();
    const auto reopen = [&dm] {
        dm.tbPats.open();
        dm.RefreshPatientProcedures();
    };
    try {
        Transaction work(dm.ibdb);
        clear();
        work.commit();
    } catch (...) {
        // the list as it still is; the clearing's own error is the one to show
        try {
            reopen();
        } catch (...) {
        }
        throw;
    }
    reopen();
}

// Firebird takes at most 1,500 values in one IN list.
constexpr qsizetype LabIdsPerStatement = 500;

// Runs the statement for the LabIDs in parts; %1 in it stands for the
// part's parameter marks.
void inParts(Database& db, const QList<int>& labIds, const QString& statement)
{
    for (qsizetype at = 0; at < labIds.size(); at += LabIdsPerStatement) {
        const QList<int> part = labIds.mid(at, LabIdsPerStatement);
        QVariantList values;
        for (int id : part)
            values << id;
        db.execute(statement.arg(QStringLiteral("?,").repeated(part.size()).chopped(1)), values);
    }
}

// The patient numbers (PAT_IDX) of the LabIDs, which their procedure lines
// carry: the list is read once and matched here, which costs far less than
// a sub-select or long IN lists that the server evaluates for every row.
QList<int> patientIndexes(const Database& db, const QList<int>& labIds)
{
    const QSet<int> wanted(labIds.cbegin(), labIds.cend());
    QList<int> indexes;
    const ResultRows rows =
        db.select(QStringLiteral("SELECT LABID, PAT_IDX FROM PATFILE WHERE PAT_IDX IS NOT NULL"));
    for (const QVariantList& row : rows.rows)
        if (wanted.contains(row.value(0).toInt()))
            indexes.append(row.value(1).toInt());
    return indexes;
}

// Runs the statement, prepared once, for each id: each run finds its rows
// through an index.
void deleteEach(Database& db, const QString& statement, const QList<int>& ids)
{
    PreparedStatement remove(db, statement);
    for (int id : ids)
        remove.execute({id});
}

void deleteSent(Database& db, const QList<int>& labIds)
{
    deleteEach(db, QStringLiteral("DELETE FROM PATFILEDAILY WHERE PAT_IDX = ?"),
               patientIndexes(db, labIds));
    deleteEach(db, QStringLiteral("DELETE FROM MESSAGES WHERE IDX = ?"), labIds);
    deleteEach(db, QStringLiteral("DELETE FROM PATFILE WHERE LABID = ?"), labIds);
}

// The patients given that still have no procedure line.
void deleteLineless(Database& db, const QList<int>& labIds)
{
    const QString lineless = QStringLiteral(
        "LABID IN (%1) AND NOT EXISTS (SELECT 1 FROM PATFILEDAILY D WHERE D.PAT_IDX = "
        "PATFILE.PAT_IDX)");
    inParts(db, labIds,
            QStringLiteral("DELETE FROM MESSAGES WHERE IDX IN (SELECT LABID FROM PATFILE WHERE ") +
                lineless + QLatin1Char(')'));
    inParts(db, labIds, QStringLiteral("DELETE FROM PATFILE WHERE ") + lineless);
}
} // namespace

void ClearAllOrders(TDM& dm)
{
    withListClosed(dm, [&dm] {
        dm.ibdb.execute(QStringLiteral("DELETE FROM PATFILE"));
        dm.ibdb.execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
        dm.ibdb.execute(QStringLiteral("DELETE FROM MESSAGES"));
    });
}

int ClearSentOrders(TDM& dm, const QList<int>& sentLabIds, const QList<int>& linelessLabIds)
{
    int stayed = 0;
    withListClosed(dm, [&] {
        deleteSent(dm.ibdb, sentLabIds);
        // patients without any procedure line are never sent; those that were
        // on the list when it was exported go with it
        deleteLineless(dm.ibdb, linelessLabIds);
        stayed = dm.ibdb.select(QStringLiteral("SELECT COUNT(*) FROM PATFILE"))
                     .rows.value(0)
                     .value(0)
                     .toInt();
    });
    return stayed;
}
