// The order list from the command line: send it to the laboratory, start a
// new list, print the sample-bag labels again. The same operations as the
// main window's " Send Final List", "New Order List" and "Sample Bags".
#include "CliCommand.h"
#include "CliContext.h"
#include "TerminalPrompts.h"
#include "platform/core/Error.h"
#include "printing/reports/ContextReports.h"
#include "server/order/BagCount.h"
#include "server/order/FinalListSend.h"
#include "server/order/ListCommands.h"
#include "server/order/OrderClearing.h"
#include "server/order/SendParts.h"

#include <cstdio>

namespace {

// The send's status lines, printed as they come.
class PrintedSendProgress final : public SendProgress
{
public:
    // Flushes after each status line so that it shows up at once, even when stdout is a pipe that
    // would otherwise hold it in a buffer until the tool exits.
    void showPanel(const QString& status) override
    {
        cliOut(status);
        std::fflush(stdout);
    }
    // The panel and the final-list flag have no counterpart in plain terminal output, so these
    // overrides do nothing.
    void hidePanel() override {}
    void setFinalList(bool) override {}
};

// Trims blanks before parsing, so " 5 " gives 5, while "5x" or an empty text throws with the
// caller's usage line. Zero and negative numbers come back as they are, and the caller decides
// what range to accept.
int wholeNumberOption(const QString& text, const QString& usage)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw KestrovaError(QStringLiteral("usage: ") + usage);
    return n;
}

// One string serves both the positional-argument check and a bad --bags value, so both errors show
// the same usage line.
const QString kSendUsage = QStringLiteral("send [--yes] [--bags N]");

// Both questions come before the CliContext is built, so a refusal at either one exits with 1
// without opening the program's context. Only a confirmed send exits with 0.
int runSend(const QCommandLineParser& parser, const QStringList&)
{
    // send takes no positional words, and any extra word is a usage error.
    if (!parser.positionalArguments().isEmpty())
        throw KestrovaError(QStringLiteral("usage: ") + kSendUsage);
    TerminalPrompts terminal;
    // With --yes, ConfirmSendFinalList is not called at all. Without it, a No on the terminal ends
    // the command here.
    if (!parser.isSet(QStringLiteral("yes")) && !ConfirmSendFinalList(terminal)) {
        cliOut(QStringLiteral("nothing sent"));
        return 1;
    }
    // A given --bags wins over the question: "--bags 3" gives 3, while "--bags abc" throws the
    // send usage. Without the option, AskBagCount asks on the terminal.
    const int bags = parser.isSet(QStringLiteral("bags"))
                         ? wholeNumberOption(parser.value(QStringLiteral("bags")), kSendUsage)
                         : AskBagCount(terminal);
    // A count such as "--bags 0" or "--bags -2" stops here, before anything is sent.
    if (bags <= 0) {
        cliOut(QStringLiteral("nothing sent: no sample bags"));
        return 1;
    }
    CliContext c;
    PrintedSendProgress progress;
    // Status lines are printed through the progress object while the send runs. The bag count and
    // the caption travel together in the request.
    const SendOutcome outcome =
        SendFinalList(SendPartsOf(c.dm), {bags, VersionCaption(c.dm)}, progress);
    // Confirmed and OtherSending return from inside the switch. NothingToSend, NotSent, IdTaken
    // and NotConfirmed break out to the shared closing line and exit with 1.
    switch (outcome.result) {
    case SendResult::Confirmed:
        cliOut(QStringLiteral("order %1 confirmed: Confirmation ID : %2")
                   .arg(outcome.orderId)
                   .arg(outcome.confirmationId));
        // When no paper failed, the bag labels and the final list were printed. Otherwise each
        // failed paper is listed with its error and the command that prints it again, and the exit
        // is still 0 because the order was confirmed.
        if (outcome.paperFailures.isEmpty()) {
            cliOut(QStringLiteral("%1 patient(s) sent and cleared, %2 kept; %3 bag label(s) and "
                                  "the final order list printed")
                       .arg(outcome.patientsSent)
                       .arg(outcome.patientsKept)
                       .arg(bags));
        } else {
            cliOut(QStringLiteral("%1 patient(s) sent and cleared, %2 kept")
                       .arg(outcome.patientsSent)
                       .arg(outcome.patientsKept));
            for (const PaperFailure& f : outcome.paperFailures)
                cliOut(QStringLiteral("%1 (%2); print again with %3")
                           .arg(f.paper, f.error, f.reprint));
        }
        return 0;
    // This returns directly, so it does not print the closing line about the barcode order sheet.
    case SendResult::OtherSending:
        cliOut(QStringLiteral("nothing sent: another workstation is sending the order list; send "
                              "again once it has finished"));
        return 1;
    case SendResult::NothingToSend:
        cliOut(QStringLiteral("nothing to send: no patient with a name and procedures"));
        break;
    case SendResult::NotSent:
        cliOut(QStringLiteral("order %1 not sent").arg(outcome.orderId));
        break;
    case SendResult::IdTaken:
        cliOut(QStringLiteral("order %1 not sent: the laboratory holds a confirmed order of "
                              "another list under this id")
                   .arg(outcome.orderId));
        break;
    case SendResult::NotConfirmed:
        cliOut(QStringLiteral("order %1 sent but not confirmed (confirmation id %2)")
                   .arg(outcome.orderId)
                   .arg(outcome.confirmationId));
        break;
    }
    // Printed only for the four results that break out of the switch.
    cliOut(QStringLiteral("the list stays in place; the barcode order sheet was printed"));
    return 1;
}

