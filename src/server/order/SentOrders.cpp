/*
 * Keeps a record of which order ids were posted and which were cleared, in two places. One is a
 * local text file of appended POSTED and CLEARED lines, synced to disk; the other is the
 * SENT_ORDERS table in the shared database. SentOrderStateOf combines both, so a send can tell
 * whether an order id was already handed over or already cleared. RecordOrderPosted writes the
 * file before the database. The cleared state goes to the database together with the sent list and
 * patients, and to the file through a separate call.
 */
#include "server/order/SentOrders.h"

#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/db/Database.h"
#include "platform/db/PreparedStatement.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

QString SentOrdersFileName()
{
    return QStringLiteral("SENT_ORDERS.TXT");
}

namespace {
const QString Posted = QStringLiteral("POSTED ");
const QString Cleared = QStringLiteral("CLEARED ");

// Appends one line and syncs the file (and the folder for a new file).
bool appendLine(const QString& path, const QString& line)
{
    // This is checked before opening, because opening in append mode creates the file. Only a
    // newly created file needs its folder synced, so that its directory entry is on disk too.
    const bool existed = QFile::exists(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    // A short write, a failed flush or a failed fsync all return false; the line counts as stored
    // only once fsync succeeds.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    if (!existed) {
        try {
            syncFolder(QFileInfo(path).absolutePath());
        } catch (const KestrovaError&) {
            return false;
        }
    }
    return true;
}
} // namespace

namespace {
SentOrderState fileStateOf(const QString& recordFile, const QString& orderId)
{
    QByteArray bytes;
    if (!readRegularFile(recordFile, bytes))
        return SentOrderState::Unknown;
    SentOrderState state = SentOrderState::Unknown;
    for (const QByteArray& raw : bytes.split('\n')) {
        // trimmed drops the CR that each CR LF line keeps after splitting on '\n'.
        const QString line = QString::fromUtf8(raw).trimmed();
        // A POSTED line counts only while nothing has been found yet, and a CLEARED line wins
        // wherever it appears. So POSTED then CLEARED gives Cleared, and CLEARED then POSTED stays
        // Cleared.
        if (line == Posted + orderId && state == SentOrderState::Unknown)
            state = SentOrderState::Posted;
        else if (line == Cleared + orderId)
            state = SentOrderState::Cleared;
    }
    return state;
}

SentOrderState databaseStateOf(const Database& db, const QString& orderId)
{
    const ResultRows rows = db.select(
        QStringLiteral("SELECT CLEARED_AT FROM SENT_ORDERS WHERE ORDER_ID = ?"), {orderId});
    if (rows.isEmpty())
        return SentOrderState::Unknown;
    // A row whose CLEARED_AT is null was posted but not yet cleared.
    return rows.rows[0].value(0).isNull() ? SentOrderState::Posted : SentOrderState::Cleared;
}
} // namespace

SentOrderState SentOrderStateOf(const Database& db, const QString& recordFile,
                                const QString& orderId)
{
    const SentOrderState file = fileStateOf(recordFile, orderId);
    const SentOrderState shared = databaseStateOf(db, orderId);
    // Cleared in either source wins, then Posted in either: for example, file Posted with database
    // Unknown gives Posted.
    if (file == SentOrderState::Cleared || shared == SentOrderState::Cleared)
        return SentOrderState::Cleared;
    if (file == SentOrderState::Posted || shared == SentOrderState::Posted)
        return SentOrderState::Posted;
    return SentOrderState::Unknown;
}

void RecordOrderPosted(Database& db, const QString& recordFile, const QString& orderId,
                       const QString& workstation)
{
    // The file line is written first; when it fails, the exception is thrown before the database
    // is touched.
    if (!appendLine(recordFile, Posted + orderId))
        throw KestrovaError(QStringLiteral("The record of sent orders \"%1\" cannot be written: "
                                           "the order list %2 was not sent.")
                                .arg(recordFile, orderId));
    db.execute(QStringLiteral("UPDATE OR INSERT INTO SENT_ORDERS (ORDER_ID, WORKSTATION, "
                              "POSTED_AT) VALUES (?, ?, CURRENT_TIMESTAMP) MATCHING (ORDER_ID)"),
               {orderId, workstation.left(20)});
}

void RecordOrderClearedInDatabase(Database& db, const QString& orderId, qint64 confirmationId,
                                  const QByteArray& sentList, const QList<SentPatient>& patients)
{
    // Matching on ORDER_ID keeps one row per order: it fills in the row RecordOrderPosted made, or
    // creates one if none exists.
    db.execute(QStringLiteral("UPDATE OR INSERT INTO SENT_ORDERS (ORDER_ID, CLEARED_AT, "
                              "CONFIRMATION_ID, SENT_LIST) VALUES (?, CURRENT_TIMESTAMP, ?, ?) "
                              "MATCHING (ORDER_ID)"),
               {orderId, confirmationId, sentList});
    // one statement prepared for the thousands of patients of a large list
    PreparedStatement record(db, QStringLiteral("UPDATE OR INSERT INTO SENT_PATIENTS (LABID, "
                                                "RLABID, ORDER_ID) VALUES (?, ?, ?) MATCHING "
                                                "(LABID)"));
    // Matching on LABID keeps one SENT_PATIENTS row per LabID, so a LabID sent again points to the
    // latest order id.
    for (const SentPatient& p : patients)
        record.execute({p.labId, p.rlabid, orderId});
}

bool RecordOrderCleared(const QString& recordFile, const QString& orderId)
{
    // Unlike RecordOrderPosted, a failed append is reported as false instead of thrown.
    return appendLine(recordFile, Cleared + orderId);
}
