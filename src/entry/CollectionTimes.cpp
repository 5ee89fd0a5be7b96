#include "entry/CollectionTimes.h"

#include "app/Tdm.h"
#include "entry/MaskMatch.h"
#include "entry/PatientRecords.h"
#include "platform/core/Clock.h"

#include <QLocale>

QString CollectionStamp(const QDateTime& moment)
{
    return QLocale::c().toString(moment, QStringLiteral("MM/dd/yyyy hh:mm:ss ap"));
}

QString CollectionTimeLines(TDM& dm, const QStringList& timeLines)
{
    dm.RefreshPatientProcedures();
    dm.WorkLines = timeLines;
    const auto timeOf = [&dm](const QString& code) -> std::optional<QString> {
        for (const QString& line : dm.WorkLines) {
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
        out += QStringLiteral("\"%1 - %2 - %3\",")
                   .arg(code, 8)
                   .arg(time, lines.text(QStringLiteral("DESCRIPTION")));
    }
    lines.first();
    lines.enableControls();
    return out;
}

QStringList ReadCommaList(const QString& text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isBlank = [](QChar c) { return c.unicode() <= ' '; };
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char(',') && !isBlank(text[i]))
                item += text[i++];
        }
        items << item;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(','))
            ++i;
    }
    return items;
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

QStringList PatientTimeLines(TDM& dm)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return {};
    QString text = dm.tbPats.text(QStringLiteral("XLIST"));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void StoreCollectionTimes(TDM& dm, const QStringList& timeLines)
{
    if (!dm.tbPats.isOpen() || dm.tbPats.currentRow() < 0)
        return;
    QString text;
    for (const QString& line : timeLines)
        text += line + QStringLiteral("\r\n");
    dm.tbPats.edit();
    dm.tbPats.setValue(QStringLiteral("XLIST"), text);
    SavePatient(dm);
}
