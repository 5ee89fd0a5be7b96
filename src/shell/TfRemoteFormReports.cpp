// The main window's reports: "Preliminary Order List" and "Barcode Order"
// produce their documents through the report operations, which show them
// in the report preview inside the order-list panel.
#include "app/Tdm.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FocusHighlighter.h"
#include "platform/widgets/RoundedPanel.h"
#include "printing/reports/ContextReports.h"
#include "printing/windows/ReportPreviewPanel.h"
#include "shell/TfRemoteForm.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
// The text of the version label, with which the order list's title begins.
QString versionLabelText(const QWidget* window)
{
    const auto* label = window->findChild<QLabel*>(QStringLiteral("lbVersion"));
    return label ? label->text() : QString();
}
} // namespace

void TfRemoteForm::wireReports()
{
    // While the window lives, every report produced is shown here.
    reportPreview_ = new ReportPreviewPanel(dm_.reportPrinter, orderListPanel_->body());
    auto* layout = new QVBoxLayout(orderListPanel_->body());
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(reportPreview_);
    connect(reportPreview_, &ReportPreviewPanel::opened, this, [this] {
        focusFrame_->setActive(false);
        orderListPanel_->show();
        orderListPanel_->raise();
    });
    connect(reportPreview_, &ReportPreviewPanel::closed, this, &TfRemoteForm::btClosePrnClick);
    connect(orderListButton_, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btOrdersClick(); }, this); });
    connect(barcodeOrderButton_, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btOrderBCClick(); }, this); });
}

void TfRemoteForm::btOrdersClick()
{
    BarcodeSheetMode = false;
    ShowReport(dm_,
               OrderListDocument(dm_, OrderListRequestOf(dm_, FinalList, versionLabelText(this))));
}

void TfRemoteForm::btOrderBCClick()
{
    BarcodeSheetMode = true;
    const auto done = qScopeGuard([this] { BarcodeSheetMode = false; });
    ShowReport(dm_, BarcodeSheetDocument(dm_, versionLabelText(this)));
}

void TfRemoteForm::btClosePrnClick()
{
    orderListPanel_->hide();
    focusFrame_->setActive(true);
}
