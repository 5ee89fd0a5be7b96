#pragma once

#include "import/ImportJournal.h"

#include <QString>
#include <functional>

class TDM;
class Transaction;

// Appends one line, ended by carriage return and line feed, to the
// context's import log (ImportLog).
void AddImportLog(TDM& dm, const QString& line);

// What the import of one order file works with: the context, the log of the
// run (every line also goes to a listener as it is written: the import
// page, the command-line tool) and, inside a folder run, the record of the
// file that is stored with its patient.
struct ImportSession
{
    using LogListener = std::function<void(const QString& line)>;

    TDM& dm;
    LogListener listener;
    // The file's row of IMPORTED_FILES; its LABID is set when the patient
    // is stored, in the same transaction. Null outside a folder run.
    ImportJournal::Entry* fileRecord = nullptr;
    // The transaction a folder run opens for each file, so that its reads
    // and the patient's rows take one transaction of the database (each
    // transaction costs forced writes of its own); the patient's store
    // commits it. Null: the store runs a transaction of its own.
    Transaction* work = nullptr;

    void log(const QString& line);
};
