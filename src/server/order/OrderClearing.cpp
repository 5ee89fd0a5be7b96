#include "server/order/OrderClearing.h"

#include "app/Tdm.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/Transaction.h"

namespace {
// Runs the clearing between closing and reopening the list.
template <typename F> void withListClosed(Database& db, PatientList& patients, F&& clear)
{
    patients.tbPatProcs.close();
    patients.tbPats.close();
    const auto reopen = [&patients] {
        patients.tbPats.open();
        patients.RefreshProcedureLines();
    };
    try {
        Transaction work(db);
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

// Runs the statement, prepared once, for each id: each run finds its rows
// through an index, which costs far less than IN lists or sub-selects that
// the server evaluates for every row of the table.
void deleteEach(Database& db, const QString& statement, const QList<int>& ids, int marksPerId = 1)
{
    PreparedStatement remove(db, statement);
    for (int id : ids)
        remove.execute(QVariantList(marksPerId, id));
}

// The patients given that still have no procedure line, with their messages.
void deleteLineless(Database& db, const QList<int>& labIds)
{
    deleteEach(db,
               QStringLiteral("DELETE FROM MESSAGES WHERE IDX = ? AND EXISTS (SELECT 1 FROM "
                              "PATFILE P WHERE P.LABID = ? AND NOT EXISTS (SELECT 1 FROM "
                              "PATFILEDAILY D WHERE D.PAT_IDX = P.PAT_IDX))"),
               labIds, 2);
    deleteEach(db,
               QStringLiteral("DELETE FROM PATFILE WHERE LABID = ? AND NOT EXISTS (SELECT 1 FROM "
                              "PATFILEDAILY D WHERE D.PAT_IDX = PATFILE.PAT_IDX)"),
               labIds);
}

// The lines that were sent, then those of the sent patients' messages and
// rows that have no line left: a line another workstation added to a sent
// patient while the list was on its way keeps the patient on the list.
void deleteSent(Database& db, const QList<int>& labIds, const QList<int>& lineIds)
{
    deleteEach(db, QStringLiteral("DELETE FROM PATFILEDAILY WHERE IDX = ?"), lineIds);
    deleteLineless(db, labIds);
}
} // namespace

void ClearAllOrders(TDM& dm)
{
    withListClosed(dm.ibdb, dm.patients, [&dm] {
        dm.ibdb.execute(QStringLiteral("DELETE FROM PATFILE"));
        dm.ibdb.execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
        dm.ibdb.execute(QStringLiteral("DELETE FROM MESSAGES"));
    });
}

int ClearSentOrders(Database& db, PatientList& patients, const QList<int>& sentLabIds,
                    const QList<int>& sentLineIds, const QList<int>& linelessLabIds,
                    const std::function<void()>& alsoRecord)
{
    int stayed = 0;
    withListClosed(db, patients, [&] {
        deleteSent(db, sentLabIds, sentLineIds);
        // patients without any procedure line are never sent; those that were
        // on the list when it was exported go with it
        deleteLineless(db, linelessLabIds);
        stayed = db.select(QStringLiteral("SELECT COUNT(*) FROM PATFILE"))
                     .rows.value(0)
                     .value(0)
                     .toInt();
        if (alsoRecord)
            alsoRecord();
    });
    return stayed;
}
