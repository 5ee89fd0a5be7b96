/*
 * Builds the demographics page: patient and hospital boxes bound to fields of dm_.tbPats through
 * FieldLink, the parameter grid, the procedure lines of dm_.tbPatProcs, the notes and the command
 * buttons. The grid has no binding. showParams copies dm_.patients.paramValues into it whenever
 * the record or its PARAMS field changes; a typed cell goes back through SetParamCell, after which
 * showParams writes the normalised values back. An event filter on the boxes turns Enter into
 * enterPressed, Insert in the last name into a new patient, and leaving the birth date into an age
 * and a move to the gender box.
 */
#include "entry/windows/DemographicsPage.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/TabLeavesView.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>

namespace {
QLineEdit* makeBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Dataset::State::Inactive, and any value the switch does not name, give "Inactive".
const char* stateText(Dataset::State s)
{
    switch (s) {
    case Dataset::State::Edit:
        return "Edit";
    case Dataset::State::Insert:
        return "Insert";
    case Dataset::State::Browse:
        return "Browse";
    case Dataset::State::Inactive:
        break;
    }
    return "Inactive";
}
} // namespace

DemographicsPage::DemographicsPage(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("p1"));
    makeTitle(this, "Label1", QStringLiteral(" Patient's Demographics"), QRect(0, 0, 790, 26));
    // The build steps create state_ and parameters_, which the rest of the constructor uses, so
    // they run first.
    buildPatientGroup();
    buildHospitalGroup();
    buildParams();
    buildProcedures();
    buildNotes();

    // Enter adds the catalogue's current procedure, except in the last
    // name and the notes.
    for (QLineEdit* e : {firstName_, birthDate_, age_, sex_, ageUnit_, physician_, location_, room_,
                         externalLabId_, phone_, memberId_, payerId_})
        e->installEventFilter(this);
    // The insurance combo's Enter is taken as well; the notes are not filtered, so Enter there
    // stays a line break.
    insurance_->installEventFilter(this);
    // The last name is filtered for the Insert key alone, and eventFilter lets its Enter through.
    lastName_->installEventFilter(this);

    // An empty field name or PARAMS redraws the grid; changes of other fields leave it as it is.
    connect(&dm_.tbPats, &Dataset::dataChanged, this, [this](const QString& field) {
        if (field.isEmpty() || field == QStringLiteral("PARAMS"))
            showParams();
    });
    connect(&dm_.tbPats, &Dataset::stateChanged, this,
            [this](Dataset::State s) { state_->setText(QString::fromLatin1(stateText(s))); });
    // stateChanged reports only later changes, so the label is filled once here.
    state_->setText(QString::fromLatin1(stateText(dm_.tbPats.state())));
    showParams();
}

