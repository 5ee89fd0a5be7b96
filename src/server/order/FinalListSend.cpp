#include "server/order/FinalListSend.h"

#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/core/FileIo.h"
#include "platform/core/UserPrompts.h"
#include "printing/ContextLabels.h"
#include "printing/reports/ContextReports.h"
#include "server/order/OrderCalls.h"
#include "server/order/OrderClearing.h"
#include "server/order/OrderExport.h"

#include <QScopeGuard>

namespace {
const QString ClearedWarning = QStringLiteral("ALL DATA WILL BE CLEARED!!!");

// The context as it is between sends.
void resetOrderState(TDM& dm, SendProgress& progress)
{
    progress.setFinalList(false);
    dm.order.OrderId = QStringLiteral("0000");
    dm.order.ConfirmationText.clear();
}

// Last.xml must hold the list that was sent, the lines of the exported
// patients, before anything is cleared.
void saveSentList(TDM& dm, const QList<int>& sentLabIds)
{
    try {
        if (!SaveLastList(dm, sentLabIds))
            throw KestrovaError(QStringLiteral("The list has no procedure line to save."));
        syncFolder(dm.ExeDir);
    } catch (const KestrovaError& e) {
        throw KestrovaError(QStringLiteral("The laboratory confirmed the order list %1 (%2), but "
                                           "its copy Last.xml could not be saved, so the list "
                                           "was not cleared and no paper was printed.\n%3")
                                .arg(dm.order.OrderId, dm.order.ConfirmationText, e.text()));
    }
}

void printConfirmedPapers(TDM& dm, const SendRequest& request, SendProgress& progress)
{
    progress.setFinalList(true);
    for (int i = 0; i < request.bags; ++i)
        PrintBagLabels(dm, dm.order.OrderId);
    OrderListRequest list = OrderListRequestOf(dm, true, request.versionCaption);
    list.saveLastListFirst = false; // exactly the list that was sent
    const PageDocument document = OrderListDocument(dm, list);
    ShowReport(dm, document);
    PrintReport(dm, document);
}

void printBarcodeSheet(TDM& dm, const SendRequest& request)
{
    const PageDocument sheet = BarcodeSheetDocument(dm, request.versionCaption);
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
    const auto atTheEnd = qScopeGuard([&dm, &progress] {
        progress.hidePanel();
        resetOrderState(dm, progress);
    });

    const OrderExport exported = ExportOrderList(dm);
    outcome.orderId = exported.orderId;
    outcome.patientsSent = int(exported.labIds.size());
    if (!exported.ok) {
        dm.ShowNotice(QStringLiteral("Cancel List Send"),
                      QStringLiteral("OrderID:") + dm.order.OrderId);
    } else if (!SendOrder(dm, exported.orderId).ok()) {
        outcome.result = SendResult::NotSent;
    } else {
        const OrderConfirmation confirmation = ConfirmOrder(dm, exported.orderId);
        outcome.confirmationId = confirmation.id;
        outcome.result =
            confirmation.confirmed() ? SendResult::Confirmed : SendResult::NotConfirmed;
    }
    progress.hidePanel();

    if (outcome.result != SendResult::Confirmed) {
        resetOrderState(dm, progress);
        printBarcodeSheet(dm, request);
        return outcome;
    }
    // The laboratory has the list: its id is kept for "Sample Bags" before
    // anything else can fail.
    dm.config().AddConfig(Config::OrderId, exported.orderId);
    saveSentList(dm, exported.labIds);
    outcome.patientsKept = ClearSentOrders(dm, exported.labIds);
    if (outcome.patientsKept > 0)
        dm.ShowNotice(QStringLiteral("Patients kept on the list"),
                      QStringLiteral("%1 patient(s) were not part of the list that was sent and "
                                     "stay on the list (a patient without a name is not sent).")
                          .arg(outcome.patientsKept));
    printConfirmedPapers(dm, request, progress);
    return outcome;
}
