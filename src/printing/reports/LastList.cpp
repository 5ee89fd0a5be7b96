#include "printing/reports/LastList.h"

#include "app/ConfigStore.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "printing/reports/ReportSources.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>

QString LastListPath(const QString& programFolder)
{
    return resolveCaseInsensitive(programFolder + QStringLiteral("Last.xml"));
}

QString ListTimeText(const QDateTime& moment)
{
    return QLocale::c().toString(moment, QStringLiteral("MMM/dd/yyyy hh:mm ap"));
}

bool SaveLastList(const ReportSources& sources, const std::optional<QList<int>>& onlyLabIds)
{
    MemTable lines = sources.db.selectTable(QStringLiteral("SELECT * FROM V_DAILY ORDER BY LABID"));
    if (onlyLabIds) {
        const QSet<int> wanted(onlyLabIds->begin(), onlyLabIds->end());
        for (int row = lines.rowCount() - 1; row >= 0; --row)
            if (!wanted.contains(lines.value(row, QStringLiteral("LABID")).toInt()))
                lines.removeRow(row);
    }
    if (lines.rowCount() == 0)
        return false;
    const QString path = LastListPath(sources.programFolder);
    lines.saveToFile(path);
    // The copy is what prints once the list is cleared: it must hold every
    // line before anything relies on it.
    MemTable back;
    back.loadFromFile(path);
    if (back.rowCount() != lines.rowCount())
        throw KestrovaError(QStringLiteral("The order list copy \"%1\" holds %2 of %3 lines.")
                                .arg(path)
                                .arg(back.rowCount())
                                .arg(lines.rowCount()));
    sources.config.AddConfig(Config::ListTime, ListTimeText(sources.clock.now()));
    return true;
}

MemTable LoadLastList(const QString& programFolder)
{
    const QString path = LastListPath(programFolder);
    if (!QFileInfo::exists(path))
        throw KestrovaError(
            QStringLiteral("No order list has been saved yet (%1 is missing).").arg(path));
    MemTable table;
    table.loadFromFile(path);
    table.open();
    table.first();
    return table;
}
