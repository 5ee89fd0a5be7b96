#pragma once

#include "import/ImportJournal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class Database;
class DirectTransaction;
class ImportStatements;
class TDM;
class ValidationLibrary;
struct LabIdRecord;

// What the import of one order file works with: the parts of the context it
// needs (the database, the validation library, the catalogue, the label
// printer), the log of the run (every line also goes to a listener as it is
// written: the import page, the command-line tool) and, inside a folder run,
// the record of the file that is stored with its patient.
struct ImportSession
{
public:
    using LogListener = std::function<void(const QString& line)>;

    explicit ImportSession(TDM& dm, LogListener listener = {});
    ~ImportSession();
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    // Appends one line, ended by carriage return and line feed, to the log
    // of the run, and hands it to the listener.
    void log(const QString& line);
    // The run's log so far.
    const QString& logText() const { return log_; }
    void clearLog() { log_.clear(); }

    Database& db();
    ValidationLibrary& script();
    // The program folder, ending in "/" (IMPORT.INI lies there).
    const QString& programFolder() const;
    QDate today() const;
    QDateTime now() const;
    // The account number the patients are stored under.
    QString accountNo() const;
    // The statements of a patient's store, prepared on the first call (a
    // folder run makes it when it begins, before any file's transaction)
    // and kept for the session. The workstation takes its shared settings
    // first, so that its LAST.LABID row is there for every transaction.
    ImportStatements& statements();
    // The record of the files decided on; its statements are kept for the
    // session too.
    ImportJournal& journal() { return journal_; }

    // The catalogue's code equal to the code; empty when there is none.
    // Asked in the file's transaction (work), else in one of its own.
    QString findProcedure(const QString& code);
    // New numbers for a patient, in the transaction.
    LabIdRecord nextLabId(DirectTransaction& transaction);
    // Prints the labels of a stored patient.
    void printLabels(int labId);

    // The file's row of IMPORTED_FILES; its LABID is set when the patient
    // is stored, in the same transaction. Null outside a folder run.
    ImportJournal::Entry* fileRecord = nullptr;
    // The transaction a folder run opens for each file, so that its reads
    // and the patient's rows take one transaction of the database (each
    // transaction costs forced writes of its own); the patient's store
    // commits it. Null: the store runs a transaction of its own.
    DirectTransaction* work = nullptr;
    // Called just before the patient's transaction commits; throws to keep
    // it from being committed (the folder run checks that the file is still
    // as it was read and that no one is writing it).
    std::function<void()> beforeCommit;

private:
    TDM& dm_;
    LogListener listener_;
    QString log_;
    ImportJournal journal_;
    std::unique_ptr<ImportStatements> statements_;
};
