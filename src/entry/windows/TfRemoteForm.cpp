/*
 * Builds the frameless main window and routes its commands: it lays out the frame labels, a column
 * of command buttons, three stacked entry pages, a navigator over dm_.tbPats and several floating
 * panels. The wiring in wire() runs most button and page handlers through reportErrors, and those
 * handlers call free functions on the shared TDM. The owner must call FormCreate() after the
 * context exists to position the panels and load the configuration. The first showEvent queues
 * FormShow, which runs the login that the owner supplies and then starts the five-second start-up
 * timer.
 */
#include "entry/windows/TfRemoteForm.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/DemographicsPage.h"
#include "entry/windows/EntryControls.h"
#include "entry/windows/ImportPage.h"
#include "entry/windows/ProceduresPage.h"
#include "entry/windows/ProxyPanel.h"
#include "entry/windows/SearchPanel.h"
#include "entry/windows/SelectionPanel.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/DatasetNavigator.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/FocusHighlighter.h"
#include "printing/ContextLabels.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

namespace {
// The program's mark, drawn so that the window needs no picture file.
QPixmap logo()
{
    // A 52×52 transparent pixmap, the same size as the LMDNImage1 label it fills, with a filled
    // circle and a centred bold letter.
    QPixmap pm(52, 52);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(31, 78, 140));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 48, 48);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(30);
    p.setFont(f);
    p.drawText(QRect(2, 2, 48, 48), Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}
} // namespace

