#include "server/order/OrderClearing.h"

#include "app/Tdm.h"
#include "platform/db/Transaction.h"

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

// The lines that were sent, then those of the sent patients' messages and
// rows that have no line left: a line another workstation added to a sent
// patient while the list was on its way keeps the patient on the list.
void deleteSent(Database& db, const QList<int>& labIds, const QList<int>& lineIds)
{
    inParts(db, lineIds, QStringLiteral("DELETE FROM PATFILEDAILY WHERE IDX IN (%1)"));
    deleteLineless(db, labIds);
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

int ClearSentOrders(TDM& dm, const QList<int>& sentLabIds, const QList<int>& sentLineIds,
                    const QList<int>& linelessLabIds, const std::function<void()>& alsoRecord)
{
    int stayed = 0;
    withListClosed(dm, [&] {
        deleteSent(dm.ibdb, sentLabIds, sentLineIds);
        // patients without any procedure line are never sent; those that were
        // on the list when it was exported go with it
        deleteLineless(dm.ibdb, linelessLabIds);
        stayed = dm.ibdb.select(QStringLiteral("SELECT COUNT(*) FROM PATFILE"))
                     .rows.value(0)
                     .value(0)
                     .toInt();
        if (alsoRecord)
            alsoRecord();
    });
    return stayed;
}
