#include "import/ImportJournal.h"

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

std::optional<ImportJournal::Entry> ImportJournal::find(const QString& key) const
{
    const ResultRows r = db_.select(QStringLiteral("SELECT FILE_NAME, ARCHIVE_NAME, LABID FROM "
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

void ImportJournal::forgetGoneFiles(const QString& folder)
{
    const ResultRows r =
        db_.select(QStringLiteral("SELECT FILE_KEY, FILE_NAME FROM IMPORTED_FILES WHERE FILE_NAME "
                                  "STARTING WITH ?"),
                   {folder});
    QStringList gone;
    for (const QVariantList& row : r.rows)
        if (!QFileInfo::exists(row.value(1).toString()))
            gone << row.value(0).toString();
    if (gone.isEmpty())
        return;
    Transaction work(db_);
    for (const QString& key : gone)
        db_.execute(QStringLiteral("DELETE FROM IMPORTED_FILES WHERE FILE_KEY = ?"), {key});
    work.commit();
}
