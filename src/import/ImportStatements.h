#pragma once

#include "platform/db/DirectStatement.h"

#include <QString>
#include <QVariantList>

class DirectTransaction;

// The statements the import runs for every order file's patient: the
// catalogue lookup, the new index and the remembered specimen id, the
// PATFILE row, its procedure lines and its message. They are prepared once
// (a folder run prepares them when it begins) and run in each file's own
// transaction, so a file costs no parsing or planning of statements.
class ImportStatements
{
public:
    // Prepares them in the transaction; throws KestrovaError when the
    // database refuses one (a schema without the import's tables).
    explicit ImportStatements(DirectTransaction& prepare);

    // The catalogue's code equal to the code; empty when there is none.
    QString findProcedure(DirectTransaction& work, const QString& code);
    // The row of GET_NEXT_IDX (LabIdsFromNextIdx).
    ResultRows nextIdx(DirectTransaction& work);
    // LAST.LABID of the workstation.
    void rememberLastLabId(DirectTransaction& work, const QString& workstation,
                           const QString& rlabid);
    // The PATFILE row with the values of the HL7 insert (24 values) or of
    // the comma-separated one (19).
    void insertPatient(DirectTransaction& work, bool hl7, const QVariantList& values);
    // PROCEDURES_ADD of one code.
    void addProcedure(DirectTransaction& work, int patIdx, const QString& code);
    // The message of the patient, in place of one stored before.
    void replaceMessage(DirectTransaction& work, int labId, const QString& message);

private:
    DirectStatement findProcedure_;
    DirectStatement nextIdx_;
    DirectStatement rememberValue_;
    DirectStatement insertHl7_;
    DirectStatement insertComma_;
    DirectStatement addProcedure_;
    DirectStatement deleteMessage_;
    DirectStatement insertMessage_;
};
