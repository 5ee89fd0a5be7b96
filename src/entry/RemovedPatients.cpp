#include "entry/RemovedPatients.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/db/LockWaitLimit.h"
#include "platform/db/Transaction.h"

#include <QStringList>
#include <QThread>
#include <algorithm>

namespace {
const QString kLabId = QStringLiteral("LABID");

// Another transaction changed or removed the row this one waited for.
bool lostToAnother(const QString& error)
{
    for (const char* sign : {"deadlock", "conflict"})
        if (error.contains(QString::fromLatin1(sign), Qt::CaseInsensitive))
            return true;
    return false;
}
// How long a line waits for another workstation's send of the list.
constexpr std::chrono::seconds kSendWait{30};

// A send of the shared list holds the row of SEND_LOCK from before it reads
// the list until its patients are cleared. The transaction that adds a line
// takes the same row (inserted and removed again, so nothing is kept), which
// waits for such a send to end: a line is never added to a patient whose
// list is on its way, where it would stay behind and reach the laboratory in
// a second order. After the send the patient is gone and the line refused.
void waitForSendOfTheList(Database& db)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + kSendWait;
    for (;;) {
        const auto left =
            std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                     std::chrono::milliseconds(1000));
        try {
            LockWaitLimit limit(db, left);
            db.execute(QStringLiteral("INSERT INTO SEND_LOCK (ID, HOLDER) VALUES (1, ?)"),
                       {QStringLiteral("procedure line")});
            db.execute(QStringLiteral("DELETE FROM SEND_LOCK WHERE ID = 1"));
            return;
        } catch (const KestrovaError& e) {
            // the row was just held by another line or a send that ended:
            // taken again until the wait is over
            if (!lostToAnother(e.text()) &&
                !e.text().contains(QStringLiteral("PRIMARY or UNIQUE")) &&
                !e.text().contains(QStringLiteral("cancelled")))
                throw;
        }
        if (Clock::now() >= deadline)
            throw KestrovaError(
                QStringLiteral("Another workstation is sending the order list and has not "
                               "finished within %1 seconds, so the procedure was not added. Add "
                               "it again when the send is done.")
                    .arg(kSendWait.count()));
        QThread::msleep(20);
    }
}
} // namespace

QString OrderOfSentPatient(const Database& db, int labId)
{
    const ResultRows rows =
        db.select(QStringLiteral("SELECT ORDER_ID FROM SENT_PATIENTS WHERE LABID = ?"), {labId});
    return rows.isEmpty() ? QString() : rows.rows[0].value(0).toString();
}

PatientOnList CurrentPatientOnList(const TDM& dm)
{
    PatientOnList on;
    const Dataset& p = dm.tbPats;
    if (!p.isOpen() || p.currentRow() < 0 || p.state() == Dataset::State::Insert)
        return on;
    const int labId = p.value(kLabId).toInt();
    on.stored =
        !dm.ibdb.select(QStringLiteral("SELECT 1 FROM PATFILE WHERE LABID = ?"), {labId}).isEmpty();
    if (!on.stored)
        on.sentWithOrder = OrderOfSentPatient(dm.ibdb, labId);
    return on;
}

QString StoreAgainAsNewPatient(TDM& dm, const PatientOnList& before)
{
    Dataset& p = dm.tbPats;
    const QString oldId = p.text(QStringLiteral("RLABID"));
    QList<std::pair<QString, QVariant>> typed;
    for (const Dataset::Field& f : p.fields())
        if (!f.calculated && f.name != kLabId && f.name != QStringLiteral("PAT_IDX") &&
            f.name != QStringLiteral("RLABID"))
            typed.append({f.name, p.value(f.name)});
    const QStringList params = dm.patients.paramValues;
    if (p.isEditing())
        p.cancel();
    p.append(); // new ids
    for (const auto& [name, value] : typed)
        if (!value.isNull())
            p.setValue(name, value);
    dm.patients.paramValues = params; // the grid as typed, stored by the post
    const int newLabId = p.value(kLabId).toInt();
    const QString newId = p.text(QStringLiteral("RLABID"));
    p.post();
    p.reopen(); // the patient that left goes from the list
    p.locate(kLabId, newLabId);
    dm.RefreshPatientProcedures();
    const QString why =
        before.sentWithOrder.isEmpty()
            ? QStringLiteral("was removed from the order list by another workstation")
            : QStringLiteral("was sent to the laboratory with the order %1 by another workstation")
                  .arg(before.sentWithOrder);
    dm.ShowNotice(QStringLiteral("Patient stored again"),
                  QStringLiteral("The patient with the Lab ID %1 %2. What was typed for it is "
                                 "stored as a new patient with the Lab ID %3; its specimens need "
                                 "the new labels.")
                      .arg(oldId, why, newId));
    return newId;
}

bool AddLineToStoredPatient(Database& db, const QVariant& patIdx, const QString& code)
{
    // A send that deletes the patient meanwhile makes the lock fail: the
    // next attempt finds the patient gone.
    for (int attempt = 0;; ++attempt) {
        try {
            Transaction work(db);
            waitForSendOfTheList(db);
            if (db.select(QStringLiteral("SELECT LABID FROM PATFILE WHERE PAT_IDX = ? WITH LOCK"),
                          {patIdx})
                    .isEmpty())
                return false;
            db.executeProcedure(QStringLiteral("PROCEDURES_ADD"), {patIdx, code});
            work.commit();
            return true;
        } catch (const KestrovaError& e) {
            if (attempt >= 2 || !lostToAnother(e.text()))
                throw;
        }
    }
}
