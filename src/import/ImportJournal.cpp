#include "import/ImportJournal.h"

#include "platform/db/Database.h"

std::optional<ImportJournal::Entry> ImportJournal::find(const QString& key) const
{
    const ResultRows r =
        db_.select(QStringLiteral("SELECT FILE_NAME, ARCHIVE_NAME, LABID, DECIDED_AT FROM "
                                  "IMPORTED_FILES WHERE FILE_KEY = ?"),
                   {key});
    if (r.isEmpty())
        return std::nullopt;
    Entry e;
    e.key = key;
    e.fileName = r.value(0, QStringLiteral("FILE_NAME")).toString();
    e.archiveName = r.value(0, QStringLiteral("ARCHIVE_NAME")).toString();
    const QVariant labId = r.value(0, QStringLiteral("LABID"));
    if (!labId.isNull())
        e.labId = labId.toInt();
    e.decidedAt = r.value(0, QStringLiteral("DECIDED_AT")).toDateTime();
    return e;
}

void ImportJournal::record(const Entry& entry, const QDateTime& when)
{
    db_.execute(QStringLiteral("INSERT INTO IMPORTED_FILES (FILE_KEY, FILE_NAME, ARCHIVE_NAME, "
                               "LABID, DECIDED_AT) VALUES (?, ?, ?, ?, ?)"),
                {entry.key, entry.fileName, entry.archiveName,
                 entry.labId ? QVariant(*entry.labId) : QVariant(QMetaType(QMetaType::Int)), when});
}

QStringList ImportJournal::archiveNames(const QString& folder) const
{
    const ResultRows r = db_.select(
        QStringLiteral("SELECT ARCHIVE_NAME FROM IMPORTED_FILES WHERE FILE_NAME STARTING WITH ?"),
        {folder});
    QStringList names;
    for (const QVariantList& row : r.rows)
        names << row.value(0).toString();
    return names;
}

void ImportJournal::forget(const QString& key)
{
    db_.execute(QStringLiteral("DELETE FROM IMPORTED_FILES WHERE FILE_KEY = ?"), {key});
}

void ImportJournal::forgetDecidedBefore(const QDateTime& when)
{
    db_.execute(QStringLiteral("DELETE FROM IMPORTED_FILES WHERE DECIDED_AT < ?"), {when});
}
