/*
 * Connects the main window's laboratory controls to their operations. The constructor wires panel
 * signals, buttons and double-click event filters, and each handler runs through reportErrors with
 * the main window. PanelProgress lets the synchronisations drive the communication panel.
 * Timer1Timer runs the start-up check once, deferring itself in 250 ms steps while a web call,
 * modal window or popup is active. It then applies the report to the new-version panel, the prices
 * button and the message page.
 */
#include "server/windows/LaboratoryControls.h"

#include "app/ConfigKeys.h"
#include "app/SystemInfo.h"
#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "platform/core/Error.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/ErrorBox.h"
#include "server/sync/StartupCheck.h"
#include "server/windows/CommunicationPanel.h"
#include "server/windows/MaintenancePanel.h"
#include "server/windows/NewVersionPanel.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {
// The communication panel as the synchronisations show their progress.
class PanelProgress final : public SyncProgress
{
public:
    explicit PanelProgress(CommunicationPanel& panel) : panel_(panel) {}
    // Showing the panel reuses its current status text, so the line set last stays.
    void showPanel() override { panel_.showStatus(panel_.status()); }
    void setStatus(const QString& status) override { panel_.setStatus(status); }
    void hidePanel() override { panel_.hide(); }

private:
    CommunicationPanel& panel_;
};
} // namespace

LaboratoryControls::LaboratoryControls(TDM& dm, const LaboratoryWidgets& widgets)
    : QObject(widgets.window), dm_(dm), w_(widgets)
{
    setObjectName(QStringLiteral("LaboratoryControls"));
    retry_ = new QTimer(this);
    retry_->setObjectName(QStringLiteral("StartupRetry"));
    retry_->setSingleShot(true);
    retry_->setInterval(250);
    connect(retry_, &QTimer::timeout, this, &LaboratoryControls::Timer1Timer);

    // Wraps a member-function pointer into a slot that calls it through reportErrors with the main
    // window.
    const auto handle = [this](auto handler) {
        return
            [this, handler] { reportErrors([this, handler] { (this->*handler)(); }, w_.window); };
    };
    connect(w_.newVersion, &NewVersionPanel::downloadClicked, this,
            handle(&LaboratoryControls::btNewVersionClick));
    connect(w_.newVersion, &NewVersionPanel::laterClicked, this,
            handle(&LaboratoryControls::btDownCancelClick));
    connect(w_.maintenance, &MaintenancePanel::getLabIdsClicked, this,
            handle(&LaboratoryControls::btGetLabIDClick));
    connect(w_.maintenance, &MaintenancePanel::syncClicked, this, [this](ReferenceData data) {
        reportErrors([this, data] { runSync(data); }, w_.window);
    });
    connect(w_.prices, &QPushButton::clicked, this, handle(&LaboratoryControls::btnPricesClick));
    connect(w_.corrections, &QPushButton::clicked, this,
            handle(&LaboratoryControls::btCorrectClick));
    connect(w_.help, &QPushButton::clicked, this, handle(&LaboratoryControls::btHelpClick));
    w_.serverUrl->installEventFilter(this);
    w_.logo->installEventFilter(this);
}

void LaboratoryControls::setServiceWindows(const ServiceWindows& windows)
{
    windows_ = windows;
    // The prices button needs both the pass-key window and the prices window, since btnPricesClick
    // asks for the key before opening prices.
    w_.prices->setEnabled(windows_.passKey && windows_.prices);
    w_.corrections->setEnabled(windows_.corrections != nullptr);
    w_.help->setEnabled(windows_.help != nullptr);
}

void LaboratoryControls::setVersionLabel()
{
    w_.version->setText(QStringLiteral("Vs %1-%2-%3")
                            .arg(TDM::ProgramVersion(), ComputerName(), dm_.account.WorkstationNo));
}

