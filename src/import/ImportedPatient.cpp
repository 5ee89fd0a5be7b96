/*
 * Turns a parsed order patient into database rows. ClipToColumns cuts each value to its column
 * width and logs every cut. StoreImportedPatient then writes, in one transaction under a lock-wait
 * limit: new ids, the PATFILE row, one procedure line per code, the message and the file's journal
 * row. The transaction is the folder run's (session.work) when one is set, otherwise one opened
 * for the patient. The session's beforeCommit hook runs last, so a throw from it leaves every
 * write uncommitted. ImportPatient chains clipping, storing, logging and optional label printing.
 */
#include "import/ImportedPatient.h"

#include "app/LabIds.h"
#include "import/ImportSession.h"
#include "import/ImportStatements.h"
#include "platform/core/Error.h"
#include "platform/db/DirectTransaction.h"
#include "platform/db/LockWaitLimit.h"

#include <optional>

namespace {
void clip(QString& value, qsizetype limit, const char* column,
          const std::function<void(const QString&)>& log)
{
    // A value that fits is left as it is. For example, a 17-character PNAME against the limit of
    // 15 logs the whole value, then keeps its first 15 characters.
    if (value.size() <= limit)
        return;
    log(QStringLiteral("Value too long for %1, cut to a length of %2: %3")
            .arg(QString::fromLatin1(column))
            .arg(limit)
            .arg(value));
    value.truncate(limit);
}

QVariant birthDate(const QString& text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("MM/dd/yyyy"));
    // Empty or invalid text, such as "02/30/2020", binds a typed null date, so BDATE stays NULL.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

QVariant accountNumber(const QString& accountNo)
{
    bool ok = false;
    // Surrounding spaces are ignored, so " 42 " gives 42; text that is not a number binds a typed
    // null integer.
    const int n = accountNo.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::Int));
}

int storePatient(ImportSession& session, const ImportedPatient& p)
{
    ImportStatements& statements = session.statements();
    // The optional holds a transaction only when the session has none, and it ends with this
    // function.
    std::optional<DirectTransaction> own;
    if (!session.work)
        own.emplace(session.db());
    DirectTransaction& work = session.work ? *session.work : *own;
    // The ids come first because the PATFILE row, the procedure lines and the message are all
    // keyed by them.
    const LabIdRecord ids = session.nextLabId(work);
    // These 19 values follow the column order of both inserts. HL7 appends four more, giving 23.
    QVariantList values{ids.RLABID,
                        ids.LABID,
                        p.pname,
                        p.plast,
                        birthDate(p.bdate),
                        p.sex,
                        p.age,
                        p.ageu,
                        p.mc,
                        accountNumber(session.accountNo()),
                        session.today(),
                        p.physician,
                        p.exlabid,
                        p.location,
                        p.room,
                        p.ss,
                        p.notes,
                        p.params,
                        ids.PAT_IDX};
    if (p.hl7)
        values << p.insid << p.payerid << p.memberid << p.xlist;
    statements.insertPatient(work, p.hl7, values);
    for (const QString& code : p.codes)
        statements.addProcedure(work, ids.PAT_IDX, code);
    if (!p.message.trimmed().isEmpty())
        statements.replaceMessage(work, ids.LABID, p.message);
    // LABID is set before the journal row is recorded, so that row names the patient in the same
    // transaction.
    if (session.fileRecord) {
        session.fileRecord->labId = ids.LABID;
        session.journal().record(work, *session.fileRecord, session.now());
    }
    // This hook runs after every write and before the commit, so a throw here keeps the whole
    // patient out.
    if (session.beforeCommit)
        session.beforeCommit();
    work.commit();
    return ids.LABID;
}
} // namespace

void ClipToColumns(ImportedPatient& p, const std::function<void(const QString&)>& log)
{
    // An invalid birth date is logged and cleared here; an empty one is left alone and stored as
    // NULL.
    if (!p.bdate.isEmpty() && !QDate::fromString(p.bdate, QStringLiteral("MM/dd/yyyy")).isValid()) {
        log(QStringLiteral("BDATE is not a date, left empty: %1").arg(p.bdate));
        p.bdate.clear();
    }
    clip(p.pname, 15, "PNAME", log);
    clip(p.plast, 25, "PLAST", log);
    clip(p.sex, 1, "SEX", log);
    clip(p.ageu, 2, "AGEU", log);
    clip(p.mc, 2, "MEDINSURANCE", log);
    clip(p.physician, 20, "PHYSICIAN", log);
    clip(p.exlabid, 30, "EXLABID", log);
    clip(p.location, 20, "LOCATION", log);
    clip(p.room, 10, "ROOM", log);
    clip(p.ss, 11, "SS", log);
    clip(p.insid, 25, "INSID", log);
    clip(p.payerid, 25, "PAYERID", log);
    clip(p.memberid, 25, "MEMBERID", log);
}

// Each code counts its length plus one for its "|": {"ABC","D"} gives 4 + 2 = 6, and an empty list
// gives 0.
qsizetype ExportCodesLength(const QStringList& codes)
{
    qsizetype length = 0;
    for (const QString& code : codes)
        length += code.size() + 1;
    return length;
}

void WithinLockWait(Database& db, const std::function<void()>& writes)
{
    // The limit sits in an optional so that it can be ended before the error leaves this function.
    std::optional<LockWaitLimit> limit;
    limit.emplace(db, std::chrono::seconds(kImportLockWaitSeconds));
    try {
        writes();
    } catch (const KestrovaError& e) {
        // Whether the limit was reached is read before reset, because reset destroys the object.
        const bool reached = limit->reached();
        limit.reset();
        // Errors that were not caused by the lock wait are rethrown unchanged.
        if (!reached)
            throw;
        throw KestrovaError(QStringLiteral("The database did not answer within %1 seconds: "
                                           "another connection holds the rows locked (%2). "
                                           "Nothing of the file is stored.")
                                .arg(kImportLockWaitSeconds)
                                .arg(e.text()));
    }
}

int StoreImportedPatient(ImportSession& session, const ImportedPatient& p)
{
    int labId = 0;
    // If storing throws, the exception propagates, so a returned labId of 0 never stands for a
    // stored patient.
    WithinLockWait(session.db(), [&] { labId = storePatient(session, p); });
    return labId;
}

void ImportPatient(ImportSession& session, ImportedPatient& patient, const QString& name,
                   bool autoPrint)
{
    // Clipping runs before storing, so the inserts only ever receive values that fit their
    // columns.
    ClipToColumns(patient, [&session](const QString& line) { session.log(line); });
    const int labId = StoreImportedPatient(session, patient);
    session.log(QStringLiteral("Patient imported : ") + name);
    if (!autoPrint)
        return;
    // Only a KestrovaError from printing is caught; the patient has already been committed by
    // then.
    try {
        session.printLabels(labId);
    } catch (const KestrovaError& e) {
        session.log(QStringLiteral("Labels not printed: %1").arg(e.text()));
    }
}
