// The main window's commands on the order list: " Send Final List", "New
// Order List" and "Sample Bags". They ask, show the communication panel and
// forward to the order operations; the reports they print appear in the
// report preview like the main window's own.
#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/windows/Tfcollect.h"
#include "import/windows/ImportPage.h"
#include "platform/widgets/ErrorBox.h"
#include "server/order/BagCount.h"
#include "server/order/FinalListSend.h"
#include "server/order/ListCommands.h"
#include "server/order/SendParts.h"
#include "server/windows/CommunicationPanel.h"
#include "shell/TfRemoteForm.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {
// The send on the main window: its communication panel, and FinalList with
// the confirmed list's order id for the order list's title.
class WindowSendProgress final : public SendProgress
{
public:
    WindowSendProgress(CommunicationPanel& panel, TfRemoteForm& window)
        : panel_(panel), window_(window)
    {}
    void showPanel(const QString& status) override { panel_.showStatus(status); }
    void hidePanel() override { panel_.hide(); }
    void setFinalList(bool on) override
    {
        window_.FinalList = on;
        if (!on)
            window_.FinalListTitle = {};
    }
    void listConfirmed(const QString& orderId, const QString& confirmationText) override
    {
        window_.FinalListTitle = {orderId, confirmationText};
    }

private:
    CommunicationPanel& panel_;
    TfRemoteForm& window_;
};
} // namespace

void TfRemoteForm::wireOrders()
{
    const auto on = [this](QPushButton* b, void (TfRemoteForm::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { reportErrors([this, handler] { (this->*handler)(); }, this); });
    };
    on(sendListButton_, &TfRemoteForm::btSendBatchClick);
    on(newListButton_, &TfRemoteForm::btNewBatchClick);
    // an import run adds patients between its files: the commands that clear
    // or send the list wait for its end
    const auto listCommands = [this](bool enabled) {
        sendListButton_->setEnabled(enabled);
        newListButton_->setEnabled(enabled);
    };
    connect(imports_, &ImportPage::runStarted, this, [listCommands] { listCommands(false); });
    connect(imports_, &ImportPage::runFinished, this, [listCommands] { listCommands(true); });
    on(sampleBagsButton_, &TfRemoteForm::btSampleBagClick);
}

bool TfRemoteForm::importRunning()
{
    if (!imports_->running())
        return false;
    dm_.prompts().ShowNotice(QStringLiteral("An import run is in progress"),
                             QStringLiteral("Wait until the import of external orders has ended."));
    return true;
}

void TfRemoteForm::btSendBatchClick()
{
    if (importRunning())
        return;
    if (!ConfirmSendFinalList(dm_.prompts()))
        return;
    const int bags = AskBagCount(dm_.prompts());
    if (bags <= 0)
        return;
    sendListButton_->setEnabled(false);
    const auto enable = qScopeGuard([this] { sendListButton_->setEnabled(true); });
    WindowSendProgress progress(*connectingPanel_, *this);
    SavePatient(dm_);
    SendFinalList(SendPartsOf(dm_), {bags, versionLabel_->text()}, progress);
}

void TfRemoteForm::btNewBatchClick()
{
    if (importRunning())
        return;
    NewOrderList(dm_);
}

void TfRemoteForm::btSampleBagClick()
{
    BagAnswer answer;
    const SampleBagsPrinted printed = SampleBags(dm_, [this, &answer] {
        answer = AskBags(dm_.prompts());
        return answer.bags;
    });
    if (!answer.number) {
        dm_.ShowNotice(
            QStringLiteral("Sample Bags"),
            QStringLiteral("\"%1\" is not a number of bags: no labels printed.").arg(answer.typed));
        showStatus(QStringLiteral("Sample Bags: no labels printed"));
    } else if (printed.orderId.isEmpty()) {
        showStatus(QStringLiteral("Sample Bags: no order list to print bag labels for"));
    } else {
        showStatus(QStringLiteral("Sample Bags: %1 bag label(s) printed for order %2")
                       .arg(printed.labels)
                       .arg(printed.orderId));
    }
}
