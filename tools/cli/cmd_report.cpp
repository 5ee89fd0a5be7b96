// The order list report and the barcode order sheet from the command line:
// saved as PDF, printed on the report printer, or both.
#include "CliCommand.h"
#include "CliDatabase.h"
#include "app/Account.h"
#include "app/ConfigStore.h"
#include "app/DeploymentSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/print/DocumentPrinter.h"
#include "printing/reports/BarcodeSheet.h"
#include "printing/reports/OrderListReport.h"
#include "printing/reports/ReportHeader.h"
#include "printing/reports/ReportSources.h"

#include <memory>

namespace {

// Shown both in the command's help and in every usage error from runReport.
const QString kUsage =
    QStringLiteral("report (order-list [--final ORDERID] | barcode-sheet) (--pdf FILE | --print)");

// Everything the reports read, on the program folder's database.
struct ReportRun
{
    // Members are built in declaration order, and each one uses those above it: the database
    // before the config read from it, and the config before the account. Reordering them would
    // hand uninitialised members on.
    std::unique_ptr<Database> db = openProgramDatabase();
    ConfigStore config{*db};
    // Reads the account for the workstation number named in the program folder's deployment
    // settings.
    Account account =
        Account::read(config, DeploymentSettings::load(programFolder()).workstationNo);
    SystemClock clock;
    Spooler spooler;
    ReportSources sources{*db, config, account, clock, programFolder(), spooler};
};

// Checks all arguments before anything is opened. For example, "report order-list" with neither
// --pdf nor --print is refused, and so is "report barcode-sheet --final 7 --print", because
// --final belongs only to order-list.
int runReport(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty kind when no word was given. The size check then rejects that case.
    const QString kind = args.value(0);
    const QString pdf = parser.value(QStringLiteral("pdf"));
    const bool print = parser.isSet(QStringLiteral("print"));
    const bool finalList = parser.isSet(QStringLiteral("final"));
    if (args.size() != 1 || (pdf.isEmpty() && !print) ||
        (kind != QLatin1String("order-list") && kind != QLatin1String("barcode-sheet")) ||
        (finalList && kind != QLatin1String("order-list")))
        throw KestrovaError(QStringLiteral("usage: ") + kUsage);

    // Built only after the argument checks, so a usage error never opens the database.
    ReportRun run;
    const QString caption = VersionCaption(run.account.WorkstationNo);
    PageDocument document;
    QString what;
    if (kind == QLatin1String("order-list")) {
        OrderListRequest request;
        request.versionCaption = caption;
        // With --final, the report reads the list kept under the given order id instead of the
        // local list.
        if (finalList) {
            request.finalList = true;
            request.orderId = parser.value(QStringLiteral("final"));
            // the list that was sent, as its send kept it, whatever is entered
            // or listed since
            request.saveLastListFirst = false;
            request.keptList = true;
            // Catches an explicitly empty value, such as --final "", which the parser accepts as
            // given.
            if (request.orderId.isEmpty())
                throw KestrovaError(QStringLiteral("--final needs the order id"));
        }
        document = OrderListDocument(run.sources, request);
        what = finalList ? QStringLiteral("final order list") : QStringLiteral("order list");
    } else {
        BarcodeSheetRequest request;
        request.versionCaption = caption;
        document = BarcodeSheetDocument(run.sources, request);
        what = QStringLiteral("barcode order sheet");
    }

    // --pdf and --print may be combined. The same document is then written first and printed
    // second, and each step reports its page count.
    if (!pdf.isEmpty()) {
        document.savePdf(pdf);
        cliOut(QStringLiteral("%1 of %2 page(s) written to %3")
                   .arg(what)
                   .arg(document.pageCount())
                   .arg(pdf));
    }
    if (print) {
        DocumentPrinter(run.spooler).print(document);
        cliOut(QStringLiteral("%1 of %2 page(s) printed on %3")
                   .arg(what)
                   .arg(document.pageCount())
                   .arg(document.printer.isEmpty() ? QStringLiteral("the default printer")
                                                   : document.printer));
    }
    return 0;
}

CliRegistration report(
    QStringLiteral("report"),
    {kUsage,
     QStringLiteral("produce the order list (the preliminary one from the local list, or with "
                    "--final the saved list that was sent under ORDERID) or the barcode order "
                    "sheet, as a PDF file or printed on the report printer"),
     runReport,
     [](QCommandLineParser& p) {
         p.addPositionalArgument(QStringLiteral("KIND"),
                                 QStringLiteral("order-list or barcode-sheet"));
         // --final and --pdf take values, while --print is a plain flag.
         p.addOption({QStringLiteral("final"),
                      QStringLiteral("the final list of the order ORDERID, as the send of any "
                                     "workstation on this database kept it (older sends: "
                                     "Last-ORDERID.xml); refused when no list was sent under "
                                     "that id"),
                      QStringLiteral("ORDERID")});
         p.addOption({QStringLiteral("pdf"), QStringLiteral("write the report to FILE as PDF"),
                      QStringLiteral("FILE")});
         p.addOption({QStringLiteral("print"),
                      QStringLiteral("print the report on the report printer (REPORT.PRINTER, "
                                     "else the default printer)")});
     },
     false});

} // namespace
