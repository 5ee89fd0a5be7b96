#include "server/order/OrderClearing.h"

#include "app/Tdm.h"
#include "platform/db/PreparedStatement.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

#include <algorithm>
#include <optional>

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

// Runs the statement once for each slice of the ids: "%1" in it stands for
// the slice's "?" marks, given as an IN list of the indexed key (which the
// server answers through the index, one look-up per id). Slices keep the
// round trips few, the 10,000 lines of a list of 2,000 patients in 40 runs,
// with at most two statements prepared (a full slice and the last, shorter
// one).
void deleteInSlices(Database& db, const QString& statement, const QList<int>& ids)
{
    constexpr qsizetype Slice = 250;
    std::optional<PreparedStatement> full;
    for (qsizetype at = 0; at < ids.size(); at += Slice) {
        const qsizetype count = std::min(Slice, ids.size() - at);
        QVariantList values;
        values.reserve(count);
        for (qsizetype i = at; i < at + count; ++i)
            values.append(ids[i]);
        if (count < Slice) {
            PreparedStatement(db, statement.arg(SqlMarks(count))).execute(values);
            continue;
        }
        if (!full)
            full.emplace(db, statement.arg(SqlMarks(Slice)));
        full->execute(values);
    }
}

// The patients given that still have no procedure line, with their messages.
void deleteLineless(Database& db, const QList<int>& labIds)
{
    deleteInSlices(db,
                   QStringLiteral("DELETE FROM MESSAGES M WHERE M.IDX IN (%1) AND EXISTS (SELECT 1 "
                                  "FROM PATFILE P WHERE P.LABID = M.IDX AND NOT EXISTS (SELECT 1 "
                                  "FROM PATFILEDAILY D WHERE D.PAT_IDX = P.PAT_IDX))"),
                   labIds);
    deleteInSlices(db,
                   QStringLiteral("DELETE FROM PATFILE P WHERE P.LABID IN (%1) AND NOT EXISTS "
                                  "(SELECT 1 FROM PATFILEDAILY D WHERE D.PAT_IDX = P.PAT_IDX)"),
                   labIds);
}

// The lines that were sent, then those of the sent patients' messages and
// rows that have no line left: a line another workstation added to a sent
// patient while the list was on its way keeps the patient on the list.
void deleteSent(Database& db, const QList<int>& labIds, const QList<int>& lineIds)
{
    deleteInSlices(db, QStringLiteral("DELETE FROM PATFILEDAILY WHERE IDX IN (%1)"), lineIds);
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