void LaboratoryControls::Timer1Timer()
{
    if (checkDone_)
        return;
    if (HttpClient::callInProgress() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget()) {
        // The timer is single-shot: each retry comes 250 ms later and tests the same conditions
        // again, until none of them holds.
        retry_->start();
        return;
    }
    // Set before the check runs, so a retry timeout arriving while the check's calls wait returns
    // at once. A check that throws is not run again either.
    checkDone_ = true;
    setVersionLabel();
    PanelProgress progress(*w_.communication);
    storeTyping();
    StartupCheckReport report;
    {
        // The guard hides the panel and refreshes the server label even when RunStartupCheck
        // throws.
        const auto hideAll = qScopeGuard([this] {
            w_.communication->hide();
            showServerUrl();
        });
        report = RunStartupCheck(dm_, progress);
    }
    // The report is applied only after the communication panel is gone.
    if (report.newVersion)
        w_.newVersion->announce(*report.newVersion);
    // The prices button is shown only when the report grants the price right.
    w_.prices->setVisible(report.priceRight);
    if (!report.messageAddress.isEmpty())
        dm_.ShowWebPage(report.messageAddress);
}

void LaboratoryControls::storeTyping()
{
    try {
        SavePatient(dm_);
    } catch (const KestrovaError&) {
        // what the database refuses as it stands stays typed: the reload
        // leaves it open, and the start-up check reports that it did
    }
}

void LaboratoryControls::showServerUrl()
{
    w_.serverUrl->setText(dm_.addresses.ServerUrl);
}

void LaboratoryControls::btGetLabIDClick()
{
    showServerUrl();
}

void LaboratoryControls::runSync(ReferenceData data)
{
    PanelProgress progress(*w_.communication);
    // The server label is refreshed after the synchronisation, also when it throws.
    const auto shown = qScopeGuard([this] { showServerUrl(); });
    RunReferenceSync(SyncPartsOf(dm_), progress, data);
}

void LaboratoryControls::WebURLDblClick()
{
    PanelProgress progress(*w_.communication);
    storeTyping();
    const auto shown = qScopeGuard([this] { showServerUrl(); });
    ForcedUpdate(SyncPartsOf(dm_), progress);
}

void LaboratoryControls::LMDNImage1DblClick()
{
    // The server label toggles on every double-click, whether or not the pass key is then
    // accepted.
    w_.serverUrl->setVisible(!w_.serverUrl->isVisible());
    // A double-click while the maintenance panel is open closes it without asking for the key.
    if (w_.maintenance->isVisible()) {
        w_.maintenance->hide();
        return;
    }
    if (passKeyAccepted()) {
        w_.maintenance->show();
        w_.maintenance->raise();
    }
}

void LaboratoryControls::btNewVersionClick()
{
    const QString address = dm_.config().GetConfig(Config::UpdateUrl).trimmed();
    w_.newVersion->hide();
    // Without an update address the panel just closes and nothing opens.
    if (address.isEmpty())
        return;
    // the program ends only when the download page really opened
    if (dm_.OpenInBrowser(address))
        w_.window->close();
    else
        dm_.ShowNotice(QStringLiteral("The download page could not be opened"), address);
}

void LaboratoryControls::btDownCancelClick()
{
    w_.newVersion->hide();
}

bool LaboratoryControls::passKeyAccepted()
{
    // With no pass-key window this returns false without showing anything; otherwise the window
    // runs modally.
    return windows_.passKey && windows_.passKey->exec() == QDialog::Accepted;
}

void LaboratoryControls::btnPricesClick()
{
    // The prices window is checked first, so the pass key is never asked for when that window is
    // absent.
    if (windows_.prices && passKeyAccepted())
        windows_.prices->exec();
}

void LaboratoryControls::btCorrectClick()
{
    if (windows_.corrections)
        windows_.corrections->exec();
}

void LaboratoryControls::btHelpClick()
{
    if (windows_.help)
        windows_.help->exec();
}

bool LaboratoryControls::eventFilter(QObject* watched, QEvent* event)
{
    // Only double-clicks on the two watched labels are taken and consumed; every other event goes
    // on to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == w_.serverUrl) {
            reportErrors([this] { WebURLDblClick(); }, w_.window);
            return true;
        }
        if (watched == w_.logo) {
            reportErrors([this] { LMDNImage1DblClick(); }, w_.window);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
