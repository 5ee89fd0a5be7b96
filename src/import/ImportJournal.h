#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Database;
class DirectTransaction;

// The import's record of the order files it has decided on (the table
// IMPORTED_FILES), by the bytes of each file. A file's row is written in the
// same transaction as its patient (or on its own when the file gives no
// patient), before the file is archived and removed; so a file that is
// still in the import folder after a stop, and has a row, was already
// handled, and the next run only archives and removes it. A row is kept
// kKeepDays after its decision, whatever happens to the import folder, so
// that the same bytes dropped again are recognised and not imported twice.
class ImportJournal
{
public:
    struct Entry
    {
        QString key;              // OrderFile::key
        QString fileName;         // the full name in the import folder
        QString archiveName;      // the name of its copy in the archive
        std::optional<int> labId; // the patient it became; none when it gave none
        QDateTime decidedAt;
    };

    static constexpr int kKeepDays = 7;

    explicit ImportJournal(Database& db);
    ~ImportJournal();
    ImportJournal(const ImportJournal&) = delete;
    ImportJournal& operator=(const ImportJournal&) = delete;

    // A file's row, read, added and removed in the file's transaction; their
    // statements are prepared on the first of these calls and kept as long
    // as the journal (a folder run).
    std::optional<Entry> find(DirectTransaction& work, const QString& key);
    void record(DirectTransaction& work, const Entry& entry, const QDateTime& when);
    // Removes a row (a file that gave no patient, read again).
    void forget(DirectTransaction& work, const QString& key);

    // The archive names the rows of a folder promise.
    QStringList archiveNames(const QString& folder) const;
    // Removes the rows decided before the time.
    void forgetDecidedBefore(const QDateTime& when);

private:
    struct Statements;
    Statements& statements(DirectTransaction& work);

    Database& db_;
    std::unique_ptr<Statements> statements_;
};