TfRemoteForm::TfRemoteForm(TDM& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), printPatientLabels_([this] { PrintPatientLabels(dm_); })
{
    setObjectName(QStringLiteral("TfRemoteForm"));
    setWindowTitle(QStringLiteral("VeltranSystems Kestrova"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(968, 680);
    setStyleSheet(QStringLiteral("#TfRemoteForm { background: #e8edf3; }"));
    // The frame and the command buttons come first, and wire() comes last because it connects
    // signals from the pages, panels and navigator built in between.
    buildFrame();
    buildCommands();

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->setGeometry(170, 66, 790, 560);
    p1 = new DemographicsPage(dm_, Notebook);
    p2 = new ProceduresPage(dm_, Notebook);
    p3 = new ImportPage(Notebook);
    Notebook->addWidget(p1);
    Notebook->addWidget(p2);
    Notebook->addWidget(p3);

    dbNav = new DatasetNavigator(this);
    dbNav->setObjectName(QStringLiteral("dbNav"));
    dbNav->setGeometry(170, 634, 330, 36);
    dbNav->setDataset(&dm_.tbPats);

    buildPanels();
    focus = new FocusHighlighter(this);
    focus->setObjectName(QStringLiteral("focus"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    // One shot only; FormShow starts it once, after the login returns.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Stopping a single-shot timer here has no further effect; the signal below is emitted
        // once for each start.
        Timer1->stop();
        Q_EMIT startupCheckDue();
    });
    wire();
}

void TfRemoteForm::buildFrame()
{
    LMDNImage1 = makeLabel(this, "LMDNImage1", QString(), QRect(10, 6, 52, 52));
    LMDNImage1->setPixmap(logo());
    lbName = makeLabel(this, "lbName", QString(), QRect(72, 6, 560, 26));
    QFont big = lbName->font();
    big.setBold(true);
    // Example: a 10-point default font becomes 14 points.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lbName->setFont(big);
    Label30 = makeLabel(this, "Label30", QStringLiteral("Kestrova Validating Account"),
                        QRect(72, 34, 400, 22));
    lbVersion = makeLabel(this, "lbVersion", QStringLiteral("<<>>"), QRect(720, 34, 180, 22));
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WebURL = makeLabel(this, "WebURL", QString(), QRect(480, 34, 230, 22));
    WebURL->hide();
    Label13 = makeLabel(this, "Label13", QStringLiteral("y"), QRect(916, 4, 20, 20));
    Label11 = makeLabel(this, "Label11", QStringLiteral("x"), QRect(940, 4, 20, 20));
    // The "x" and "y" labels act as close and minimize buttons; their clicks arrive through
    // eventFilter.
    for (QLabel* l : {Label11, Label13}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("background: #1f4e8c; color: white; font-weight: bold;"));
        l->installEventFilter(this);
    }
    BC2D = makeLabel(this, "BC2D", QString(), QRect(0, 0, 285, 85));
    BC2D->hide();
}

void TfRemoteForm::buildCommands()
{
    struct Button
    {
        QPushButton** button;
        const char* name;
        const char* caption;
        // Buttons marked pending are built with makePendingButton instead of being given a handler
        // here.
        bool pending; // its operation belongs to a part not wired here yet
    };
    const Button buttons[] = {
        {&btDemo, "btDemo", "Demographics", false},
        {&btProcs, "btProcs", "Procedures", false},
        {&btImport, "btImport", "External Orders", false},
        {&btFind, "btFind", "Find", false},
        {&btOrders, "btOrders", "Preliminary Order List", true},
        {&btSendBatch, "btSendBatch", " Send Final List", true},
        {&btNewBatch, "btNewBatch", "New Order List", true},
        {&btOrderBC, "btOrderBC", "Barcode Order", true},
        {&btSampleBag, "btSampleBag", "Sample Bags", true},
        {&brBarcode, "brBarcode", "Barcode Printer", true},
        {&brPrinter, "brPrinter", "Report Printer", true},
        {&btSettings, "btSettings", "Proxy  Settings", false},
        {&btHelp, "btHelp", "Help", true},
        {&btCorrect, "btCorrect", "Correct MSO", true},
        {&btnPrices, "btnPrices", "Procs Prices", true},
        {&btClose, "btClose", "Close", false},
    };
    // The buttons stack from y 66 in steps of 35 (31 high plus a 4-pixel gap); the sixteenth,
    // Close, would land at 66 + 15×35 = 591.
    int y = 66;
    for (const Button& b : buttons) {
        const QRect where(8, y, 154, 31);
        *b.button = b.pending
                        ? makePendingButton(this, b.name, QString::fromLatin1(b.caption), where)
                        : makeButton(this, b.name, QString::fromLatin1(b.caption), where);
        y += 35;
    }
    btnPrices->hide(); // shown by the start-up check
    // Close is moved to y 634, the row of the navigator, at the bottom of the window.
    btClose->move(8, 634);
    btClose->resize(154, 36);
}

void TfRemoteForm::setPrinterSettingsWindow(QDialog* w)
{
    // Both printer buttons open the same dialog; passing w as the connection context drops the
    // connection when w is destroyed.
    for (QPushButton* b : {brBarcode, brPrinter}) {
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, w, [w] { w->exec(); });
    }
}

