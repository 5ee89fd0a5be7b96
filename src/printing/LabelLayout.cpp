/*
 * Lays out specimen and bag labels and prints them through the label driver. Settings come from a
 * value source, either the configuration or each key's fallback, parsed the same way. Barcode
 * groups become label requests, an RE, group split into one label per procedure; each print sets
 * up the driver, adds the text lines at fixed y positions, then the barcode, and prints.
 */
#include "printing/LabelLayout.h"

#include "app/ConfigStore.h"
#include "app/labeldriver/Tagwell.h"
#include "platform/core/CommaText.h"
#include "platform/core/Error.h"

#include <QLocale>

namespace {
// The settings from the value of each key.
template <typename Value> LabelSettings labelSettings(Value&& value)
{
    LabelSettings s;
    // The margins and size are parsed here, so a bad value throws before any driver call; the
    // defaults pass the same checks.
    s.textMargin =
        RequireWholeNumber(Config::BarcodeTextMargin.text(), value(Config::BarcodeTextMargin));
    s.barcodeMargin =
        RequireWholeNumber(Config::BarcodeBcMargin.text(), value(Config::BarcodeBcMargin));
    s.preview = value(Config::BarcodePreview);
    s.driver = value(Config::BarcodeDriver);
    s.printer = value(Config::BarcodePrinter);
    s.width = RequireDecimalNumber(Config::BarcodeSize.text(), value(Config::BarcodeSize));
    return s;
}
} // namespace

LabelSettings LabelSettings::read(const ConfigStore& config)
{
    return labelSettings([&](const ConfigKey& key) { return config.GetConfig(key); });
}

LabelSettings LabelSettings::defaults()
{
    return labelSettings([](const ConfigKey& key) { return key.fallback(); });
}

namespace {

QString singleItemList(const QString& item)
{
    QString list;
    appendQuotedItem(list, item);
    return list;
}

QList<SpecimenLabelRequest> requests(const QList<BarcodeGroup>& groups, const QString* description)
{
    QList<SpecimenLabelRequest> out;
    for (const BarcodeGroup& g : groups) {
        // A group without RE, in its department ids keeps its whole procedure list on one label.
        if (!g.deptName.contains(QStringLiteral("RE,"))) {
            out.append({g.pvtCode, g.stemp, g.procs});
            continue;
        }
        for (const QString& item : readCommaList(g.procs)) {
            // The match is a substring test: the item is kept when it occurs anywhere in the
            // description.
            if (description && !description->contains(item))
                continue;
            // Each kept procedure is requoted as a one-item list, so readCommaList in
            // PrintSpecimenLabelOn reads it back as a single item.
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
    // Height and type are fixed; the other properties follow the settings and are all set before
    // StartLabel opens the label.
    printer.BarCodeHeight = 80;
    printer.BarCodeType = QStringLiteral("3");
    printer.StartLabel();
}

void line(TTagwell& printer, const LabelSettings& s, int y, int fontSize, const QString& text)
{
    // The font size is set on the driver before each text, as AddText takes no size.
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
    // Hours 0 and 12 both show as 12: 00:30 gives 12:30 am and 14:07 gives 02:07 pm.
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
    // The lab id is lower-cased on this line only; the barcode below uses the patient id as given.
    line(printer, s, 162, 7,
         account.accountNo + QLatin1Char('-') + patient.rlabid.toLower() + QLatin1Char('-') +
             deptCode + QStringLiteral(" Sex:") + patient.sex + QStringLiteral(" Age:") +
             patient.age + patient.ageu);
    // Procedure lines start at y 180, 12 dots apart and numbered from 1: the third reads (3) at y
    // 204.
    const QStringList items = readCommaList(procs);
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
