#include "server/order/FinalListSend.h"

#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/UserPrompts.h"
#include "printing/ContextLabels.h"
#include "printing/reports/ContextReports.h"
#include "printing/reports/LastList.h"
#include "server/order/KeptPatients.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderClearing.h"
#include "server/order/OrderExport.h"
#include "server/order/SentOrders.h"

#include <QScopeGuard>

namespace {
const QString ClearedWarning = QStringLiteral("ALL DATA WILL BE CLEARED!!!");

// Last.xml must hold the list that was sent, the lines of the exported
// patients, before anything is cleared.
void saveSentList(TDM& dm, const QList<int>& sentLabIds, const QString& orderId,
                  const QString& confirmationText)
{
    try {
        if (!SaveLastList(dm, sentLabIds))
            throw KestrovaError(QStringLiteral("The list has no procedure line to save."));
        KeepSentList(dm.ExeDir, orderId);
        syncFolder(dm.ExeDir);
    } catch (const KestrovaError& e) {
        throw KestrovaError(QStringLiteral("The laboratory confirmed the order list %1 (%2), but "
                                           "its copy Last.xml could not be saved, so the list "
                                           "was not cleared and no paper was printed.\n%3")
                                .arg(orderId, confirmationText, e.text()));
    }
}

// The papers of a confirmed list, each tried even when the one before
// failed: the list is confirmed and cleared already, so a paper that does
// not print is told with the way to print it again, and the send stays a
// success.
QList<PaperFailure> printConfirmedPapers(TDM& dm, const SendRequest& request,
                                         SendProgress& progress, const QString& orderId,
                                         const QString& confirmationText)
{
    QList<PaperFailure> failures;
    progress.listConfirmed(orderId, confirmationText);
    progress.setFinalList(true);
    try {
        for (int i = 0; i < request.bags; ++i)
            PrintBagLabels(dm, orderId);
    } catch (const KestrovaError& e) {
        failures.append({QStringLiteral("the bag labels were not printed"), e.text(),
                         QStringLiteral("\"Sample Bags\" (kestrova-cli sample-bags N)")});
    }
    try {
        OrderListRequest list;
        list.finalList = true;
        list.orderId = orderId;
        list.confirmationText = confirmationText;
        list.versionCaption = request.versionCaption;
        list.saveLastListFirst = false; // exactly the list that was sent
        const PageDocument document = OrderListDocument(dm, list);
        ShowReport(dm, document);
        PrintReport(dm, document);
    } catch (const KestrovaError& e) {
        failures.append(
            {QStringLiteral("the final order list was not printed"), e.text(),
             QStringLiteral("kestrova-cli report order-list --final %1 --print").arg(orderId)});
    }
    for (const PaperFailure& f : failures)
        dm.ShowNotice(QStringLiteral("Paper not printed"),
                      QStringLiteral("The order list %1 was confirmed and cleared, but %2: %3\n"
                                     "Print it again with %4.")
                          .arg(orderId, f.paper, f.error, f.reprint));
    return failures;
}

// "/ORDER" and the confirmation that answers it. What the laboratory holds
// under the order id is read first: a confirmed order there that this
// program folder did not post, or whose list it already cleared, belongs to
// another list and is never replaced; a confirmation equal to it after the
// post answers that earlier send and confirms nothing.
SendResult postAndConfirm(TDM& dm, const QString& orderId, SendOutcome& outcome)
{
    const auto notSent = [&orderId](const RemoteResult& call) {
        return QStringLiteral("the order list %1 was not sent: %2")
            .arg(orderId, call.error.isEmpty() ? QStringLiteral("no laboratory server answered")
                                               : call.error);
    };
    const OrderConfirmation held = HeldConfirmation(dm, orderId);
    if (!held.call.ok()) {
        outcome.error = notSent(held.call);
        return SendResult::NotSent; // the failure was shown; nothing was sent
    }
    if (held.confirmed() && SentOrderStateOf(dm.ExeDir, orderId) != SentOrderState::Posted) {
        dm.ShowNotice(
            QStringLiteral("Order list not sent"),
            QStringLiteral("The laboratory already holds a confirmed order list under the order id "
                           "%1 (confirmation %2), and it is not a list that this program folder "
                           "sent and is still waiting for. Sending would replace that order, so "
                           "nothing was sent and the list stays here. Another program folder may "
                           "use the same workstation number, or the database was made anew: "
                           "call the laboratory before sending again.")
                .arg(orderId)
                .arg(held.id));
        outcome.error = QStringLiteral("the order list %1 was not sent: the laboratory holds a "
                                       "confirmed order of another list under this id")
                            .arg(orderId);
        return SendResult::IdTaken;
    }
    RecordOrderPosted(dm.ExeDir, orderId);
    const RemoteResult sent = SendOrder(dm, orderId);
    if (!sent.ok()) {
        outcome.error = notSent(sent);
        return SendResult::NotSent;
    }
    const OrderConfirmation confirmation = ConfirmOrder(dm, orderId, held.id);
    outcome.confirmationId = confirmation.id;
    outcome.confirmationText = confirmation.text();
    if (confirmation.stale)
        dm.ShowNotice(QStringLiteral("Order not confirmed"),
                      QStringLiteral("The laboratory did not confirm this send of the order list "
                                     "%1: the confirmation %2 it reports is the one it held "
                                     "before. The list was not cleared; send it again.")
                          .arg(orderId)
                          .arg(confirmation.id));
    if (confirmation.confirmed())
        return SendResult::Confirmed;
    outcome.error =
        QStringLiteral("the order list %1 was sent but not confirmed (confirmation id %2)")
            .arg(orderId)
            .arg(confirmation.id);
    return SendResult::NotConfirmed;
}

// The sheet of a list that stays: it carries no order id, as between sends.
void printBarcodeSheet(TDM& dm, const SendRequest& request)
{
    const PageDocument sheet =
        BarcodeSheetDocument(dm, BarcodeSheetRequest{NoOrderId(), request.versionCaption});
    ShowReport(dm, sheet);
    PrintReport(dm, sheet);
}
} // namespace

