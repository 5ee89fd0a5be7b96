#include "entry/CollectionTimes.h"

#include "app/Tdm.h"
#include "entry/MaskMatch.h"
#include "entry/PatientRecords.h"
#include "platform/core/Clock.h"
#include "platform/core/CommaText.h"
#include "platform/core/TextLines.h"

#include <QLocale>

QString CollectionStamp(const QDateTime& moment)
{
    return QLocale::c().toString(moment, QStringLiteral("MM/dd/yyyy hh:mm:ss ap"));
}

QString CollectionTimeLines(TDM& dm, const QStringList& timeLines)
{
    dm.RefreshPatientProcedures();
    const auto timeOf = [&timeLines](const QString& code) -> std::optional<QString> {
        for (const QString& line : timeLines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq).compare(code, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1);
        }
        return std::nullopt;
    };
    Dataset& lines = dm.tbPatProcs;
    QString out;
    lines.disableControls();
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString code = lines.text(QStringLiteral("GENERICCODE"));
        const QString time = timeOf(code).value_or(CollectionStamp(dm.clock().now()));
        appendQuotedItem(out, QStringLiteral("%1 - %2 - %3")
                                  .arg(code, 8)
                                  .arg(time, lines.text(QStringLiteral("DESCRIPTION"))));
    }
    lines.first();
    lines.enableControls();
    return out;
}

CollectionItem SplitCollectionItem(const QString& item)
{
    QStringList pieces;
    MaskMatch(QStringLiteral("_- _-_"), item, true, pieces);
    return {pieces.value(1).trimmed(), pieces.value(2).trimmed()};
}

QStringList ApplyCollectionTimes(const QStringList& items, const QList<bool>& ticked,
                                 const QString& stamp)
{
    QStringList lines;
    for (int i = 0; i < items.size(); ++i) {
        CollectionItem it = SplitCollectionItem(items[i]);
        if (ticked.value(i))
            it.time = stamp;
        lines << it.code + QLatin1Char('=') + it.time;
    }
    return lines;
}

QStringList PatientTimeLines(const TDM& dm)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return {};
    return splitLines(dm.tbPats.text(QStringLiteral("XLIST")));
}

void StoreCollectionTimes(TDM& dm, const QStringList& timeLines)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return;
    dm.tbPats.edit();
    dm.tbPats.setValue(QStringLiteral("XLIST"), joinCrLf(timeLines));
    SavePatient(dm);
}
