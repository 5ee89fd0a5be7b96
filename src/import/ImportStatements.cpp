/*
 * Prepares eight statements once in a given transaction: the catalogue lookup, the next index, the
 * workstation value write, two PATFILE inserts, the procedure add and the message delete and
 * insert. Each method is a thin wrapper that runs one or two of them in the caller's transaction.
 * It binds the values in the order of the SQL placeholders. None of the methods commits, so the
 * caller decides when the writes of a file become durable.
 */
#include "import/ImportStatements.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/LabIds.h"
#include "entry/ProcedureSelection.h"

// Members are initialised in declaration order, so a refused statement stops preparation at that
// point and the constructor throws.
ImportStatements::ImportStatements(DirectTransaction& prepare)
    : findProcedure_(prepare, ProcedureCodeQuery()), nextIdx_(prepare, NextIdxQuery()),
      rememberValue_(prepare, ConfigStore::workstationValueWrite()),
      insertHl7_(prepare,
                 QStringLiteral("INSERT INTO PATFILE (RLABID,LABID,PNAME,PLAST,BDATE,SEX,AGE,AGEU,"
                                "MEDINSURANCE,ACCOUNT,WDATE,PHYSICIAN,EXLABID,LOCATION,ROOM,SS,"
                                "NOTES,PARAMS,PAT_IDX,INSID,PAYERID,MEMBERID,XLIST,HL7ZE) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL)")),
      insertComma_(prepare,
                   QStringLiteral("INSERT INTO PATFILE (RLABID,LABID,PNAME,PLAST,BDATE,SEX,AGE,"
                                  "AGEU,MEDINSURANCE,ACCOUNT,WDATE,PHYSICIAN,EXLABID,LOCATION,"
                                  "ROOM,SS,NOTES,PARAMS,PAT_IDX) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")),
      addProcedure_(prepare, QStringLiteral("EXECUTE PROCEDURE PROCEDURES_ADD(?,?)")),
      deleteMessage_(prepare, QStringLiteral("delete from messages where IDX=?")),
      insertMessage_(prepare, QStringLiteral("INSERT INTO MESSAGES(IDX,MESS) VALUES (?,?)"))
{}

QString ImportStatements::findProcedure(DirectTransaction& work, const QString& code)
{
    const ResultRows r = findProcedure_.run(work, {code});
    // Only the first row's GENERICCODE is used; when no row comes back, the result is an empty
    // string.
    return r.isEmpty() ? QString() : r.value(0, QStringLiteral("GENERICCODE")).toString();
}

ResultRows ImportStatements::nextIdx(DirectTransaction& work)
{
    return nextIdx_.run(work);
}

void ImportStatements::rememberLastLabId(DirectTransaction& work, const QString& workstation,
                                         const QString& rlabid)
{
    // The four values follow the placeholders of ConfigStore::workstationValueWrite: the
    // workstation, the key text, the id and an empty string.
    rememberValue_.run(work, {workstation, Config::LastLabId.text(), rlabid, QString()});
}

// The number of values must match the placeholders of the chosen insert. The HL7 insert writes
// HL7ZE as NULL itself.
void ImportStatements::insertPatient(DirectTransaction& work, bool hl7, const QVariantList& values)
{
    (hl7 ? insertHl7_ : insertComma_).run(work, values);
}

void ImportStatements::addProcedure(DirectTransaction& work, int patIdx, const QString& code)
{
    addProcedure_.run(work, {patIdx, code});
}

void ImportStatements::replaceMessage(DirectTransaction& work, int labId, const QString& message)
{
    // The delete runs before the insert, so a message stored earlier under this labId is replaced
    // rather than duplicated. When there is none, the delete changes nothing.
    deleteMessage_.run(work, {labId});
    insertMessage_.run(work, {labId, message});
}
