/*
 * Builds the order list report. It saves Last.xml first if asked, then loads either Last.xml or
 * the order's kept list. It writes one grid row per procedure line under the page header and
 * tallies each line's storage code in StorageCounts, which is seeded with the catalogue's distinct
 * codes. A totals table, the signature cells and the confirmation line close the report.
 * ListColumns looks up each needed column index once and throws if the list lacks any of them.
 */
#include "printing/reports/OrderListReport.h"

#include "app/ConfigStore.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/print/PagePrinter.h"
#include "printing/reports/LastList.h"
#include "printing/reports/ReportHeader.h"
#include "printing/reports/ReportPrinterChoice.h"
#include "printing/reports/ReportSources.h"
#include "printing/reports/StorageCounts.h"

namespace {

// A cell of data: printed as it is, even when it begins with a character
// that would otherwise choose the type style.
QString dataCell(const QString& text)
{
    return QLatin1Char('~') + text;
}

QStringList catalogueStorageCodes(Database& db)
{
    QStringList codes;
    // Grouping on param1 lists each storage code in the catalogue once.
    const ResultRows rows =
        db.select(QStringLiteral("select param1 from procedures group by param1"));
    for (const QVariantList& row : rows.rows)
        codes << row.value(0).toString();
    return codes;
}

// The columns of the list that a row is printed from, found once rather
// than by name for every cell; a column the list lacks is an error.
class ListColumns
{
    // Held by reference, so a ListColumns must not outlive the table it was built from.
    const MemTable& lines_;

    int column(const char* name) const
    {
        const QString field = QString::fromLatin1(name);
        const int at = lines_.fieldIndex(field);
        if (at < 0)
            throw KestrovaError(QStringLiteral("Field '%1' not found").arg(field));
        return at;
    }

public:
    explicit ListColumns(const MemTable& lines) : lines_(lines) {}

    // Members are initialised in declaration order. lines_ is declared above these indexes, so it
    // is already bound when column() runs for each of them.
    const int rlabId = column("RLabID");
    const int last = column("PLast");
    const int first = column("PName");
    const int sex = column("Sex");
    const int age = column("Age");
    const int ageUnit = column("AgeU");
    const int code = column("GenericCode");
    const int description = column("Description");
    const int storage = column("STemp");
    const int department = column("DeptID2");
    const int labId = column("LabID");
};

QString underscores(int n)
{
    return QString(n, QLatin1Char('_'));
}

} // namespace

PageDocument OrderListDocument(const ReportSources& sources, const OrderListRequest& request)
{
    const ReportPrinterChoice printer =
        ChooseReportPrinter(sources.config.GetConfig(Config::ReportPrinter), sources.spooler);
    // A kept list never triggers a save, so printing an earlier order again leaves Last.xml and
    // LIST.TIME untouched.
    if (request.saveLastListFirst && !request.keptList)
        SaveLastList(sources);
    MemTable lines = request.keptList
                         ? LoadSentList(sources.db, sources.programFolder, request.orderId)
                         : LoadLastList(sources.programFolder);

    StorageCounts counts;
    // Resetting with the catalogue's codes comes before any line is counted.
    counts.reset(catalogueStorageCodes(sources.db));

    ReportHeader header;
    header.versionCaption = request.versionCaption;
    header.finalList = request.finalList;
    header.orderId = request.orderId;
    header.listTime = sources.config.GetConfig(Config::ListTime);
    header.setAccount(sources.account);
    header.logos = ReportLogos::load(sources.programFolder);

    PagePrinter page;
    page.setGridHorizontal(true);
    page.setGridVertical(true);
    page.setNewPageHandler([&header](PagePrinter& p) { DrawReportHeader(p, header); });
    page.beginDocument(QStringLiteral("Remote Order List"));

    // Building this throws on the first missing column, before any row is written.
    const ListColumns c(lines);
    for (lines.first(); !lines.eof();) {
        // The storage code is kept once, for both the last cell and the tally.
        const QString stemp = lines.asText(c.storage);
        page.writeRow(QStringList{
            dataCell(lines.asText(c.rlabId)),
            dataCell(lines.asText(c.last) + QStringLiteral(", ") + lines.asText(c.first)),
            dataCell(lines.asText(c.sex)), dataCell(lines.asText(c.age) + lines.asText(c.ageUnit)),
            dataCell(lines.asText(c.code)), dataCell(lines.asText(c.description)),
            dataCell(stemp + QLatin1Char('-') + lines.asText(c.department))});
        counts.add(stemp);
        // The LabID is read before moving to the next row so the two can be compared. A gap goes
        // only between two different patients, never after the last line.
        const QString patient = lines.asText(c.labId);
        lines.next();
        if (!lines.eof() && lines.asText(c.labId) != patient)
            page.writeLine(QString()); // a gap between patients
    }
    page.writeLine(QString());

    // Five columns, matching the five headings and the five cells in each row below.
    page.setTableFormat(QStringLiteral("^1|^1|^1|^1|<3.35"));
    page.setGridHorizontal(true);
    page.setGridVertical(true);
    page.setTableGrid(true);
    page.writeRow(QStringLiteral("[A]mbiente|[F]rozen|[R]efrig|Total|Firmas"));
    page.writeRow(counts.countsRow());
    // The four count columns stay empty, and the fifth holds the two signature lines with 29 and
    // 27 underscores.
    page.writeRow(QStringList{QString(), QString(), QString(), QString(),
                              QStringLiteral("\n1.Recolector :") + underscores(29) +
                                  QStringLiteral("\n\n2.Laboratorio :") + underscores(27)});
    // The grid is switched off so that the confirmation line prints outside the table.
    page.setTableGrid(false);
    page.writeLine(QStringLiteral("Order Posted ") + request.confirmationText);

    PageDocument document = page.endDocument();
    document.printer = printer.printer;
    document.printerCaption = printer.caption;
    return document;
}
