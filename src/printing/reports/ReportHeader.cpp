/*
 * Draws the page header that both reports install as their new-page handler. It places the order
 * id as Code 39 at the top right, the two logos, the page number, a horizontal rule, the program
 * line and the title. Then come the account rows, and optionally the order list's column headings.
 * The barcode's bar width is scaled down when the code would reach past the paper's right margin.
 */
#include "printing/reports/ReportHeader.h"

#include "app/Account.h"
#include "app/SystemInfo.h"
#include "app/Tdm.h"
#include "platform/print/PagePrinter.h"

namespace {

// Places on the page, in inches from the paper's corner.
const QPointF kOrderIdBarcode(5.75, 1.25);
constexpr double kOrderIdBarHeight = 0.3;
const QRectF kMakerLogo(QPointF(6.5, 10.0), QPointF(7.75, 10.6));
const QRectF kLabLogo(QPointF(5.75, 0.2), QPointF(7.5, 1.2));
const QPointF kPageNumber(7.3, 0.25);
constexpr double kRuleY = 2.5;
constexpr double kRuleFrom = 0.25;
constexpr double kRuleTo = 8.25;
// The order id's code keeps this far from the paper's right edge.
constexpr double kRightEdgeRoom = 0.25;

// The order id as Code 39 with its check character and its text under the
// bars, 12 thousandths of an inch to the narrowest bar; a long id is drawn
// narrower so that it stays on the paper.
BarcodeRenderer orderIdRenderer(const QByteArray& code, double room)
{
    BarcodeRenderer renderer;
    renderer.symbology = BarcodeSymbology::Code39;
    renderer.moduleWidthInches = 0.012;
    renderer.checkCharacter = true;
    renderer.showText = true;
    // The code is encoded once only to learn its width in modules, which decides the bar width.
    const BarcodeSymbol symbol = renderer.encode(code);
    // For example, on paper 8.5 inches wide the room is 8.5 - 0.25 - 5.75 = 2.5. A 250-module
    // code, 3.0 inches wide at 0.012, is drawn at 0.01 per module instead.
    if (symbol.widthModules * renderer.moduleWidthInches > room)
        renderer.moduleWidthInches = room / symbol.widthModules;
    return renderer;
}

} // namespace

void ReportHeader::setAccount(const Account& account)
{
    accountName = account.AccountName;
    accountId = account.AccountId;
    accountNo = account.AccountNo;
    accountPhone = account.AccountPhone;
    accountFax = account.AccountFax;
}

QString OrderListTitle(const ReportHeader& header)
{
    // Only the final list's title carries the order id. The preliminary title leaves it out.
    if (header.finalList)
        return header.versionCaption + QStringLiteral(" - FINAL PATIENT LIST - ") + header.orderId;
    return header.versionCaption + QStringLiteral(" - PRELIMINARY PATIENT LIST");
}

QString VersionCaption(const QString& workstationNo)
{
    return QStringLiteral("Vs %1-%2-%3").arg(TDM::ProgramVersion(), ComputerName(), workstationNo);
}

void DrawReportHeader(PagePrinter& page, const ReportHeader& header)
{
    const QByteArray code = header.orderId.toLatin1();
    // The room runs from the barcode's left edge to 0.25 inch short of the paper's right edge.
    const double room = page.setup().paperInches.width() - kRightEdgeRoom - kOrderIdBarcode.x();
    page.drawBarcode(orderIdRenderer(code, room), code, kOrderIdBarcode, kOrderIdBarHeight);
    page.drawImage(kMakerLogo, header.logos.maker);
    page.drawImage(kLabLogo, header.logos.lab);

    page.setFont(QStringLiteral("Courier New"), 10);
    page.drawText(kPageNumber, QStringLiteral("Page %1").arg(page.pageNumber()));
    page.drawLine(QPointF(kRuleFrom, kRuleY), QPointF(kRuleTo, kRuleY));

    page.setTableFormat(QStringLiteral("<1.5|<3"));
    page.setFont(QStringLiteral("Times New Roman"), 17);
    const QString programLine = QStringLiteral("Vosk - vs ") + TDM::ProgramVersion();
    // The program line is cut to at most 36 characters.
    page.writeLine(programLine.left(36));
    page.setFontSize(14);
    page.writeLine(OrderListTitle(header));
    page.setFontSize(13);
    const QString rows[][2] = {
        {QStringLiteral("Account Name"), header.accountName},
        {QStringLiteral("Lab Account"),
         header.accountId + QStringLiteral(" / ") + header.accountNo},
        {QStringLiteral("Phone/Fax"),
         header.accountPhone + QStringLiteral(" / ") + header.accountFax},
        {QStringLiteral("Date"), header.listTime},
    };
    for (const auto& row : rows)
        page.writeRow(QStringList{QLatin1Char('~') + row[0], QLatin1Char('#') + row[1]});
    page.writeLine(QString());

    // Off for the barcode sheet, which has no columns of its own.
    if (header.columnHeadings) {
        page.setFont(QStringLiteral("Courier New"), 10);
        // Seven columns, matching the seven headings and the seven cells of each order list row.
        page.setTableFormat(QStringLiteral("<0.8|<2.6|^0.25|^0.35|^0.75|<2.5|^0.6"));
        page.writeRow(QStringLiteral("LabID|Patient Name|Sex|Age|VOSK Code|Procedure|Dept"));
    }
}
