/*
 * Keeps the order list's copies on disk. SaveLastList takes a snapshot of V_DAILY, optionally
 * reduced to some LabIDs, writes it to Last.xml in one step and checks it by reading it back; it
 * stamps LIST.TIME only after that. KeepSentList copies Last.xml to the order id's file.
 * LoadSentList prefers the copy held in SENT_ORDERS over that file, and LoadLastList reads
 * Last.xml back. An order id must pass SentListPath's pattern before any path is built from it.
 */
#include "printing/reports/LastList.h"

#include "app/ConfigStore.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "printing/reports/ReportSources.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

QString LastListPath(const QString& programFolder)
{
    return resolveCaseInsensitive(programFolder + QStringLiteral("Last.xml"));
}

QString ListTimeText(const QDateTime& moment)
{
    // The C locale keeps the month abbreviation and the am/pm marker the same whatever the
    // system's locale is.
    return QLocale::c().toString(moment, QStringLiteral("MMM/dd/yyyy hh:mm ap"));
}

bool SaveLastList(const ReportSources& sources, const std::optional<QList<int>>& onlyLabIds)
{
    // the list as the copy's bytes; the table itself is let go before the
    // copy is written and read back, so a large list is not held twice
    QByteArray bytes;
    int lineCount = 0;
    {
        MemTable lines =
            sources.db.selectTable(QStringLiteral("SELECT * FROM V_DAILY ORDER BY LABID"));
        if (onlyLabIds) {
            // Rows are removed from the last one to the first, so a removal never shifts a row
            // that has yet to be checked.
            const QSet<int> wanted(onlyLabIds->begin(), onlyLabIds->end());
            for (int row = lines.rowCount() - 1; row >= 0; --row)
                if (!wanted.contains(lines.value(row, QStringLiteral("LABID")).toInt()))
                    lines.removeRow(row);
        }
        lineCount = lines.rowCount();
        // Returning here, before any file is opened, leaves both Last.xml and LIST.TIME as they
        // were.
        if (lineCount == 0)
            return false;
        bytes = lines.toDocument();
    }
    const QString path = LastListPath(sources.programFolder);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
    // or commit therefore leaves the previous Last.xml in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw KestrovaError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    // The copy is what prints once the list is cleared: it must hold every
    // line before anything relies on it. Read back, it is the bytes written;
    // only a copy that differs is read as a list, to tell what it holds.
    QByteArray written;
    if (!readRegularFile(path, written) || written != bytes) {
        MemTable back;
        // This load serves only to count the rows the faulty copy holds, for the message.
        back.loadFromFile(path);
        throw KestrovaError(QStringLiteral("The order list copy \"%1\" holds %2 of %3 lines.")
                                .arg(path)
                                .arg(back.rowCount())
                                .arg(lineCount));
    }
    // The stamp is reached only after the copy has been checked byte for byte.
    sources.config.AddConfig(Config::ListTime, ListTimeText(sources.clock.now()));
    return true;
}

QString SentListPath(const QString& programFolder, const QString& orderId)
{
    // The pattern is anchored and allows 1 to 15 letters or digits. "A12B" passes, while anything
    // with a dot, slash or space is refused.
    static const QRegularExpression id(QStringLiteral("^[0-9A-Za-z]{1,15}$"));
    if (!id.match(orderId).hasMatch())
        throw KestrovaError(QStringLiteral("\"%1\" is not an order id.").arg(orderId));
    return resolveCaseInsensitive(programFolder + QStringLiteral("Last-%1.xml").arg(orderId));
}

void KeepSentList(const QString& programFolder, const QString& orderId)
{
    // The order id is checked first, so a bad id throws before Last.xml is read.
    const QString target = SentListPath(programFolder, orderId);
    QByteArray bytes;
    QSaveFile file(target);
    // If the read fails, the conditions after it are skipped and the target is never opened. A
    // QSaveFile that is not committed discards its temporary file.
    if (!readRegularFile(LastListPath(programFolder), bytes) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.commit())
        throw KestrovaError(
            QStringLiteral("The copy of the sent list \"%1\" cannot be written.").arg(target));
}

MemTable LoadSentList(const Database& db, const QString& programFolder, const QString& orderId)
{
    const QString path = SentListPath(programFolder, orderId);
    // Rows with a null SENT_LIST are excluded, so an order whose database copy is empty falls back
    // to the file.
    const ResultRows kept = db.select(
        QStringLiteral("SELECT SENT_LIST FROM SENT_ORDERS WHERE ORDER_ID = ? AND SENT_LIST IS "
                       "NOT NULL"),
        {orderId});
    MemTable table;
    if (!kept.isEmpty()) {
        const QVariant bytes = kept.rows[0].value(0);
        // The column can arrive as bytes or as text; text is converted to UTF-8 before it is
        // parsed.
        table.loadDocument(bytes.typeId() == QMetaType::QByteArray ? bytes.toByteArray()
                                                                   : bytes.toString().toUtf8());
    } else if (QFileInfo::exists(path)) {
        table.loadFromFile(path);
    } else {
        throw KestrovaError(QStringLiteral("No final list of that order was kept: no order list "
                                           "was sent under the order id %1 (neither the database "
                                           "nor %2 holds it).")
                                .arg(orderId, path));
    }
    // The table is opened and moved to its first row, so callers can iterate straight away.
    table.open();
    table.first();
    return table;
}

MemTable LoadLastList(const QString& programFolder)
{
    const QString path = LastListPath(programFolder);
    // Checked here to give a message that names the missing file.
    if (!QFileInfo::exists(path))
        throw KestrovaError(
            QStringLiteral("No order list has been saved yet (%1 is missing).").arg(path));
    MemTable table;
    table.loadFromFile(path);
    table.open();
    table.first();
    return table;
}