void TfRemoteForm::buildPanels()
{
    Panel1 = new SelectionPanel(dm_, this);
    pSearch = new SearchPanel(dm_, this);
    pnProxy = new ProxyPanel(dm_, this);

    ComPanel = new RoundedPanel(QStringLiteral("ComPanel"), QStringLiteral(" Connecting..."), this);
    ComPanel->resize(420, 170);
    makeLabel(ComPanel->body(), "ComStatus", QString(), QRect(8, 40, 400, 22));
    makeLabel(ComPanel->body(), "lbWait", QStringLiteral("Please wait until this message is gone"),
              QRect(8, 80, 400, 22));

    NewVersion =
        new RoundedPanel(QStringLiteral("NewVersion"), QStringLiteral(" New Version"), this);
    NewVersion->resize(420, 230);
    makeLabel(NewVersion->body(), "lbNewVersion",
              QStringLiteral("New Version is available...\nSEND ALL PATIENT DATA BEFORE "
                             "UPDATE\nClick to download"),
              QRect(8, 4, 400, 70));
    makeLabel(NewVersion->body(), "lbNewVersionText", QString(), QRect(8, 80, 400, 22));
    makePendingButton(NewVersion->body(), "btDownload", QStringLiteral("Download and Update"),
                      QRect(8, 140, 190, 36));
    makePendingButton(NewVersion->body(), "btLater", QStringLiteral("Update Later"),
                      QRect(210, 140, 190, 36));

    oPanel =
        new RoundedPanel(QStringLiteral("oPanel"), QStringLiteral(" Patient's Order List"), this);
    oPanel->resize(740, 470);

    Panel2 = new RoundedPanel(QStringLiteral("Panel2"), QString(), this);
    Panel2->resize(200, 230);
    // Maintenance commands for Panel2, stacked from y 4 in steps of 38; the fifth starts at 156
    // and ends at 190, inside the 230-high panel.
    const char* const maintenance[][2] = {{"btGetLabIds", "Get LabID's"},
                                          {"btUpdateDepts", "Update Depts Information"},
                                          {"btUpdateProcs", "Update Procedure Info"},
                                          {"btOldLabCount", "Update Old Lab Count"},
                                          {"btNewLabCount", "Update New Lab Count"}};
    int y = 4;
    for (const auto& m : maintenance) {
        makePendingButton(Panel2->body(), m[0], QString::fromLatin1(m[1]), QRect(4, y, 180, 34));
        y += 38;
    }
}

void TfRemoteForm::wire()
{
    // Every handler connected through this helper runs inside reportErrors with this window as
    // parent, so a failing operation is reported there instead of leaving the slot.
    const auto on = [this](QPushButton* b, void (TfRemoteForm::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { reportErrors([this, handler] { (this->*handler)(); }, this); });
    };
    on(btDemo, &TfRemoteForm::btDemoClick);
    on(btProcs, &TfRemoteForm::btProcsClick);
    on(btImport, &TfRemoteForm::btImportClick);
    on(btFind, &TfRemoteForm::btFindClick);
    on(btSettings, &TfRemoteForm::btSettingsClick);
    // Close calls QWidget::close directly and is not run through reportErrors.
    connect(btClose, &QPushButton::clicked, this, &QWidget::close);
    on(p1->btSelect, &TfRemoteForm::btSelectClick);
    on(p1->btNewPat, &TfRemoteForm::btNewPatClick);
    on(p1->btSavePat, &TfRemoteForm::btSavePatClick);
    // AdvGlowButton6 shares the save handler with btSavePat.
    on(p1->AdvGlowButton6, &TfRemoteForm::btSavePatClick);
    on(p1->btEditParam, &TfRemoteForm::btEditParamClick);
    on(p1->btDeleteOne, &TfRemoteForm::btDeleteOneClick);
    on(p1->btCollect, &TfRemoteForm::btCollectClick);
    on(p2->btDeleteOneP, &TfRemoteForm::btDeleteOneClick);
    on(p2->btDeleteAll, &TfRemoteForm::btDeleteAllClick);
    on(p1->btPrintAll, &TfRemoteForm::btPrintAllClick);
    on(p2->btPrintAllP, &TfRemoteForm::btPrintAllClick);
    on(p1->btPrintOne, &TfRemoteForm::btPrintOneClick);
    on(p2->btPrintOneP, &TfRemoteForm::btPrintOneClick);

    connect(p1, &DemographicsPage::enterPressed, this,
            [this] { reportErrors([this] { Edit1KeyPress(); }, this); });
    connect(p2, &ProceduresPage::enterPressed, this,
            [this] { reportErrors([this] { Edit1KeyPress(); }, this); });
    connect(p2, &ProceduresPage::searchDoubleClicked, this,
            [this] { reportErrors([this] { btSelectClick(); }, this); });
    connect(p2->Edit1, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // the search box turns what is typed into upper case
        if (typed != typed.toUpper()) {
            const int cursor = p2->Edit1->cursorPosition();
            p2->Edit1->setText(typed.toUpper());
            p2->Edit1->setCursorPosition(cursor);
        }
        // The catalogue search uses the current tab index together with the upper-cased text.
        reportErrors([this] { SearchCatalogue(dm_, p2->tabs->currentIndex(), p2->Edit1->text()); },
                     this);
    });
    connect(p2->tabs, &QTabBar::currentChanged, this,
            [this](int index) { reportErrors([this, index] { tabsChanging(index); }, this); });
    connect(p2->DBAdvGrid2, &QTableView::doubleClicked, this, [this] {
        // A double-click adds the procedure at the catalogue's current row, read from tbProcs and
        // not from the clicked index.
        reportErrors([this] { AddProcedure(dm_, dm_.tbProcs.text(QStringLiteral("GENERICCODE"))); },
                     this);
    });

    // The codes carried by the signal are ignored; btAddProcsClick reads the ticked items again
    // itself.
    connect(Panel1, &SelectionPanel::addRequested, this,
            [this] { reportErrors([this] { btAddProcsClick(); }, this); });
    connect(Panel1, &SelectionPanel::closed, this, &TfRemoteForm::btClosePanel1Click);
    // Focus highlighting is off while a panel is open; the closed handlers turn it back on.
    connect(Panel1, &SelectionPanel::opened, this, [this] { focus->setActive(false); });
    connect(pSearch, &SearchPanel::closed, this, &TfRemoteForm::btCloseSearchClick);

    connect(dbNav, &DatasetNavigator::clicked, this, [this](DatasetNavigator::Button b) {
        // Search opens the search panel, and every other navigator button reloads the current
        // patient's procedures.
        if (b == DatasetNavigator::Search) {
            btFindClick();
            return;
        }
        reportErrors([this] { dm_.RefreshPatientProcedures(); }, this);
    });
}

