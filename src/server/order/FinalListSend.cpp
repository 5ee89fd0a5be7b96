#include "server/order/FinalListSend.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/PatientList.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/UserPrompts.h"
#include "platform/print/DocumentPrinter.h"
#include "printing/reports/BarcodeSheet.h"
#include "printing/reports/LastList.h"
#include "printing/reports/OrderListReport.h"
#include "server/order/KeptPatients.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderClearing.h"
#include "server/order/OrderExport.h"
#include "server/order/SendLock.h"
#include "server/order/SendParts.h"
#include "server/order/SentOrders.h"

#include <QScopeGuard>

namespace {
const QString ClearedWarning = QStringLiteral("ALL DATA WILL BE CLEARED!!!");

// Last.xml must hold the list that was sent, the lines of the exported
// patients, before anything is cleared.
// Returns the copy's bytes, which the database keeps with the order.
QByteArray saveSentList(const SendParts& parts, const QList<int>& sentLabIds,
                        const QString& orderId, const QString& confirmationText)
{
    try {
        if (!SaveLastList(parts.reports, sentLabIds))
            throw KestrovaError(QStringLiteral("The list has no procedure line to save."));
        KeepSentList(parts.folder.path, orderId);
        syncFolder(parts.folder.path);
        QByteArray bytes;
        if (!readRegularFile(parts.folder.lastList, bytes))
            throw KestrovaError(QStringLiteral("Last.xml cannot be read back."));
        return bytes;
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
QList<PaperFailure> printConfirmedPapers(const SendParts& parts, const SendRequest& request,
                                         SendProgress& progress, const QString& orderId,
                                         const QString& confirmationText)
{
    QList<PaperFailure> failures;
    progress.listConfirmed(orderId, confirmationText);
    progress.setFinalList(true);
    try {
        for (int i = 0; i < request.bags; ++i)
            PrintBagLabels(parts.labels, orderId);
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
        const PageDocument document = OrderListDocument(parts.reports, list);
        parts.reportPrinter.show(document);
        parts.reportPrinter.print(document);
    } catch (const KestrovaError& e) {
        failures.append(
            {QStringLiteral("the final order list was not printed"), e.text(),
             QStringLiteral("kestrova-cli report order-list --final %1 --print").arg(orderId)});
    }
    for (const PaperFailure& f : failures)
        parts.prompts.ShowNotice(
            QStringLiteral("Paper not printed"),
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
SendResult postAndConfirm(const SendParts& parts, const QString& orderId, SendOutcome& outcome)
{
    const auto notSent = [&orderId](const RemoteResult& call) {
        return QStringLiteral("the order list %1 was not sent: %2")
            .arg(orderId, call.error.isEmpty() ? QStringLiteral("no laboratory server answered")
                                               : call.error);
    };
    const OrderConfirmation held = HeldConfirmation(parts.lab, orderId);
    if (!held.call.ok()) {
        outcome.error = notSent(held.call);
        return SendResult::NotSent; // the failure was shown; nothing was sent
    }
    if (held.confirmed() &&
        SentOrderStateOf(parts.db, parts.folder.sentOrders, orderId) != SentOrderState::Posted) {
        parts.prompts.ShowNotice(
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
    RecordOrderPosted(parts.db, parts.folder.sentOrders, orderId, parts.workstation);
    const RemoteResult sent = SendOrder(parts.lab, parts.folder, orderId);
    if (!sent.ok()) {
        outcome.error = notSent(sent);
        return SendResult::NotSent;
    }
    const OrderConfirmation confirmation = ConfirmOrder(parts.lab, orderId, held.id);
    outcome.confirmationId = confirmation.id;
    outcome.confirmationText = confirmation.text();
    if (confirmation.confirmed())
        parts.prompts.ShowNotice(QStringLiteral("Order Posted - "), confirmation.text());
    if (confirmation.stale)
        parts.prompts.ShowNotice(
            QStringLiteral("Order not confirmed"),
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
void printBarcodeSheet(const SendParts& parts, const SendRequest& request)
{
    const PageDocument sheet = BarcodeSheetDocument(
        parts.reports, BarcodeSheetRequest{NoOrderId(), request.versionCaption});
    parts.reportPrinter.show(sheet);
    parts.reportPrinter.print(sheet);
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

SendOutcome SendFinalList(const SendParts& parts, const SendRequest& request,
                          SendProgress& progress)
{
    // The list is read from the database and the sent patients are cleared
    // from it: a patient still being typed would be left out, and its typing
    // lost when the list is read again.
    if (parts.patients.tbPats.isEditing())
        throw KestrovaError(
            QStringLiteral("Store the patient being typed before the list is sent."));
    SendOutcome outcome;
    progress.showPanel(QStringLiteral("Sending Patients Orders..."));
    const auto atTheEnd = qScopeGuard([&progress] {
        progress.hidePanel();
        progress.setFinalList(false);
    });

    // The list is read only once no other workstation sends it: two sends of
    // one list would post the same order id, and the later would replace at
    // the laboratory the order the earlier one confirmed and cleared.
    // A database on a server is the list several workstations share; a
    // local file is one account's own list. The hold is taken only on a
    // server: a second attachment of the embedded engine in every send
    // would widen the moments at which a killed program leaves the engine's
    // shared memory locked for every other local process.
    std::unique_ptr<SendLock> lock;
    if (Database::namesServer(parts.db.databaseName())) {
        const QString holder = QStringLiteral("workstation %1").arg(parts.workstation);
        lock = std::make_unique<SendLock>(parts.db, holder, std::chrono::milliseconds(0));
        const bool waited = !lock->held();
        if (waited) {
            progress.showPanel(QStringLiteral("Waiting for another workstation's send..."));
            lock = std::make_unique<SendLock>(parts.db, holder, request.lockWait);
        }
        if (!lock->held()) {
            outcome.result = SendResult::OtherSending;
            parts.prompts.ShowNotice(
                QStringLiteral("Order list not sent"),
                QStringLiteral("Another workstation is sending the order list. Nothing was sent "
                               "and nothing was changed here; send again once it has finished "
                               "(its patients will have left the list)."));
            return outcome;
        }
        if (waited)
            progress.showPanel(QStringLiteral("Sending Patients Orders..."));
    }

    const OrderExport exported = ExportOrderList(parts.db, parts.accountNo, parts.folder.orderList);
    outcome.orderId = exported.orderId;
    outcome.patientsSent = int(exported.labIds.size());
    if (!exported.ok) {
        outcome.error = exported.error;
        parts.prompts.ShowNotice(QStringLiteral("Cancel List Send"),
                                 QStringLiteral("OrderID:") + exported.orderId);
    } else {
        outcome.result = postAndConfirm(parts, exported.orderId, outcome);
    }
    progress.hidePanel();

    if (outcome.result != SendResult::Confirmed) {
        lock.reset(); // the sheet prints from the list as it stays
        progress.setFinalList(false);
        printBarcodeSheet(parts, request);
        return outcome;
    }
    // The laboratory has the list: its id is kept for "Sample Bags" before
    // anything else can fail.
    parts.config.AddConfig(Config::OrderId, exported.orderId);
    const QByteArray sentList =
        saveSentList(parts, exported.labIds, exported.orderId, outcome.confirmationText);
    QList<SentPatient> sentPatients;
    for (qsizetype i = 0; i < exported.labIds.size(); ++i)
        sentPatients.append({exported.labIds[i], exported.specimenIds.value(i)});
    outcome.patientsKept = ClearSentOrders(
        parts.db, parts.patients, exported.labIds, exported.lineIds, exported.linelessLabIds, [&] {
            RecordOrderClearedInDatabase(parts.db, exported.orderId, outcome.confirmationId,
                                         sentList, sentPatients);
        });
    lock.reset(); // the list is cleared: the next send may read it
    if (!RecordOrderCleared(parts.folder.sentOrders, exported.orderId))
        parts.prompts.ShowNotice(
            QStringLiteral("Record of sent orders"),
            QStringLiteral("The order list %1 was confirmed and cleared, but this could "
                           "not be added to %2.")
                .arg(exported.orderId, SentOrdersFileName()));
    if (outcome.patientsKept > 0)
        parts.prompts.ShowNotice(QStringLiteral("Patients kept on the list"),
                                 KeptPatientsText(parts.db, outcome.patientsKept));
    outcome.paperFailures =
        printConfirmedPapers(parts, request, progress, exported.orderId, outcome.confirmationText);
    return outcome;
}
