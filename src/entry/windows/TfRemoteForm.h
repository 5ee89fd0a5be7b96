#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class TDM;
class QDialog;
class DatasetNavigator;
class DemographicsPage;
class FocusHighlighter;
class ImportPage;
class ProceduresPage;
class ProxyPanel;
class RoundedPanel;
class SearchPanel;
class SelectionPanel;
class Tfcollect;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// The main window: the three entry pages, the command buttons, the
// navigator of the patient list and the floating panels. It shows and
// forwards; the operations live in the entry subsystem and the context.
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
    void Edit1KeyPress();   // Enter: the catalogue's current procedure
    void tabsChanging(int index);

    // Frame
    QLabel *lbName, *lbVersion, *Label30, *LMDNImage1, *WebURL, *Label11, *Label13, *BC2D;
    // Command buttons
    QPushButton *btDemo, *btProcs, *btImport, *btFind, *btOrders, *btSendBatch, *btNewBatch,
        *btOrderBC, *btSampleBag, *brBarcode, *brPrinter, *btSettings, *btHelp, *btCorrect,
        *btnPrices, *btClose;
    DatasetNavigator* dbNav;
    QStackedWidget* Notebook;
    DemographicsPage* p1;
    ProceduresPage* p2;
    ImportPage* p3;
    SelectionPanel* Panel1;
    SearchPanel* pSearch;
    ProxyPanel* pnProxy;
    RoundedPanel *ComPanel, *NewVersion, *oPanel, *Panel2;
    FocusHighlighter* focus;
    QTimer* Timer1; // the one-shot start-up timer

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
    void showPage(int page);

    TDM& dm_;
    std::function<void()> runLogin_;
    std::function<void()> printPatientLabels_;
    QPointer<Tfcollect> collect_;
    bool shown_ = false;
    QPoint dragFrom_;
};