void TfRemoteForm::FormCreate()
{
    resize(968, 680);
    // primaryScreen can return null when there is no screen, so centring is skipped then.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    BC2D->resize(285, 85);
    // The selection, order-list and search panels share one fixed spot, and the other three are
    // centred in the window.
    for (QWidget* panel : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(oPanel),
                           static_cast<QWidget*>(pSearch)})
        panel->move(120, 150);
    for (QWidget* panel : {static_cast<QWidget*>(NewVersion), static_cast<QWidget*>(pnProxy),
                           static_cast<QWidget*>(ComPanel)})
        centreInParent(panel);
    Panel2->move(10, 60);
    // Signals are blocked so that setting tab 0 does not trigger tabsChanging and re-sort the
    // catalogue during preparation.
    p2->tabs->blockSignals(true);
    p2->tabs->setCurrentIndex(0);
    p2->tabs->blockSignals(false);
    Notebook->setCurrentIndex(0);
    lbName->setText(dm_.account.AccountName);
    Panel1->cbByDesc->setChecked(dm_.config().Flag(Config::ProceduresSort));
    p3->lbImportDir->setText(dm_.config().GetConfig(Config::ImportDir));
    p3->cbAutoPrint->setChecked(dm_.config().Flag(Config::LabelsAutoPrint));
    // The configuration and account values are copied into the controls here, after the context
    // exists, and not in the constructor.
    p1->setInsuranceItems(InsuranceNames(dm_.InsuranceList));
}

void TfRemoteForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later showings, for example after the window is restored from minimized, do not repeat the
    // login or the timer.
    if (shown_)
        return;
    shown_ = true;
    // after the window is on the screen, behind the modal login
    QMetaObject::invokeMethod(this, &TfRemoteForm::FormShow, Qt::QueuedConnection);
}

void TfRemoteForm::FormShow()
{
    if (runLogin_)
        runLogin_();
    // The login runner is modal, so the timer starts only after it returns; without a runner the
    // timer starts at once.
    Timer1->start();
}

void TfRemoteForm::showPage(int page)
{
    // The current patient is saved before any page change, so edits are written before the other
    // page reads the data.
    SavePatient(dm_);
    Notebook->setCurrentIndex(page);
}