void DemographicsPage::buildPatientGroup()
{
    auto* g = new QGroupBox(QStringLiteral("Patient Information"), this);
    g->setObjectName(QStringLiteral("grpPatient"));
    g->setGeometry(6, 30, 272, 262);
    auto* form = new QFormLayout(g);
    Dataset* pats = &dm_.tbPats;
    // Options for an upper-cased box of the given length, shared by the name fields, the age unit
    // and the gender.
    const auto upper = [](int length) {
        FieldLink::Options o;
        o.upperCase = true;
        o.maxLength = length;
        return o;
    };

    lastName_ = makeBox(g, "eLast");
    FieldLink::Options lastOptions = upper(24);
    // LastNameFilter is added to the upper case and the 24-character limit, turning characters at
    // 128 and above into "_".
    lastOptions.filter = LastNameFilter;
    FieldLink::bind(lastName_, pats, QStringLiteral("PLAST"), lastOptions);
    form->addRow(QStringLiteral("(1a) Last Name"), lastName_);

    firstName_ = makeBox(g, "eName");
    FieldLink::bind(firstName_, pats, QStringLiteral("PNAME"), upper(14));
    form->addRow(QStringLiteral("(1b) Name/Initial"), firstName_);

    birthDate_ = makeBox(g, "eBDate");
    // Digits in the mm/dd/yyyy places with "_" as the blank character; the text becomes an age
    // when the box is left (see eventFilter).
    birthDate_->setInputMask(QStringLiteral("99/99/9999;_"));
    FieldLink::bind(birthDate_, pats, QStringLiteral("BDATE"));
    form->addRow(QStringLiteral("(2) BDate mm/dd/yyyy"), birthDate_);

    age_ = makeBox(g, "eAge");
    // An optional minus followed by digits, with maxLength 3 for the field: "-12" and "120" match,
    // "12a" does not.
    age_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), age_));
    FieldLink::Options ageOptions;
    ageOptions.maxLength = 3;
    FieldLink::bind(age_, pats, QStringLiteral("AGE"), ageOptions);
    ageUnit_ = makeBox(g, "eAU");
    ageUnit_->setFixedWidth(30);
    // One of Y, M, W, D or H in either case, or nothing; the upper(1) options upper-case it.
    ageUnit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[YMWDH]?"), QRegularExpression::CaseInsensitiveOption),
        ageUnit_));
    FieldLink::bind(ageUnit_, pats, QStringLiteral("AGEU"), upper(1));
    auto* ageRow = new QHBoxLayout;
    ageRow->addWidget(age_);
    ageRow->addWidget(ageUnit_);
    form->addRow(QStringLiteral("(3) Age"), ageRow);

    sex_ = makeBox(g, "eSex");
    // only the values the laboratory knows, as the import's rules accept them
    sex_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[MFU]?"), QRegularExpression::CaseInsensitiveOption),
        sex_));
    FieldLink::bind(sex_, pats, QStringLiteral("SEX"), upper(1));
    form->addRow(QStringLiteral("(4) Gender"), sex_);

    // A label, not a box: the Lab ID is shown, not typed.
    QLabel* labId = makeLabel(g, "lbRLABID", QString(), QRect());
    QFont bold = labId->font();
    bold.setBold(true);
    labId->setFont(bold);
    FieldLink::bind(labId, pats, QStringLiteral("RLABID"));
    form->addRow(QStringLiteral("Lab ID"), labId);
    state_ = makeLabel(g, "lbState", QString(), QRect());
    form->addRow(QStringLiteral("State"), state_);
}

void DemographicsPage::buildHospitalGroup()
{
    auto* g = new QGroupBox(QStringLiteral("Hospital Information"), this);
    g->setObjectName(QStringLiteral("grpHospital"));
    g->setGeometry(282, 30, 272, 262);
    auto* form = new QFormLayout(g);
    Dataset* pats = &dm_.tbPats;
    // One row of the form: where the created box is kept, its object name, caption, field and
    // length.
    struct Box
    {
        QLineEdit** box;
        const char* name;
        const char* label;
        const char* field;
        int length;
    };
    const Box boxes[] = {
        {&physician_, "eDR", "(5) Physician", "PHYSICIAN", 20},
        {&location_, "eLoc", "(6) Loc/Zip Code", "LOCATION", 20},
        {&room_, "eRoom", "(7) Room", "ROOM", 10},
        {&externalLabId_, "eALID", "(9) External LAB ID", "EXLABID", 25},
        {&phone_, "eSS", "(10 )Phone Number", "SS", 10},
    };
    // Each row gets an upper-cased box limited to its length and bound to its field.
    for (const Box& b : boxes) {
        *b.box = makeBox(g, b.name);
        FieldLink::Options o;
        o.upperCase = true;
        o.maxLength = b.length;
        FieldLink::bind(*b.box, pats, QString::fromLatin1(b.field), o);
        form->addRow(QString::fromLatin1(b.label), *b.box);
    }
    insurance_ = new QComboBox(g);
    insurance_->setObjectName(QStringLiteral("InsCombo"));
    FieldLink::bind(insurance_, pats, QStringLiteral("INSID"));
    form->addRow(QStringLiteral("(11) Insurance"), insurance_);
    memberId_ = makeBox(g, "DBEdit2");
    // The same options, upper case and 25 characters, serve both the member id and the payer id.
    FieldLink::Options member;
    member.upperCase = true;
    member.maxLength = 25;
    FieldLink::bind(memberId_, pats, QStringLiteral("MEMBERID"), member);
    form->addRow(QStringLiteral("Member ID"), memberId_);
    payerId_ = makeBox(g, "DBEdit3");
    FieldLink::bind(payerId_, pats, QStringLiteral("PAYERID"), member);
    form->addRow(QStringLiteral("Payer ID"), payerId_);
}