// Counts the PATFILE rows before asking anything. With no rows, the question is skipped and the
// exit is 0.
int runNewList(const QCommandLineParser& parser, const QStringList&)
{
    if (!parser.positionalArguments().isEmpty())
        throw KestrovaError(QStringLiteral("usage: new-list [--yes]"));
    CliContext c;
    // The count is read from the first column of the first row of the COUNT(*) result.
    const int patients = c.dm.ibdb.select(QStringLiteral("SELECT COUNT(*) FROM PATFILE"))
                             .rows.value(0)
                             .value(0)
                             .toInt();
    TerminalPrompts terminal;
    // The zero test comes first, so an empty list never triggers the question. For a non-empty
    // list, --yes or a Yes answer is needed to clear it.
    if (patients == 0 || !(parser.isSet(QStringLiteral("yes")) ||
                           terminal.AskYesNo(QStringLiteral("New Order List"),
                                             QStringLiteral("ALL DATA WILL BE CLEARED!!!")))) {
        cliOut(QStringLiteral("NO DATA TO BE CLEARED"));
        // The same message covers both cases, but the exit code separates them: 0 patients gives
        // 0, while declining with 12 patients gives 1.
        return patients == 0 ? 0 : 1;
    }
    // Clearing happens only after the count and the confirmation. The count printed next is the
    // one read before clearing.
    ClearAllOrders(c.dm);
    cliOut(QStringLiteral("order list cleared: %1 patient(s)").arg(patients));
    return 0;
}

// Takes exactly one word, N, which is parsed like --bags. Unlike send, it does not ask on the
// terminal.
int runSampleBags(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    const QString usage = QStringLiteral("sample-bags N");
    if (args.size() != 1)
        throw KestrovaError(QStringLiteral("usage: ") + usage);
    const int bags = wholeNumberOption(args[0], usage);
    CliContext c;
    // SampleBags takes the bag count as a callable. Here the callable returns the fixed N, so no
    // question is asked.
    const SampleBagsPrinted printed = SampleBags(c.dm, [bags] { return bags; });
    // An empty order id means there is nothing to label, and no labels are reported.
    if (printed.orderId.isEmpty()) {
        cliOut(QStringLiteral("no order id: the list is empty and no list was confirmed yet"));
        return 1;
    }
    cliOut(QStringLiteral("%1 bag label(s) for order %2 printed")
               .arg(printed.labels)
               .arg(printed.orderId));
    return 0;
}

CliRegistration send(
    QStringLiteral("send"),
    {kSendUsage,
     QStringLiteral("send the order list to the laboratory; once it is confirmed, clear it and "
                    "print N bag labels and the final order list, else print the barcode order "
                    "sheet; prints the confirmation id, exit 1 when the list was not confirmed"),
     runSend,
     [](QCommandLineParser& p) {
         // --yes is a plain flag. --bags takes a value, so a trailing "--bags" with no value is
         // reported by main as "--bags needs a value".
         p.addOption({QStringLiteral("yes"),
                      QStringLiteral("answer Yes to both questions before the send (without it "
                                     "they are asked on the terminal)")});
         p.addOption({QStringLiteral("bags"),
                      QStringLiteral("the number of sample bags (asked when not given)"),
                      QStringLiteral("N")});
     },
     false});
CliRegistration
    newList(QStringLiteral("new-list"),
            {QStringLiteral("new-list [--yes]"),
             QStringLiteral("clear the order list without sending it (asks first unless --yes)"),
             runNewList,
             [](QCommandLineParser& p) {
                 p.addOption({QStringLiteral("yes"), QStringLiteral("clear without asking")});
             },
             false});
// The positional N here only describes the command in its help. runSampleBags itself checks that
// exactly one word is given.
CliRegistration
    sampleBags(QStringLiteral("sample-bags"),
               {QStringLiteral("sample-bags N"),
                QStringLiteral("print N bag labels again for the list in place, else for the last "
                               "confirmed list (ORDERID)"),
                runSampleBags, [](QCommandLineParser& p) {
                    p.addPositionalArgument(QStringLiteral("N"), QStringLiteral("how many labels"));
                }});

} // namespace