void TfRemoteForm::btFindClick()
{
    focus->setActive(false);
    pSearch->show();
    pSearch->raise();
    pSearch->eFind->setFocus();
}

void TfRemoteForm::btCloseSearchClick()
{
    pSearch->hide();
    focus->setActive(true);
}

void TfRemoteForm::btSettingsClick()
{
    pnProxy->btSettingsClick();
}

void TfRemoteForm::btSelectClick()
{
    Panel1->open();
}

void TfRemoteForm::btAddProcsClick()
{
    // The ticked items are read before anything else, because the Finish guard below changes the
    // panel's state.
    const QStringList ticked = Panel1->tickedItems();
    // the panel closes and the demographics page shows whatever the additions did
    struct Finish
    {
        TfRemoteForm* w;
        // The destructor runs whether AddSelectedProcedures returns or throws. Either way the
        // panel hides, highlighting resumes and page 0 shows, and any error still goes on to
        // reportErrors.
        ~Finish()
        {
            w->Panel1->hide();
            w->focus->setActive(true);
            w->Notebook->setCurrentIndex(0);
        }
    } finish{this};
    AddSelectedProcedures(dm_, ticked, printPatientLabels_);
}

void TfRemoteForm::btClosePanel1Click()
{
    Panel1->hide();
    focus->setActive(true);
}

void TfRemoteForm::btNewPatClick()
{
    // Focus moves to the last-name box before the new record is started.
    p1->eLast->setFocus();
    NewPatient(dm_);
}

void TfRemoteForm::btSavePatClick()
{
    SavePatient(dm_);
}

void TfRemoteForm::btEditParamClick()
{
    EditParams(dm_);
}

void TfRemoteForm::btDeleteOneClick()
{
    // An empty argument and "ALL" choose between the two delete modes, which map to the Delete One
    // and Delete All buttons.
    DeleteProcedures(dm_, QString());
}

void TfRemoteForm::btDeleteAllClick()
{
    DeleteProcedures(dm_, QStringLiteral("ALL"));
}

void TfRemoteForm::btPrintAllClick()
{
    PrintPatientLabels(dm_);
}

void TfRemoteForm::btPrintOneClick()
{
    PrintProcedureLabels(dm_);
}

void TfRemoteForm::btCollectClick()
{
    // A window is created only when none was set or the one set has been destroyed, since the
    // QPointer then reads as null; one window is reused after that.
    if (!collect_)
        collect_ = new Tfcollect(dm_, this);
    // exec blocks until the collection window closes.
    collect_->exec();
}

void TfRemoteForm::Edit1KeyPress()
{
    // a number or date still being typed counts: the box hands it over first
    if (QWidget* typing = QApplication::focusWidget())
        if (auto* link = typing->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly))
            link->flush();
    // An empty code is passed when the catalogue is closed or has no current row.
    AddProcedure(dm_, dm_.tbProcs.isOpen() && dm_.tbProcs.currentRow() >= 0
                          ? dm_.tbProcs.text(QStringLiteral("GENERICCODE"))
                          : QString());
    // Selecting the search text lets the next code typed replace it.
    p2->Edit1->selectAll();
}

void TfRemoteForm::tabsChanging(int index)
{
    SortCatalogue(dm_, index);
}

bool TfRemoteForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a mouse release counts as a click, so pressing on a label and releasing elsewhere does
    // nothing.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label11) {
            close();
            return true;
        }
        if (watched == Label13) {
            showMinimized();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A borderless window is moved by dragging its frame.
void TfRemoteForm::mousePressEvent(QMouseEvent* event)
{
    // This stores where the press was made inside the frame. Example: a press at global (500, 300)
    // with the frame's top-left at (400, 200) stores (100, 100).
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TfRemoteForm::mouseMoveEvent(QMouseEvent* event)
{
    // Continuing the example, moving to (520, 310) with the left button held puts the frame's
    // top-left at (420, 210).
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragFrom_);
    QWidget::mouseMoveEvent(event);
}