void DemographicsPage::buildParams()
{
    // One row per parameter: column 0 holds the label, column 1 the value the user types.
    parameters_ = new QTableWidget(ParamRowCount, 2, this);
    parameters_->setObjectName(QStringLiteral("Params"));
    parameters_->setGeometry(558, 30, 226, 226);
    parameters_->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    parameters_->verticalHeader()->hide();
    // Tab goes on to the next box, as everywhere else on the page
    tabLeavesView(parameters_);
    parameters_->verticalHeader()->setDefaultSectionSize(21);
    parameters_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parameters_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parameters_->horizontalHeader()->setStretchLastSection(true);
    parameters_->setColumnWidth(0, 128);
    for (int row = 1; row <= ParamRowCount; ++row) {
        auto* label = new QTableWidgetItem(ParamRowLabel(row));
        // Only ItemIsEnabled, so the label cells can be neither edited nor selected.
        label->setFlags(Qt::ItemIsEnabled);
        parameters_->setItem(row - 1, 0, label);
        parameters_->setItem(row - 1, 1, new QTableWidgetItem);
    }
    // cellChanged also fires for showParams' own setText calls; showingParams_ tells
    // ParamsCellValidate to skip those.
    connect(parameters_, &QTableWidget::cellChanged, this, &DemographicsPage::ParamsCellValidate);
    makeCommandButton(this, this, "btEditParam", QStringLiteral("Edit Params"),
                      QRect(558, 262, 110, 28), EntryCommand::EditParams);
    // Save Params issues the same command as Save Changes.
    makeCommandButton(this, this, "AdvGlowButton6", QStringLiteral("Save Params"),
                      QRect(674, 262, 110, 28), EntryCommand::SavePatient);
}

