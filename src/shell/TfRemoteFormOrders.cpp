// The main window's commands on the order list: " Send Final List", "New
// Order List" and "Sample Bags". They ask, show the communication panel and
// forward to the order operations; the reports they print appear in the
// report preview like the main window's own.
#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/ErrorBox.h"
#include "server/order/BagCount.h"
#include "server/order/FinalListSend.h"
#include "server/order/ListCommands.h"
#include "server/windows/CommunicationPanel.h"
#include "shell/TfRemoteForm.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {
// The send on the main window: its communication panel, and FinalList for
// the order list's title.
class WindowSendProgress final : public SendProgress
{
public:
    WindowSendProgress(CommunicationPanel& panel, bool& finalList)
        : panel_(panel), finalList_(finalList)
    {}
    void showPanel(const QString& status) override { panel_.showStatus(status); }
    void hidePanel() override { panel_.hide(); }
    void setFinalList(bool on) override { finalList_ = on; }

private:
    CommunicationPanel& panel_;
    bool& finalList_;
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
    on(sampleBagsButton_, &TfRemoteForm::btSampleBagClick);
}

void TfRemoteForm::btSendBatchClick()
{
    if (!ConfirmSendFinalList(dm_.prompts()))
        return;
    const int bags = AskBagCount(dm_.prompts());
    if (bags <= 0)
        return;
    sendListButton_->setEnabled(false);
    const auto enable = qScopeGuard([this] { sendListButton_->setEnabled(true); });
    WindowSendProgress progress(*connectingPanel_, FinalList);
    SavePatient(dm_);
    SendFinalList(dm_, {bags, versionLabel_->text()}, progress);
}

void TfRemoteForm::btNewBatchClick()
{
    NewOrderList(dm_);
}

void TfRemoteForm::btSampleBagClick()
{
    SampleBags(dm_, [this] { return AskBagCount(dm_.prompts()); });
}
