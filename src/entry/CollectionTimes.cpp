/*
 * Pairs each procedure line of the current patient with its collection time from the XLIST
 * "CODE=time" lines, using the current moment when a code has none. It formats these items for
 * display, applies a stamp to the ticked ones, and writes the lines back to XLIST and saves the
 * patient.
 */
#include "entry/CollectionTimes.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "platform/core/Clock.h"
#include "platform/core/CommaText.h"
#include "platform/core/TextLines.h"

#include <QLocale>

QString CollectionStamp(const QDateTime& moment)
{
    // QLocale::c() keeps the am/pm marker the same whatever the system locale. With "ap", the hh
    // hours are on a 12-hour clock.
    return QLocale::c().toString(moment, QStringLiteral("MM/dd/yyyy hh:mm:ss ap"));
}

QString CollectionItem::text() const
{
    // A field width of 8 right-pads nothing and left-pads the code, so "CBC" shows as five spaces
    // then "CBC".
    return QStringLiteral("%1 - %2 - %3").arg(code, 8).arg(time, description);
}

QList<CollectionItem> CollectionTimeItems(TDM& dm, const QStringList& timeLines)
{
    dm.RefreshPatientProcedures();
    // The key is the text before the first '=', so a time may itself contain '='. Lines without
    // '=' are skipped, and the first matching line wins.
    const auto timeOf = [&timeLines](const QString& code) -> std::optional<QString> {
        for (const QString& line : timeLines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq).compare(code, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1);
        }
        return std::nullopt;
    };
    Dataset& lines = dm.tbPatProcs;
    QList<CollectionItem> items;
    lines.disableControls();
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString code = lines.text(QStringLiteral("GENERICCODE"));
        // The clock is read per row, so codes with no listed time can differ by the seconds the
        // walk takes.
        items.append({code, timeOf(code).value_or(CollectionStamp(dm.clock().now())),
                      lines.text(QStringLiteral("DESCRIPTION"))});
    }
    lines.first();
    lines.enableControls();
    return items;
}

QString CollectionTimeLines(TDM& dm, const QStringList& timeLines)
{
    QString out;
    for (const CollectionItem& item : CollectionTimeItems(dm, timeLines))
        appendQuotedItem(out, item.text());
    return out;
}

QStringList ApplyCollectionTimes(const QList<CollectionItem>& items, const QList<bool>& ticked,
                                 const QString& stamp)
{
    QStringList lines;
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << items[i].code + QLatin1Char('=') + (ticked.value(i) ? stamp : items[i].time);
    return lines;
}

QStringList PatientTimeLines(const TDM& dm)
{
    // With no open patient table or no current row, the list is empty.
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return {};
    return splitLines(dm.tbPats.text(QStringLiteral("XLIST")));
}

void StoreCollectionTimes(TDM& dm, const QStringList& timeLines)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return;
    // The table is put into edit mode before XLIST changes. The lines are joined with CR LF, and
    // SavePatient may throw if the patient cannot be stored.
    dm.tbPats.edit();
    dm.tbPats.setValue(QStringLiteral("XLIST"), joinCrLf(timeLines));
    SavePatient(dm);
}
