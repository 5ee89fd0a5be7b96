/*
 * Stores the import's decision for each file in IMPORTED_FILES. find, record and forget run
 * prepared statements inside the caller's transaction. Their Statements bundle is built on the
 * first of these calls, from that call's transaction, and reused for the journal's lifetime.
 * archiveNames and forgetDecidedBefore run directly on the database, outside any given
 * transaction.
 */
#include "import/ImportJournal.h"

#include "platform/db/Database.h"
#include "platform/db/DirectStatement.h"

struct ImportJournal::Statements
{
    // All three statements are prepared with the transaction of the first call that needs them.
    explicit Statements(DirectTransaction& prepare)
        : find(prepare, QStringLiteral("SELECT FILE_NAME, ARCHIVE_NAME, LABID, DECIDED_AT FROM "
                                       "IMPORTED_FILES WHERE FILE_KEY = ?")),
          record(prepare,
                 QStringLiteral("INSERT INTO IMPORTED_FILES (FILE_KEY, FILE_NAME, "
                                "ARCHIVE_NAME, LABID, DECIDED_AT) VALUES (?, ?, ?, ?, ?)")),
          forget(prepare, QStringLiteral("DELETE FROM IMPORTED_FILES WHERE FILE_KEY = ?"))
    {}

    DirectStatement find;
    DirectStatement record;
    DirectStatement forget;
};

ImportJournal::ImportJournal(Database& db) : db_(db) {}

ImportJournal::~ImportJournal() = default;

ImportJournal::Statements& ImportJournal::statements(DirectTransaction& work)
{
    // The statements are built once; later calls reuse them with whatever transaction they are
    // given.
    if (!statements_)
        statements_ = std::make_unique<Statements>(work);
    return *statements_;
}

std::optional<ImportJournal::Entry> ImportJournal::find(DirectTransaction& work, const QString& key)
{
    const ResultRows r = statements(work).find.run(work, {key});
    // No row gives nullopt; otherwise only the first row is read.
    if (r.isEmpty())
        return std::nullopt;
    Entry e;
    e.key = key;
    e.fileName = r.value(0, QStringLiteral("FILE_NAME")).toString();
    e.archiveName = r.value(0, QStringLiteral("ARCHIVE_NAME")).toString();
    const QVariant labId = r.value(0, QStringLiteral("LABID"));
    // A NULL LABID leaves labId empty, meaning the file gave no patient.
    if (!labId.isNull())
        e.labId = labId.toInt();
    e.decidedAt = r.value(0, QStringLiteral("DECIDED_AT")).toDateTime();
    return e;
}

void ImportJournal::record(DirectTransaction& work, const Entry& entry, const QDateTime& when)
{
    // An empty labId is written as a NULL typed as Int.
    statements(work).record.run(
        work, {entry.key, entry.fileName, entry.archiveName,
               entry.labId ? QVariant(*entry.labId) : QVariant(QMetaType(QMetaType::Int)), when});
}

QStringList ImportJournal::archiveNames(const QString& folder) const
{
    // STARTING WITH is a prefix match: the folder "/data/in/" matches every stored name that
    // begins with it.
    const ResultRows r = db_.select(
        QStringLiteral("SELECT ARCHIVE_NAME FROM IMPORTED_FILES WHERE FILE_NAME STARTING WITH ?"),
        {folder});
    QStringList names;
    for (const QVariantList& row : r.rows)
        names << row.value(0).toString();
    return names;
}

void ImportJournal::forget(DirectTransaction& work, const QString& key)
{
    statements(work).forget.run(work, {key});
}

void ImportJournal::forgetDecidedBefore(const QDateTime& when)
{
    // The comparison is strict, so a row decided exactly at the given time is kept.
    db_.execute(QStringLiteral("DELETE FROM IMPORTED_FILES WHERE DECIDED_AT < ?"), {when});
}