void DemographicsPage::buildProcedures()
{
    auto* g = new QGroupBox(QStringLiteral("Procedures"), this);
    g->setObjectName(QStringLiteral("grpProcs"));
    g->setGeometry(6, 298, 548, 256);
    auto* lines = new QTableView(g);
    lines->setObjectName(QStringLiteral("grProcs"));
    lines->setGeometry(8, 20, 532, 170);
    // Four columns of tbPatProcs with their headings; column 1, the description, is widened to
    // 250.
    auto* model =
        new DatasetTableModel(&dm_.tbPatProcs,
                              {{QStringLiteral("GENERICCODE"), QStringLiteral("Vosk Code")},
                               {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                               {QStringLiteral("DEPTNAME"), QStringLiteral("Dept")},
                               {QStringLiteral("STEMP"), QStringLiteral("Handle")}},
                              lines);
    lines->setModel(model);
    lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    lines->setSelectionMode(QAbstractItemView::SingleSelection);
    lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->verticalHeader()->hide();
    lines->setColumnWidth(1, 250);
    ViewLink::bind(lines, &dm_.tbPatProcs);
    // Shows the outcome text passed to showAdded.
    added_ = makeLabel(g, "lbAdded", QString(), QRect(8, 192, 532, 22));
    added_->setStyleSheet(QStringLiteral("color: #1d5c2e; font-weight: bold;"));
    const int y = 216;
    withShortcut(makeCommandButton(this, g, "btSelect", QStringLiteral("Select"),
                                   QRect(8, y, 96, 30), EntryCommand::Select),
                 QKeySequence(Qt::CTRL | Qt::Key_L));
    withShortcut(makeCommandButton(this, g, "btPrintAll", QStringLiteral("Print All"),
                                   QRect(110, y, 96, 30), EntryCommand::PrintAll),
                 QKeySequence(Qt::CTRL | Qt::Key_P));
    makeCommandButton(this, g, "btPrintOne", QStringLiteral("Print One"), QRect(212, y, 96, 30),
                      EntryCommand::PrintOne);
    makeCommandButton(this, g, "btDeleteOne", QStringLiteral("Delete One"), QRect(314, y, 96, 30),
                      EntryCommand::DeleteOne);
    makeCommandButton(this, g, "btCollect", QStringLiteral("CollectTime"), QRect(416, y, 124, 30),
                      EntryCommand::CollectionTimes);
}

void DemographicsPage::buildNotes()
{
    auto* g = new QGroupBox(QStringLiteral("Notes / Remarks"), this);
    g->setObjectName(QStringLiteral("grpNotes"));
    g->setGeometry(558, 298, 226, 196);
    auto* notes = new QPlainTextEdit(g);
    notes->setObjectName(QStringLiteral("eNote"));
    notes->setGeometry(8, 20, 210, 168);
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FieldLink::bind(notes, &dm_.tbPats, QStringLiteral("NOTES"));
    QPushButton* newPatient =
        makeCommandButton(this, this, "btNewPat", QStringLiteral("New Patient"),
                          QRect(558, 500, 110, 52), EntryCommand::NewPatient);
    QPushButton* save = makeCommandButton(this, this, "btSavePat", QStringLiteral("Save Changes"),
                                          QRect(674, 500, 110, 52), EntryCommand::SavePatient);
    withShortcut(newPatient, QKeySequence(Qt::CTRL | Qt::Key_N));
    withShortcut(save, QKeySequence(Qt::CTRL | Qt::Key_S));
    QFont bold = newPatient->font();
    bold.setBold(true);
    newPatient->setFont(bold);
    save->setFont(bold);
}

void DemographicsPage::setInsuranceItems(const QString& insuranceNames)
{
    // a comma-separated list: commas and blanks separate, the final comma adds nothing
    QStringList items =
        insuranceNames.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    // Blocks the combo's signals while it is cleared and refilled, so the rebuild reports no index
    // change. "A, B,C," gives A, B and C; a name with a blank inside becomes two items.
    const QSignalBlocker quiet(insurance_);
    insurance_->clear();
    insurance_->addItems(items);
    const QString current = dm_.tbPats.isOpen() && dm_.tbPats.currentRow() >= 0
                                ? dm_.tbPats.text(QStringLiteral("INSID"))
                                : QString();
    // findText gives -1 for an INSID not in the list, or for no current patient, which leaves
    // nothing selected.
    insurance_->setCurrentIndex(insurance_->findText(current));
}

void DemographicsPage::showParams()
{
    // Keeps showingParams_ raised until return, so the cellChanged of each setText below is
    // ignored.
    const QScopedValueRollback showing(showingParams_, true);
    // value() gives an empty text for a row beyond the list, so a short list shows blank cells.
    for (int row = 1; row <= ParamRowCount; ++row)
        parameters_->item(row - 1, 1)->setText(dm_.patients.paramValues.value(row - 1));
}

void DemographicsPage::focusLastName()
{
    lastName_->setFocus();
}

void DemographicsPage::focusNextBox()
{
    focusNextChild();
}

void DemographicsPage::showAdded(const QString& text)
{
    added_->setText(text);
}

void DemographicsPage::ParamsCellValidate(int row, int column)
{
    // Column 0 holds the labels; changes made by showParams are skipped.
    if (showingParams_ || column != 1)
        return;
    const QString typed = parameters_->item(row, 1)->text();
    // The grid's rows are 0-based and SetParamCell's are 1-based, hence row + 1; any error thrown
    // goes to reportErrors instead of leaving the slot.
    reportErrors([&] { SetParamCell(dm_, row + 1, typed); }, this);
    // the cell shows what it took: a refused text goes back, others normalised
    showParams();
}

void DemographicsPage::eBDateAfterExit()
{
    reportErrors(
        [this] {
            // Puts the patient into edit mode and fills AGE and AGEU; a text that is not a valid
            // date gives 0 Y.
            ApplyBirthDate(dm_, birthDate_->text());
            // after the focus change in progress has finished
            QMetaObject::invokeMethod(
                this, [this] { sex_->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        },
        this);
}

void DemographicsPage::eLastKeyUp()
{
    // Appends a patient, as the New Patient command's NewPatient does.
    reportErrors([this] { dm_.tbPats.append(); }, this);
}

bool DemographicsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter in any filtered widget except the last name emits enterPressed and is consumed, so
        // the widget itself never sees it.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != lastName_) {
            Q_EMIT enterPressed();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == lastName_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeated releases are skipped, so holding Insert down appends only one patient.
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat()) {
            eLastKeyUp();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == birthDate_) {
        // Tab, a click elsewhere and any other reason run the age computation; only the two
        // reasons excluded below do not.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // a dialog or another window taking the focus is not leaving the box
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            eBDateAfterExit();
    }
    // Events not consumed above go on to the base class, so the boxes still receive FocusOut and
    // the other keys.
    return QWidget::eventFilter(watched, event);
}
