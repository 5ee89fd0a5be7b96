#pragma once

#include <QObject>
#include <QPointer>

class TDM;
class CommunicationPanel;
class MaintenancePanel;
class NewVersionPanel;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;
enum class ReferenceData;

// The controls of the main window that the start-up check and the
// laboratory's services use.
struct LaboratoryWidgets
{
    QWidget* window;                   // the main window: "Download and Update" closes it
    CommunicationPanel* communication; // ComPanel
    NewVersionPanel* newVersion;       // NewVersion
    MaintenancePanel* maintenance;     // Panel2
    QLabel* version;                   // lbVersion
    QLabel* serverUrl;                 // WebURL: double-click runs the forced update
    QLabel* logo;                      // LMDNImage1: double-click opens the maintenance panel
    QPushButton* prices;               // btnPrices
    QPushButton* corrections;          // btCorrect
    QPushButton* help;                 // btHelp
};

// The windows of the laboratory's services, created at program start.
// The pass-key window is accepted only when the right key was typed.
struct ServiceWindows
{
    QDialog* passKey = nullptr;     // TfPassKey
    QDialog* prices = nullptr;      // Tfprices
    QDialog* corrections = nullptr; // TfCorrect
    QDialog* help = nullptr;        // TfHelp
};

// The main window's part that works with the laboratory beyond order
// entry: the start-up check five seconds after the login with its panels,
// the maintenance panel behind the pass key, the new-version panel, and the
// buttons "Procs Prices", "Correct MSO" and "Help". It shows and forwards;
// the operations live in server/sync and server/account.
class LaboratoryControls : public QObject
{
    Q_OBJECT
public:
    LaboratoryControls(TDM& dm, const LaboratoryWidgets& widgets);

    // Enables the service buttons whose windows are given.
    void setServiceWindows(const ServiceWindows& windows);

    // The start-up check (the start-up timer's handler). It runs once; while
    // a web-service call or a modal window is in progress it waits until
    // that is over, so it never runs inside another exchange or under a
    // dialog.
    void Timer1Timer();
    bool startupCheckDone() const { return checkDone_; }

    // "Vs version-computer-workstation".
    void setVersionLabel();

    // The maintenance panel's buttons.
    void btGetLabIDClick();
    void runSync(ReferenceData data); // btUpdateDepts/Procs/OldAcc/NewAccClick
    // Double-clicks of the server label and the logo.
    void WebURLDblClick();
    void LMDNImage1DblClick();
    // The new-version panel.
    void btNewVersionClick();
    void btDownCancelClick();
    // The service buttons.
    void btnPricesClick();
    void btCorrectClick();
    void btHelpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pass-key window; false when there is none or the key was wrong.
    bool passKeyAccepted();
    void showServerUrl();
    // Stores a patient being typed before the working data is read again.
    void storeTyping();

    TDM& dm_;
    LaboratoryWidgets w_;
    ServiceWindows windows_;
    QTimer* retry_; // the start-up check waiting for a call or a dialog to end
    bool checkDone_ = false;
};
