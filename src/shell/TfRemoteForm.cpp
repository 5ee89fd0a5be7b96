/*
 * Builds and wires the main window: a drawn frame with its own close and minimize marks, a column
 * of command buttons, a stack of three pages, a navigator over the patients, and floating panels,
 * with most of the work done by free functions on TDM. Button clicks go through reportErrors into
 * handlers named after the buttons. Two fields carry the procedure search between handlers:
 * catalogueChosen_ says a catalogue row was picked for the current patient, and unmatchedSearch_
 * keeps search text that found nothing; together they decide what Enter adds. The first showing
 * queues the login and then starts the five-second timer that asks LaboratoryControls for the
 * start-up check.
 */
#include "shell/TfRemoteForm.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/DemographicsPage.h"
#include "entry/windows/EntryControls.h"
#include "entry/windows/ProceduresPage.h"
#include "entry/windows/SearchPanel.h"
#include "entry/windows/SelectionPanel.h"
#include "entry/windows/Tfcollect.h"
#include "import/windows/ImportPage.h"
#include "platform/widgets/DatasetNavigator.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/FocusHighlighter.h"
#include "printing/ContextLabels.h"
#include "server/windows/CommunicationPanel.h"
#include "server/windows/LaboratoryControls.h"
#include "server/windows/MaintenancePanel.h"
#include "server/windows/NewVersionPanel.h"
#include "shell/ClosingGuard.h"
#include "shell/ProxyPanel.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace {
// The program's mark, drawn so that the window needs no picture file.
QPixmap logo()
{
    // A 52x52 transparent picture, the size of the logo label, with a circle inset 2 pixels and a
    // bold K centred in it.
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

// printPatientLabels_ wraps PrintPatientLabels for this TDM and is handed to AddSelectedProcedures
// by btAddProcsClick.
TfRemoteForm::TfRemoteForm(TDM& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), printPatientLabels_([this] { PrintPatientLabels(dm_); })
{
    setObjectName(QStringLiteral("TfRemoteForm"));
    setWindowTitle(QStringLiteral("VeltranSystems Kestrova"));
    setWindowFlag(Qt::FramelessWindowHint);
    resize(968, 680);
    setStyleSheet(QStringLiteral("#TfRemoteForm { background: #e8edf3; }"));
    // The frame and the command buttons come first, because buildPanels hands several of their
    // labels and buttons to LaboratoryControls.
    buildFrame();
    buildCommands();

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Notebook"));
    // The pages sit to the right of the button column (x 8 to 162) and below the frame.
    pages_->setGeometry(170, 66, 790, 560);
    demographics_ = new DemographicsPage(dm_, pages_);
    procedures_ = new ProceduresPage(dm_, pages_);
    imports_ = new ImportPage(dm_, pages_);
    pages_->addWidget(demographics_);
    pages_->addWidget(procedures_);
    pages_->addWidget(imports_);

    navigator_ = new DatasetNavigator(this);
    navigator_->setObjectName(QStringLiteral("dbNav"));
    navigator_->setGeometry(170, 634, 330, 36);
    navigator_->setDataset(&dm_.tbPats);
    // The navigator asks deleteQuestion for the text of its delete prompt, so the prompt names the
    // current patient.
    navigator_->setDeleteQuestion([this] { return deleteQuestion(); });
    status_ = makeLabel(this, "lbStatus", QString(), QRect(506, 634, 454, 36));
    status_->setWordWrap(true);

    buildPanels();
    focusFrame_ = new FocusHighlighter(this);
    focusFrame_->setObjectName(QStringLiteral("focus"));

    startupTimer_ = new QTimer(this);
    startupTimer_->setObjectName(QStringLiteral("Timer1"));
    startupTimer_->setInterval(5000);
    // Single shot: the start-up check runs once, five seconds after FormShow starts the timer.
    startupTimer_->setSingleShot(true);
    connect(startupTimer_, &QTimer::timeout, this, [this] {
        startupTimer_->stop();
        Q_EMIT startupCheckDue();
    });
    // Wiring comes after every page, panel and laboratory_ exists, since the connections name
    // them.
    wire();
    wireReports();
    wireOrders();
    // The guard is parented to this window and filters its close events, so both Close and the x
    // mark pass through SaveBeforeClosing.
    closingGuard_ = new ClosingGuard(dm_, this);
}

void TfRemoteForm::buildFrame()
{
    logo_ = makeLabel(this, "LMDNImage1", QString(), QRect(10, 6, 52, 52));
    logo_->setPixmap(logo());
    accountName_ = makeLabel(this, "lbName", QString(), QRect(72, 6, 560, 26));
    QFont big = accountName_->font();
    big.setBold(true);
    // The account name is 1.4 times the default size, e.g. 9 points become 12.6.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    accountName_->setFont(big);
    makeLabel(this, "Label30", QStringLiteral("Kestrova Validating Account"),
              QRect(72, 34, 400, 22));
    versionLabel_ = makeLabel(this, "lbVersion", QStringLiteral("<<>>"), QRect(720, 34, 180, 22));
    versionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The server label is created hidden and handed to LaboratoryControls with the other frame
    // labels.
    serverLabel_ = makeLabel(this, "WebURL", QString(), QRect(480, 34, 230, 22));
    serverLabel_->hide();
    minimizeMark_ = makeLabel(this, "Label13", QStringLiteral("y"), QRect(916, 4, 20, 20));
    closeMark_ = makeLabel(this, "Label11", QStringLiteral("x"), QRect(940, 4, 20, 20));
    for (QLabel* l : {closeMark_, minimizeMark_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->setStyleSheet(QStringLiteral("background: #1f4e8c; color: white; font-weight: bold;"));
        // The two marks are labels, not buttons: eventFilter turns a mouse release on them into
        // close or minimize.
        l->installEventFilter(this);
    }
    barcode2d_ = makeLabel(this, "BC2D", QString(), QRect(0, 0, 285, 85));
    barcode2d_->hide();
}

void TfRemoteForm::buildCommands()
{
    struct Button
    {
        QPushButton** button;
        const char* name;
        const char* caption;
        bool pending; // its operation belongs to a part not wired here yet
    };
    const Button buttons[] = {
        {&demographicsButton_, "btDemo", "Demographics", false},
        {&proceduresButton_, "btProcs", "Procedures", false},
        {&importButton_, "btImport", "External Orders", false},
        {&findButton_, "btFind", "Find", false},
        {&orderListButton_, "btOrders", "Preliminary Order List", false},
        {&sendListButton_, "btSendBatch", " Send Final List", false},
        {&newListButton_, "btNewBatch", "New Order List", false},
        {&barcodeOrderButton_, "btOrderBC", "Barcode Order", false},
        {&sampleBagsButton_, "btSampleBag", "Sample Bags", false},
        {&labelPrinterButton_, "brBarcode", "Barcode Printer", true},
        {&reportPrinterButton_, "brPrinter", "Report Printer", true},
        {&proxyButton_, "btSettings", "Proxy  Settings", false},
        {&helpButton_, "btHelp", "Help", true},
        {&correctionsButton_, "btCorrect", "Correct MSO", true},
        {&pricesButton_, "btnPrices", "Procs Prices", true},
        {&closeButton_, "btClose", "Close", false},
    };
    // Buttons stack from y 66 in steps of 35 and are 31 high: the third (btImport) is at y 136 and
    // the fifteenth (btnPrices) at 556; Close is then moved down to 634, level with the navigator.
    int y = 66;
    for (const Button& b : buttons) {
        // Pending buttons are made by makePendingButton; the two printer buttons are enabled later
        // by setPrinterSettingsWindow.
        const QRect where(8, y, 154, 31);
        *b.button = b.pending
                        ? makePendingButton(this, b.name, QString::fromLatin1(b.caption), where)
                        : makeButton(this, b.name, QString::fromLatin1(b.caption), where);
        y += 35;
    }
    withShortcut(sendListButton_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    pricesButton_->hide(); // shown by the start-up check
    closeButton_->move(8, 634);
    closeButton_->resize(154, 36);
}

void TfRemoteForm::setPrinterSettingsWindow(QDialog* w)
{
    // Both printer buttons open the same settings dialog modally; the connection's context is the
    // dialog, so the connection ends when the dialog is destroyed.
    for (QPushButton* b : {labelPrinterButton_, reportPrinterButton_}) {
        b->setEnabled(true);
        connect(b, &QPushButton::clicked, w, [w] { w->exec(); });
    }
}

void TfRemoteForm::buildPanels()
{
    selectionPanel_ = new SelectionPanel(dm_, this);
    searchPanel_ = new SearchPanel(dm_, this);
    proxyPanel_ = new ProxyPanel(dm_, this);

    connectingPanel_ = new CommunicationPanel(dm_.clock(), this);
    newVersionPanel_ = new NewVersionPanel(this);

    orderListPanel_ =
        new RoundedPanel(QStringLiteral("oPanel"), QStringLiteral(" Patient's Order List"), this);
    orderListPanel_->resize(740, 470);

    maintenancePanel_ = new MaintenancePanel(this);
    laboratory_ = new LaboratoryControls(
        dm_, {this, connectingPanel_, newVersionPanel_, maintenancePanel_, versionLabel_,
              serverLabel_, logo_, pricesButton_, correctionsButton_, helpButton_});
}

void TfRemoteForm::setServiceWindows(const ServiceWindows& windows)
{
    laboratory_->setServiceWindows(windows);
}

void TfRemoteForm::wire()
{
    // on connects a button to a member handler run inside reportErrors, the pattern used for most
    // clicks here.
    const auto on = [this](QPushButton* b, void (TfRemoteForm::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { reportErrors([this, handler] { (this->*handler)(); }, this); });
    };
    on(demographicsButton_, &TfRemoteForm::btDemoClick);
    on(proceduresButton_, &TfRemoteForm::btProcsClick);
    on(importButton_, &TfRemoteForm::btImportClick);
    on(findButton_, &TfRemoteForm::btFindClick);
    on(proxyButton_, &TfRemoteForm::btSettingsClick);
    // Close goes through QWidget::close and so through the ClosingGuard's close filter, just as
    // the x mark does.
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(this, &TfRemoteForm::startupCheckDue, laboratory_,
            [this] { reportErrors([this] { laboratory_->Timer1Timer(); }, this); });

    const auto command = [this](EntryCommand c) {
        reportErrors([this, c] { runCommand(c); }, this);
    };
    connect(demographics_, &DemographicsPage::commandClicked, this, command);
    connect(procedures_, &ProceduresPage::commandClicked, this, command);
    connect(demographics_, &DemographicsPage::enterPressed, this,
            [this] { reportErrors([this] { demographicsEnter(); }, this); });
    connect(procedures_, &ProceduresPage::enterPressed, this,
            [this] { reportErrors([this] { Edit1KeyPress(); }, this); });
    connect(procedures_, &ProceduresPage::searchDoubleClicked, this,
            [this] { reportErrors([this] { btSelectClick(); }, this); });
    connect(procedures_, &ProceduresPage::searchEdited, this, [this](const QString& text) {
        // The choice is dropped before searching, so a search that throws leaves nothing chosen.
        // Empty text counts as not found but leaves unmatchedSearch_ empty, so Enter then shows
        // the hint rather than the no-match message.
        catalogueChosen_ = false;
        reportErrors(
            [this, &text] {
                const bool found =
                    !text.isEmpty() && SearchCatalogue(dm_, procedures_->catalogueOrder(), text);
                catalogueChosen_ = found;
                unmatchedSearch_ = found ? QString() : text;
            },
            this);
    });
    connect(procedures_, &ProceduresPage::catalogueChosen, this, [this] {
        catalogueChosen_ = true;
        unmatchedSearch_.clear();
    });
    // a catalogue read again (another order, a reload) stands on a row nobody chose
    connect(&dm_.tbProcs, &Dataset::reset, this, [this] { catalogueChosen_ = false; });
    // a choice belongs to the patient it was made for
    connect(&dm_.tbPats, &Dataset::currentChanged, this, [this] {
        catalogueChosen_ = false;
        unmatchedSearch_.clear();
        showAdded(QString());
    });
    connect(procedures_, &ProceduresPage::catalogueOrderChanged, this,
            [this](int index) { reportErrors([this, index] { tabsChanging(index); }, this); });
    // A double-click both chooses and adds in one step.
    connect(procedures_, &ProceduresPage::catalogueDoubleClicked, this, [this] {
        catalogueChosen_ = true;
        reportErrors([this] { addChosenProcedure(); }, this);
    });

    connect(selectionPanel_, &SelectionPanel::addRequested, this,
            [this] { reportErrors([this] { btAddProcsClick(); }, this); });
    connect(selectionPanel_, &SelectionPanel::closed, this, &TfRemoteForm::btClosePanel1Click);
    // The focus highlighter is off while the selection panel is open, and it is turned back on in
    // btClosePanel1Click and btAddProcsClick.
    connect(selectionPanel_, &SelectionPanel::opened, this,
            [this] { focusFrame_->setActive(false); });
    connect(searchPanel_, &SearchPanel::closed, this, &TfRemoteForm::btCloseSearchClick);

    connect(navigator_, &DatasetNavigator::clicked, this, [this](DatasetNavigator::Button b) {
        // The Search button opens the find panel; any other navigator button refreshes the
        // patient's procedures.
        if (b == DatasetNavigator::Search) {
            btFindClick();
            return;
        }
        reportErrors([this] { dm_.RefreshPatientProcedures(); }, this);
    });
}

void TfRemoteForm::runCommand(EntryCommand command)
{
    // Each command from the two pages' command buttons lands on the handler of the same name.
    switch (command) {
    case EntryCommand::Select:
        btSelectClick();
        break;
    case EntryCommand::PrintAll:
        btPrintAllClick();
        break;
    case EntryCommand::PrintOne:
        btPrintOneClick();
        break;
    case EntryCommand::DeleteOne:
        btDeleteOneClick();
        break;
    case EntryCommand::DeleteAll:
        btDeleteAllClick();
        break;
    case EntryCommand::NewPatient:
        btNewPatClick();
        break;
    case EntryCommand::SavePatient:
        btSavePatClick();
        break;
    case EntryCommand::EditParams:
        btEditParamClick();
        break;
    case EntryCommand::CollectionTimes:
        btCollectClick();
        break;
    }
}

void TfRemoteForm::FormCreate()
{
    resize(968, 680);
    // Centred on the available area: on 1920x1040 the window's centre (483,339) meets (959,519),
    // which puts its corner at (476,180).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    barcode2d_->resize(285, 85);
    // The selection, order-list and search panels share one spot; the new-version, proxy and
    // connecting panels are centred in the window.
    for (QWidget* panel :
         {static_cast<QWidget*>(selectionPanel_), static_cast<QWidget*>(orderListPanel_),
          static_cast<QWidget*>(searchPanel_)})
        panel->move(120, 150);
    for (QWidget* panel :
         {static_cast<QWidget*>(newVersionPanel_), static_cast<QWidget*>(proxyPanel_),
          static_cast<QWidget*>(connectingPanel_)})
        centreInParent(panel);
    maintenancePanel_->move(10, 60);
    procedures_->resetCatalogueOrder();
    // The window opens on the demographics page, and the fields below reflect the account,
    // configuration and insurance list as they stand at this call.
    pages_->setCurrentIndex(0);
    accountName_->setText(dm_.account.AccountName);
    selectionPanel_->setSortByDescription(dm_.config().Flag(Config::ProceduresSort));
    imports_->showSettings(dm_.config().GetConfig(Config::ImportDir),
                           dm_.config().Flag(Config::LabelsAutoPrint));
    demographics_->setInsuranceItems(InsuranceNames(dm_.InsuranceList));
}

void TfRemoteForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing queues FormShow; later ones, such as after a minimize, do not run the
    // login again.
    if (shown_)
        return;
    shown_ = true;
    // after the window is on the screen, behind the modal login
    QMetaObject::invokeMethod(this, &TfRemoteForm::FormShow, Qt::QueuedConnection);
}

void TfRemoteForm::FormShow()
{
    // The login is optional; the timer starts in any case, once runLogin_ has returned.
    if (runLogin_)
        runLogin_();
    startupTimer_->start();
}

void TfRemoteForm::showPage(int page)
{
    // If storing the patient throws, the page does not change.
    SavePatient(dm_);
    pages_->setCurrentIndex(page);
}

void TfRemoteForm::btFindClick()
{
    // The highlighter stays off while the search panel is open, and btCloseSearchClick turns it
    // back on.
    focusFrame_->setActive(false);
    searchPanel_->open();
}

void TfRemoteForm::btCloseSearchClick()
{
    searchPanel_->hide();
    focusFrame_->setActive(true);
}

void TfRemoteForm::btSettingsClick()
{
    proxyPanel_->btSettingsClick();
}

void TfRemoteForm::btSelectClick()
{
    selectionPanel_->open();
}

void TfRemoteForm::btAddProcsClick()
{
    // The ticked codes are read before the guard below hides the panel.
    const QStringList ticked = selectionPanel_->tickedCodes();
    // the panel closes and the demographics page shows whatever the additions did
    const auto finish = qScopeGuard([this] {
        selectionPanel_->hide();
        focusFrame_->setActive(true);
        pages_->setCurrentIndex(0);
    });
    const SelectedAdded added = AddSelectedProcedures(dm_, ticked, printPatientLabels_);
    const QStringList& alreadyOrdered = added.alreadyOrdered;
    // A non-empty order number means the patient was already sent; no count is reported, and the
    // guard still closes the panel.
    if (!added.sentWithOrder.isEmpty()) {
        showAdded(QStringLiteral("Nothing added: the patient was sent with the order %1")
                      .arg(added.sentWithOrder));
        return;
    }
    // E.g. 5 ticked with 2 already ordered gives "Added 3 procedure(s); already ordered: "
    // followed by the two codes joined with commas.
    showAdded(alreadyOrdered.isEmpty()
                  ? QStringLiteral("Added %1 procedure(s)").arg(ticked.size())
                  : QStringLiteral("Added %1 procedure(s); already ordered: %2")
                        .arg(ticked.size() - alreadyOrdered.size())
                        .arg(alreadyOrdered.join(QStringLiteral(", "))));
}

void TfRemoteForm::btClosePanel1Click()
{
    selectionPanel_->hide();
    focusFrame_->setActive(true);
}

void TfRemoteForm::btNewPatClick()
{
    demographics_->focusLastName();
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
    // DeleteOne and DeleteAll differ only in this argument: an empty string here, "ALL" in
    // btDeleteAllClick.
    DeleteProcedures(dm_, QString());
}

void TfRemoteForm::btDeleteAllClick()
{
    DeleteProcedures(dm_, QStringLiteral("ALL"));
}

void TfRemoteForm::btPrintAllClick()
{
    // The status is blanked first, so an earlier message does not stand while printing or after
    // printing fails.
    showStatus(QString());
    const int printed = PrintPatientLabels(dm_);
    // The count chooses the message: e.g. 3 gives "Print All: 3 label(s) of" followed by the
    // patient's RLABID, and 0 gives the no-procedures text.
    showStatus(printed > 0 ? QStringLiteral("Print All: %1 label(s) of %2 printed")
                                 .arg(printed)
                                 .arg(dm_.tbPats.text(QStringLiteral("RLABID")))
                           : QStringLiteral("Print All: the patient has no procedures to label"));
}

void TfRemoteForm::btPrintOneClick()
{
    showStatus(QString());
    const int printed = PrintProcedureLabels(dm_);
    showStatus(printed > 0 ? QStringLiteral("Print One: %1 label(s) of %2 printed")
                                 .arg(printed)
                                 .arg(dm_.tbPats.text(QStringLiteral("RLABID")))
                           : QStringLiteral("Print One: no procedure line chosen to label"));
}

void TfRemoteForm::showStatus(const QString& text)
{
    status_->setText(text);
}

void TfRemoteForm::btCollectClick()
{
    // The collection-times dialog is created on first use and kept as a child for later clicks.
    if (!collect_)
        collect_ = new Tfcollect(dm_, this);
    collect_->exec();
}

void TfRemoteForm::Edit1KeyPress()
{
    // Three cases: search text that matched nothing is selected again for retyping, nothing chosen
    // shows a hint, and otherwise the chosen catalogue row is added. E.g. typing a code the
    // catalogue lacks and pressing Enter gives the no-match message.
    if (!unmatchedSearch_.isEmpty()) {
        showAdded(
            QStringLiteral("No procedure matches \"%1\": nothing added").arg(unmatchedSearch_));
        procedures_->selectSearchText();
        return;
    }
    if (!catalogueChosen_) {
        showAdded(QStringLiteral("Type a code or a description, or pick a procedure in the list: "
                                 "nothing added"));
        return;
    }
    addChosenProcedure();
}

void TfRemoteForm::demographicsEnter()
{
    // Enter on the demographics page adds a chosen procedure; without one it moves to the next
    // box.
    if (catalogueChosen_)
        addChosenProcedure();
    else
        demographics_->focusNextBox();
}

void TfRemoteForm::addChosenProcedure()
{
    // a number or date still being typed counts: the box hands it over first
    if (QWidget* typing = QApplication::focusWidget())
        if (auto* link = typing->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly))
            link->flush();
    // With no open catalogue or no current row, the code and the description are empty and
    // AddProcedure receives an empty code.
    const bool onRow = dm_.tbProcs.isOpen() && dm_.tbProcs.currentRow() >= 0;
    const QString code = onRow ? dm_.tbProcs.text(QStringLiteral("GENERICCODE")) : QString();
    const QString description = onRow ? dm_.tbProcs.text(QStringLiteral("DESCRIPTION")) : QString();
    // However adding ends, the search text is selected again for the next entry.
    const auto selectSearch = qScopeGuard([this] { procedures_->selectSearchText(); });
    // The old notice is blanked before adding, so a failed add does not leave it on screen.
    showAdded(QString());
    const AddOutcome outcome = AddProcedure(dm_, code);
    // storing the patient being typed does not end the choice made for it
    catalogueChosen_ = true;
    showAdded(AddedNotice(outcome, code, description));
}

void TfRemoteForm::showAdded(const QString& text)
{
    // Both pages carry the same notice, so it is seen whichever page is shown.
    demographics_->showAdded(text);
    procedures_->showAdded(text);
}

QString TfRemoteForm::deleteQuestion() const
{
    const Dataset& pats = dm_.tbPats;
    // Without a current patient the question stays generic; otherwise it adds a Patient line and a
    // Lab ID line below "Delete record?".
    if (!pats.isOpen() || pats.currentRow() < 0)
        return QStringLiteral("Delete record?");
    QString name = pats.text(QStringLiteral("patname")).trimmed();
    // A name that trims to a lone comma is shown as (no name).
    if (name == QLatin1String(","))
        name = QStringLiteral("(no name)");
    return QStringLiteral("Delete record?\n\nPatient: %1\nLab ID: %2")
        .arg(name, pats.text(QStringLiteral("RLABID")));
}

void TfRemoteForm::tabsChanging(int index)
{
    // The catalogue order chosen on the procedures page sorts the catalogue again by its index.
    SortCatalogue(dm_, index);
}

bool TfRemoteForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a mouse release on the two marks is consumed; every other event passes on.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == closeMark_) {
            close();
            return true;
        }
        if (watched == minimizeMark_) {
            showMinimized();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A borderless window is moved by dragging its frame.
void TfRemoteForm::mousePressEvent(QMouseEvent* event)
{
    // dragFrom_ is the cursor's offset from the window's corner: a press at (500,300) with the
    // corner at (476,180) stores (24,120).
    dragFrom_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TfRemoteForm::mouseMoveEvent(QMouseEvent* event)
{
    // Only a left-button drag moves the window, and it keeps that offset: the cursor at (600,350)
    // puts the corner at (576,230).
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragFrom_);
    QWidget::mouseMoveEvent(event);
}
