#include "printing/LabelLayout.h"

#include "platform/core/Error.h"
#include "printing/driver/Tagwell.h"

#include <QLocale>

int LabelSettings::wholeNumber(const QString& key, const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw KestrovaError(
            QStringLiteral("'%1' is not a valid integer value (%2).").arg(text, key));
    return value;
}

double LabelSettings::decimalNumber(const QString& key, const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw KestrovaError(
            QStringLiteral("'%1' is not a valid floating point value (%2).").arg(text, key));
    return value;
}

QStringList SplitProcedureList(const QString& list)
{
    QStringList items;
    const QChar quote = QLatin1Char('"');
    const QChar comma = QLatin1Char(',');
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    const qsizetype n = list.size();
    qsizetype p = 0;
    while (p < n && blank(list[p]))
        ++p;
    while (p < n) {
        QString item;
        if (list[p] == quote) {
            ++p;
            while (p < n) {
                if (list[p] == quote) {
                    if (p + 1 < n && list[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += list[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && !blank(list[p]) && list[p] != comma)
                ++p;
            item = list.mid(start, p - start);
        }
        items.append(item);
        while (p < n && blank(list[p]))
            ++p;
        if (p < n && list[p] == comma) {
            do
                ++p;
            while (p < n && blank(list[p]));
        }
    }
    return items;
}

namespace {

QString singleItemList(const QString& item)
{
    QString quoted = item;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral("\"") + quoted + QStringLiteral("\",");
}

QList<SpecimenLabelRequest> requests(const QList<BarcodeGroup>& groups, const QString* description)
{
    QList<SpecimenLabelRequest> out;
    for (const BarcodeGroup& g : groups) {
        if (!g.deptName.contains(QStringLiteral("RE,"))) {
            out.append({g.pvtCode, g.stemp, g.procs});
            continue;
        }
        for (const QString& item : SplitProcedureList(g.procs)) {
            if (description && !description->contains(item))
                continue;
            out.append({g.pvtCode, g.stemp, singleItemList(item)});
        }
    }
    return out;
}

void setUp(TTagwell& printer, const LabelSettings& s)
{
    printer.ShowForm = s.preview;
    printer.PrinterType = s.driver;
    printer.PrinterName = s.printer;
    printer.BarCodeWidth = s.width;
    printer.BarCodeHeight = 80;
    printer.BarCodeType = QStringLiteral("3");
    printer.StartLabel();
}

void line(TTagwell& printer, const LabelSettings& s, int y, int fontSize, const QString& text)
{
    printer.FontSize = fontSize;
    printer.AddText(s.textMargin, y, text);
}

} // namespace

QList<SpecimenLabelRequest> SpecimenLabelRequests(const QList<BarcodeGroup>& groups)
{
    return requests(groups, nullptr);
}

QList<SpecimenLabelRequest> ProcedureLabelRequests(const QList<BarcodeGroup>& groups,
                                                   const QString& description)
{
    return requests(groups, &description);
}

QString BagLabelDateTime(const QDateTime& at)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTime t = at.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return english.toString(at.date(), QStringLiteral("MMM/dd/yyyy")) +
           QStringLiteral(" %1:%2 %3")
               .arg(hour12, 2, 10, QLatin1Char('0'))
               .arg(t.minute(), 2, 10, QLatin1Char('0'))
               .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

void PrintSpecimenLabelOn(TTagwell& printer, const LabelSettings& s, const LabelAccount& account,
                          const LabelPatient& patient, const QString& deptCode,
                          const QString& stemp, const QString& procs, const QString& patientId)
{
    setUp(printer, s);
    line(printer, s, 18, 10,
         QStringLiteral("[") + stemp + QStringLiteral("] ") + account.accountName);
    line(printer, s, 123, 7, patient.patname);
    line(printer, s, 143, 7,
         QStringLiteral("ExLID:") + patient.exlabid + QStringLiteral("/Rec:") + patient.ss);
    line(printer, s, 162, 7,
         account.accountNo + QLatin1Char('-') + patient.rlabid.toLower() + QLatin1Char('-') +
             deptCode + QStringLiteral(" Sex:") + patient.sex + QStringLiteral(" Age:") +
             patient.age + patient.ageu);
    const QStringList items = SplitProcedureList(procs);
    for (qsizetype i = 0; i < items.size(); ++i)
        line(printer, s, 180 + 12 * static_cast<int>(i), 6,
             QStringLiteral("(") + QString::number(i + 1) + QStringLiteral(")") + items[i]);
    printer.AddBarCode(s.barcodeMargin, 40, patientId + deptCode);
    printer.PrintLabel();
}

void PrintBagLabelOn(TTagwell& printer, const LabelSettings& s, const LabelAccount& account,
                     const QString& orderId, const QDateTime& at)
{
    setUp(printer, s);
    line(printer, s, 18, 10, account.accountName);
    line(printer, s, 123, 7, QStringLiteral("VOSK BAG BARCODE"));
    line(printer, s, 143, 7, QStringLiteral("ORDER:") + orderId);
    line(printer, s, 162, 7, QStringLiteral("DT/TM:") + BagLabelDateTime(at));
    printer.AddBarCode(s.barcodeMargin, 40, orderId);
    printer.PrintLabel();
}
