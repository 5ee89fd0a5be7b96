#pragma once

#include "entry/windows/EntryControls.h"
#include "entry/windows/Tfcollect.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class TDM;
class ClosingGuard;
class QDialog;
class CommunicationPanel;
class DatasetNavigator;
class DemographicsPage;
class FocusHighlighter;
class ImportPage;
class LaboratoryControls;
class MaintenancePanel;
class NewVersionPanel;
class ProceduresPage;
class ProxyPanel;
class RoundedPanel;
class SearchPanel;
class SelectionPanel;
struct ServiceWindows;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class ReportPreviewPanel;

// The main window: the three entry pages, the command buttons, the
// navigator of the patient list and the floating panels. It shows and
// forwards; the operations live in the entry subsystem and the context.
// The controls carry the object names the tests look up (btDemo,
// Notebook, p1, Panel1, Timer1, ...).
class TfRemoteForm : public QWidget
{
    Q_OBJECT
public:
    explicit TfRemoteForm(TDM& dm, QWidget* parent = nullptr);

    // Preparation after the context exists.
    void FormCreate();
    // First showing: the login window (modal), then the start-up timer.
    void FormShow();

    // The login window run by FormShow; the program sets the real one.
    void setLoginRunner(std::function<void()> run) { runLogin_ = std::move(run); }
    // The collection-time window created at program start.
    void setCollectWindow(Tfcollect* w) { collect_ = w; }
    // The printer settings window, shown modally by both printer buttons.
    void setPrinterSettingsWindow(QDialog* w);
    // Stores the patient being edited on every way out of the program.
    ClosingGuard* closingGuard() const { return closingGuard_; }
    // The windows of prices, pass key, corrections and help.
    void setServiceWindows(const ServiceWindows& windows);
    // The communication panel, shown while remote work runs.
    CommunicationPanel* communicationPanel() const { return connectingPanel_; }
    // The patient's specimen labels after a first selection (the label
    // operations of the context unless replaced).
    void setPatientLabelPrinter(std::function<void()> print)
    {
        printPatientLabels_ = std::move(print);
    }

    // Handlers
    void btDemoClick() { showPage(0); }
    void btProcsClick() { showPage(1); }
    void btImportClick() { showPage(2); }
    void btFindClick();
    void btCloseSearchClick();
    void btSettingsClick();
    void btSelectClick();
    void btAddProcsClick();
    void btClosePanel1Click();
    void btNewPatClick();
    void btSavePatClick();
    void btEditParamClick();
    void btDeleteOneClick();
    void btDeleteAllClick();
    void btCollectClick();
    void btPrintAllClick(); // "Print All": every specimen label of the patient
    void btPrintOneClick(); // "Print One": the labels of the current line's group
    void Edit1KeyPress();   // Enter: the catalogue's current procedure, when chosen
    // Enter in a demographics box: adds the procedure the user chose in the
    // catalogue for this patient; with none chosen, on to the next box.
    void demographicsEnter();
    void tabsChanging(int index);
    // The reports, shown in the order-list panel (TfRemoteFormReports.cpp).
    void btOrdersClick();   // "Preliminary Order List" (the final list while FinalList)
    void btOrderBCClick();  // "Barcode Order"
    void btClosePrnClick(); // the preview's "Close"
    // The order list and the laboratory (TfRemoteFormOrders.cpp).
    void btSendBatchClick(); // " Send Final List"
    void btNewBatchClick();  // "New Order List"
    // True, with a notice, while an import run is in progress (the list
    // commands wait for its end).
    bool importRunning();
    void btSampleBagClick(); // "Sample Bags"

    // The order list is titled as the final list while this is set (while
    // a confirmed send prints its papers).
    bool FinalList = false;
    // The confirmed list's order id and confirmation text, while FinalList.
    struct ConfirmedList
    {
        QString orderId;
        QString confirmationText;
    };
    ConfirmedList FinalListTitle;

Q_SIGNALS:
    // The start-up timer fired (once, five seconds after the login closed).
    void startupCheckDue();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildCommands();
    void buildPanels();
    void wire();
    void wireReports();
    void wireOrders();
    void showPage(int page);
    void runCommand(EntryCommand command);
    void addChosenProcedure();
    void showAdded(const QString& text);
    // The status line beside the navigator: what the last command did.
    void showStatus(const QString& text);
    QString deleteQuestion() const;

    TDM& dm_;
    std::function<void()> runLogin_;
    std::function<void()> printPatientLabels_;
    QPointer<Tfcollect> collect_;
    bool shown_ = false;
    // The user chose the catalogue's current row (typed in the search box or
    // picked in the grid) since the current patient became current.
    bool catalogueChosen_ = false;
    QString unmatchedSearch_; // the search text that found no procedure
    QPoint dragFrom_;

    // frame
    QLabel* logo_;         // LMDNImage1
    QLabel* versionLabel_; // lbVersion
    QLabel* serverLabel_;  // WebURL
    QLabel* accountName_;  // lbName
    QLabel* closeMark_;    // Label11: closes the window
    QLabel* minimizeMark_; // Label13: minimises it
    QLabel* barcode2d_;    // BC2D: the 2-D barcode of the order sheet
    QLabel* status_;       // lbStatus: what the last command did
    // command buttons
    QPushButton* demographicsButton_;  // btDemo
    QPushButton* proceduresButton_;    // btProcs
    QPushButton* importButton_;        // btImport
    QPushButton* findButton_;          // btFind
    QPushButton* orderListButton_;     // btOrders
    QPushButton* sendListButton_;      // btSendBatch
    QPushButton* newListButton_;       // btNewBatch
    QPushButton* barcodeOrderButton_;  // btOrderBC
    QPushButton* sampleBagsButton_;    // btSampleBag
    QPushButton* labelPrinterButton_;  // brBarcode
    QPushButton* reportPrinterButton_; // brPrinter
    QPushButton* proxyButton_;         // btSettings
    QPushButton* helpButton_;          // btHelp
    QPushButton* correctionsButton_;   // btCorrect
    QPushButton* pricesButton_;        // btnPrices
    QPushButton* closeButton_;         // btClose
    // pages and panels
    DatasetNavigator* navigator_;         // dbNav
    QStackedWidget* pages_;               // Notebook
    DemographicsPage* demographics_;      // p1
    ProceduresPage* procedures_;          // p2
    ImportPage* imports_;                 // p3
    SelectionPanel* selectionPanel_;      // Panel1
    SearchPanel* searchPanel_;            // pSearch
    ProxyPanel* proxyPanel_;              // pnProxy
    CommunicationPanel* connectingPanel_; // ComPanel
    NewVersionPanel* newVersionPanel_;    // NewVersion
    RoundedPanel* orderListPanel_;        // oPanel
    ReportPreviewPanel* reportPreview_;   // its content: the report preview
    MaintenancePanel* maintenancePanel_;  // Panel2
    LaboratoryControls* laboratory_;      // start-up check, services
    FocusHighlighter* focusFrame_;        // focus
    QTimer* startupTimer_;                // Timer1: one shot, five seconds
    ClosingGuard* closingGuard_;
};
