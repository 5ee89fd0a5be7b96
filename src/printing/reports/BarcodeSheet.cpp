/*
 * Builds the barcode order sheet. It picks the report printer, saves the local list and exports
 * the account's patients to BC.xml. It then reads their barcode texts once into a hash keyed by
 * LabID and walks the exported rows in order, drawing one PDF417 symbol with two text lines under
 * it per cell of a three-by-six grid. The page header comes from a new-page handler that holds the
 * ReportHeader by reference, so the header must stay alive until endDocument. A patient whose
 * order does not fit a symbol has its fields written to 2D.TXT before the error goes on; otherwise
 * the last drawn patient's fields are written at the end.
 */
#include "printing/reports/BarcodeSheet.h"

#include "app/Account.h"
#include "app/ConfigStore.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/print/PagePrinter.h"
#include "printing/reports/BarcodeText.h"
#include "printing/reports/LastList.h"
#include "printing/reports/ReportHeader.h"
#include "printing/reports/ReportPrinterChoice.h"
#include "printing/reports/ReportSources.h"

#include <QHash>

namespace {

constexpr int kColumns = 3;
constexpr int kRows = 6;
constexpr int kCellsPerPage = kColumns * kRows;
// The symbol is 2.4 wide and 1.0 high. It fits inside the 2.8 column pitch and leaves room under
// it, within the 1.25 row pitch, for the two text lines.
const QSizeF kSymbolSize(2.4, 1.0);

// The top-left corner of the cell in column c and row r (from 1).
QPointF cellCorner(int column, int row)
{
    // Column 1, row 1 gives (0.3, 2.65). Column 3, row 6 gives (5.9, 8.9), the last cell of a
    // page.
    return QPointF(2.8 * column - 2.5, 1.25 * row + 1.4);
}

// The patient's barcode as a picture of its modules, stretched into the
// cell by the page; an order too long for a symbol names the patient.
QImage symbolImage(const BarcodePatient& patient)
{
    BarcodeRenderer renderer;
    renderer.symbology = BarcodeSymbology::Pdf417;
    try {
        // The barcode text is encoded as UTF-8 bytes. The renderer's error is caught so that the
        // new message can add the LabID and the text's length to it.
        return renderer.moduleImage(patient.text.toUtf8());
    } catch (const KestrovaError& e) {
        throw KestrovaError(
            QStringLiteral("The order of the patient with LabID %1 does not fit a PDF417 barcode "
                           "(%2 characters): %3")
                .arg(patient.labId)
                .arg(patient.text.size())
                .arg(e.text()));
    }
}

} // namespace

PageDocument BarcodeSheetDocument(const ReportSources& sources, const BarcodeSheetRequest& request)
{
    // The printer is chosen from the configuration as it stands now and attached to the document
    // only after it is built.
    const ReportPrinterChoice printer =
        ChooseReportPrinter(sources.config.GetConfig(Config::ReportPrinter), sources.spooler);
    // Saved before the first header, so that every page shows the same date.
    SaveLastList(sources);

    // The account number is bound as a parameter of PAT_EXPORT, both here and in
    // ReadBarcodePatients.
    const QString accountNo = sources.account.AccountNo;
    MemTable exported =
        sources.db.selectTable(QStringLiteral("SELECT * FROM PAT_EXPORT(?)"), {accountNo});
    exported.saveToFile(resolveCaseInsensitive(sources.programFolder + QStringLiteral("BC.xml")));
    // One query reads every exported patient's text up front instead of one query per drawn row. A
    // repeated LabID keeps only the last inserted value.
    QHash<qint64, BarcodePatient> patients;
    for (const BarcodePatient& p : ReadBarcodePatients(sources.db, accountNo))
        patients.insert(p.labId, p);

    ReportHeader header;
    header.versionCaption = request.versionCaption;
    header.orderId = request.orderId;
    header.listTime = sources.config.GetConfig(Config::ListTime);
    header.setAccount(sources.account);
    header.logos = ReportLogos::load(sources.programFolder);
    // Turns off the order list's column heading row that DrawReportHeader would otherwise add.
    header.columnHeadings = false;

    PagePrinter page;
    page.setNewPageHandler([&header](PagePrinter& p) { DrawReportHeader(p, header); });
    page.beginDocument(QStringLiteral("Remote Order List"));
    page.setFont(QStringLiteral("Times New Roman"), 7);

    int cell = 0;
    // Declared outside the loop, so that after the loop it still holds the last patient drawn.
    BarcodePatient patient;
    exported.open();
    for (exported.first(); !exported.eof();) {
        const qint64 labId = exported.asInteger(QStringLiteral("LABID"));
        // A LabID missing from the hash yields a default patient with no fields, which triggers
        // the single-patient lookup below.
        patient = patients.value(labId);
        if (patient.fields.isEmpty()) // exported since the texts were read
            patient = ReadBarcodePatients(sources.db, accountNo, labId).value(0);
        QImage symbol;
        try {
            symbol = symbolImage(patient);
        } catch (const KestrovaError&) {
            WriteBarcodeTextFile(sources.programFolder, patient); // what did not fit
            // The rethrown error is the one from symbolImage, which names the patient's LabID.
            throw;
        }

        // Cells fill row by row. For example, cell 4 becomes column 2, row 2.
        const QPointF corner = cellCorner(cell % kColumns + 1, cell / kColumns + 1);
        page.drawImage(QRectF(corner, kSymbolSize), symbol, true);
        page.drawText(corner + QPointF(0, 1.0), patient.detailLine());
        page.drawText(corner + QPointF(0, 1.1), patient.idLine());

        // After the 18th cell the index wraps to 0. A new page is started only when rows remain,
        // so no empty page trails the sheet.
        cell = (cell + 1) % kCellsPerPage;
        exported.next();
        if (cell == 0 && !exported.eof())
            page.newPage();
    }
    // With no exported rows, patient is still default-constructed and 2D.TXT is left untouched.
    if (!patient.fields.isEmpty())
        WriteBarcodeTextFile(sources.programFolder, patient);

    PageDocument document = page.endDocument();
    document.printer = printer.printer;
    document.printerCaption = printer.caption;
    return document;
}