bool ConfirmSendFinalList(UserPrompts& prompts)
{
    const QString caption = QStringLiteral("Send Final List");
    return prompts.AskYesNo(caption, QStringLiteral("Send Patients Order List to VOSK\r\n") +
                                         ClearedWarning) &&
           prompts.AskYesNo(caption, QStringLiteral("CONFIRM\r\nSend this list to VOSK\r\n") +
                                         ClearedWarning);
}

SendOutcome SendFinalList(TDM& dm, const SendRequest& request, SendProgress& progress)
{
    // The list is read from the database and the sent patients are cleared
    // from it: a patient still being typed would be left out, and its typing
    // lost when the list is read again.
    if (dm.tbPats.isEditing())
        throw KestrovaError(
            QStringLiteral("Store the patient being typed before the list is sent."));
    SendOutcome outcome;
    progress.showPanel(QStringLiteral("Sending Patients Orders..."));
    const auto atTheEnd = qScopeGuard([&progress] {
        progress.hidePanel();
        progress.setFinalList(false);
    });

    const OrderExport exported = ExportOrderList(dm);
    outcome.orderId = exported.orderId;
    outcome.patientsSent = int(exported.labIds.size());
    if (!exported.ok) {
        outcome.error = exported.error;
        dm.ShowNotice(QStringLiteral("Cancel List Send"),
                      QStringLiteral("OrderID:") + exported.orderId);
    } else {
        outcome.result = postAndConfirm(dm, exported.orderId, outcome);
    }
    progress.hidePanel();

    if (outcome.result != SendResult::Confirmed) {
        progress.setFinalList(false);
        printBarcodeSheet(dm, request);
        return outcome;
    }
    // The laboratory has the list: its id is kept for "Sample Bags" before
    // anything else can fail.
    dm.config().AddConfig(Config::OrderId, exported.orderId);
    saveSentList(dm, exported.labIds, exported.orderId, outcome.confirmationText);
    outcome.patientsKept = ClearSentOrders(dm, exported.labIds, exported.linelessLabIds);
    if (!RecordOrderCleared(dm.ExeDir, exported.orderId))
        dm.ShowNotice(QStringLiteral("Record of sent orders"),
                      QStringLiteral("The order list %1 was confirmed and cleared, but this could "
                                     "not be added to %2.")
                          .arg(exported.orderId, SentOrdersFileName()));
    if (outcome.patientsKept > 0)
        dm.ShowNotice(QStringLiteral("Patients kept on the list"),
                      KeptPatientsText(dm, outcome.patientsKept));
    outcome.paperFailures =
        printConfirmedPapers(dm, request, progress, exported.orderId, outcome.confirmationText);
    return outcome;
}
