#include "entry/windows/DemographicsPage.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"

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
#include <QTableView>
#include <QTableWidget>

namespace {
QLineEdit* makeBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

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
    Label1 =
        makeTitle(this, "Label1", QStringLiteral(" Patient's Demographics"), QRect(0, 0, 790, 26));
    buildPatientGroup();
    buildHospitalGroup();
    buildParams();
    buildProcedures();
    buildNotes();

    // Enter adds the catalogue's current procedure, except in the last
    // name and the notes.
    for (QLineEdit* e :
         {eName, eBDate, eAge, eSex, eAU, eDR, eLoc, eRoom, eALID, eSS, DBEdit2, DBEdit3})
        e->installEventFilter(this);
    InsCombo->installEventFilter(this);
    eLast->installEventFilter(this);

    connect(&dm_.tbPats, &Dataset::dataChanged, this, [this](const QString& field) {
        if (field.isEmpty() || field == QStringLiteral("PARAMS"))
            showParams();
    });
    connect(&dm_.tbPats, &Dataset::stateChanged, this,
            [this](Dataset::State s) { lbState->setText(QString::fromLatin1(stateText(s))); });
    lbState->setText(QString::fromLatin1(stateText(dm_.tbPats.state())));
    showParams();
}

void DemographicsPage::buildPatientGroup()
{
    auto* g = new QGroupBox(QStringLiteral("Patient Information"), this);
    g->setObjectName(QStringLiteral("grpPatient"));
    g->setGeometry(6, 30, 272, 262);
    auto* form = new QFormLayout(g);
    Dataset* pats = &dm_.tbPats;
    const auto upper = [](int length) {
        FieldLink::Options o;
        o.upperCase = true;
        o.maxLength = length;
        return o;
    };

    eLast = makeBox(g, "eLast");
    FieldLink::Options lastOptions = upper(24);
    lastOptions.filter = LastNameFilter;
    FieldLink::bind(eLast, pats, QStringLiteral("PLAST"), lastOptions);
    form->addRow(QStringLiteral("(1a) Last Name"), eLast);

    eName = makeBox(g, "eName");
    FieldLink::bind(eName, pats, QStringLiteral("PNAME"), upper(14));
    form->addRow(QStringLiteral("(1b) Name/Initial"), eName);

    eBDate = makeBox(g, "eBDate");
    eBDate->setInputMask(QStringLiteral("99/99/9999;_"));
    FieldLink::bind(eBDate, pats, QStringLiteral("BDATE"));
    form->addRow(QStringLiteral("(2) BDate mm/dd/yyyy"), eBDate);

    eAge = makeBox(g, "eAge");
    eAge->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), eAge));
    FieldLink::Options ageOptions;
    ageOptions.maxLength = 3;
    FieldLink::bind(eAge, pats, QStringLiteral("AGE"), ageOptions);
    eAU = makeBox(g, "eAU");
    eAU->setFixedWidth(30);
    FieldLink::bind(eAU, pats, QStringLiteral("AGEU"), upper(1));
    auto* ageRow = new QHBoxLayout;
    ageRow->addWidget(eAge);
    ageRow->addWidget(eAU);
    form->addRow(QStringLiteral("(3) Age"), ageRow);

    eSex = makeBox(g, "eSex");
    FieldLink::bind(eSex, pats, QStringLiteral("SEX"), upper(1));
    form->addRow(QStringLiteral("(4) Gender"), eSex);

    lbRLABID = makeLabel(g, "lbRLABID", QString(), QRect());
    QFont bold = lbRLABID->font();
    bold.setBold(true);
    lbRLABID->setFont(bold);
    FieldLink::bind(lbRLABID, pats, QStringLiteral("RLABID"));
    form->addRow(QStringLiteral("Lab ID"), lbRLABID);
    lbState = makeLabel(g, "lbState", QString(), QRect());
    form->addRow(QStringLiteral("State"), lbState);
}

void DemographicsPage::buildHospitalGroup()
{
    auto* g = new QGroupBox(QStringLiteral("Hospital Information"), this);
    g->setObjectName(QStringLiteral("grpHospital"));
    g->setGeometry(282, 30, 272, 262);
    auto* form = new QFormLayout(g);
    Dataset* pats = &dm_.tbPats;
    struct Box
    {
        QLineEdit** box;
        const char* name;
        const char* label;
        const char* field;
        int length;
    };
    const Box boxes[] = {
        {&eDR, "eDR", "(5) Physician", "PHYSICIAN", 20},
        {&eLoc, "eLoc", "(6) Loc/Zip Code", "LOCATION", 20},
        {&eRoom, "eRoom", "(7) Room", "ROOM", 10},
        {&eALID, "eALID", "(9) External LAB ID", "EXLABID", 25},
        {&eSS, "eSS", "(10 )Phone Number", "SS", 10},
    };
    for (const Box& b : boxes) {
        *b.box = makeBox(g, b.name);
        FieldLink::Options o;
        o.upperCase = true;
        o.maxLength = b.length;
        FieldLink::bind(*b.box, pats, QString::fromLatin1(b.field), o);
        form->addRow(QString::fromLatin1(b.label), *b.box);
    }
    InsCombo = new QComboBox(g);
    InsCombo->setObjectName(QStringLiteral("InsCombo"));
    FieldLink::bind(InsCombo, pats, QStringLiteral("INSID"));
    form->addRow(QStringLiteral("(11) Insurance"), InsCombo);
    DBEdit2 = makeBox(g, "DBEdit2");
    FieldLink::Options member;
    member.upperCase = true;
    member.maxLength = 25;
    FieldLink::bind(DBEdit2, pats, QStringLiteral("MEMBERID"), member);
    form->addRow(QStringLiteral("Member ID"), DBEdit2);
    DBEdit3 = makeBox(g, "DBEdit3");
    FieldLink::bind(DBEdit3, pats, QStringLiteral("PAYERID"), member);
    form->addRow(QStringLiteral("Payer ID"), DBEdit3);
}

void DemographicsPage::buildParams()
{
    Params = new QTableWidget(ParamRowCount, 2, this);
    Params->setObjectName(QStringLiteral("Params"));
    Params->setGeometry(558, 30, 226, 226);
    Params->setHorizontalHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    Params->verticalHeader()->hide();
    Params->verticalHeader()->setDefaultSectionSize(21);
    Params->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Params->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Params->horizontalHeader()->setStretchLastSection(true);
    Params->setColumnWidth(0, 128);
    for (int row = 1; row <= ParamRowCount; ++row) {
        auto* label = new QTableWidgetItem(ParamRowLabel(row));
        label->setFlags(Qt::ItemIsEnabled);
        Params->setItem(row - 1, 0, label);
        Params->setItem(row - 1, 1, new QTableWidgetItem);
    }
    connect(Params, &QTableWidget::cellChanged, this, &DemographicsPage::ParamsCellValidate);
    btEditParam =
        makeButton(this, "btEditParam", QStringLiteral("Edit Params"), QRect(558, 262, 110, 28));
    AdvGlowButton6 =
        makeButton(this, "AdvGlowButton6", QStringLiteral("Save Params"), QRect(674, 262, 110, 28));
}

void DemographicsPage::buildProcedures()
{
    auto* g = new QGroupBox(QStringLiteral("Procedures"), this);
    g->setObjectName(QStringLiteral("grpProcs"));
    g->setGeometry(6, 298, 548, 256);
    grProcs = new QTableView(g);
    grProcs->setObjectName(QStringLiteral("grProcs"));
    grProcs->setGeometry(8, 20, 532, 190);
    auto* model =
        new DatasetTableModel(&dm_.tbPatProcs,
                              {{QStringLiteral("GENERICCODE"), QStringLiteral("Vosk Code")},
                               {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                               {QStringLiteral("DEPTNAME"), QStringLiteral("Dept")},
                               {QStringLiteral("STEMP"), QStringLiteral("Handle")}},
                              grProcs);
    grProcs->setModel(model);
    grProcs->setSelectionBehavior(QAbstractItemView::SelectRows);
    grProcs->setSelectionMode(QAbstractItemView::SingleSelection);
    grProcs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grProcs->verticalHeader()->hide();
    grProcs->setColumnWidth(1, 250);
    ViewLink::bind(grProcs, &dm_.tbPatProcs);
    const int y = 216;
    btSelect = makeButton(g, "btSelect", QStringLiteral("Select"), QRect(8, y, 96, 30));
    btPrintAll = makeButton(g, "btPrintAll", QStringLiteral("Print All"), QRect(110, y, 96, 30));
    btPrintOne = makeButton(g, "btPrintOne", QStringLiteral("Print One"), QRect(212, y, 96, 30));
    btDeleteOne = makeButton(g, "btDeleteOne", QStringLiteral("Delete One"), QRect(314, y, 96, 30));
    btCollect = makeButton(g, "btCollect", QStringLiteral("CollectTime"), QRect(416, y, 124, 30));
}

void DemographicsPage::buildNotes()
{
    auto* g = new QGroupBox(QStringLiteral("Notes / Remarks"), this);
    g->setObjectName(QStringLiteral("grpNotes"));
    g->setGeometry(558, 298, 226, 196);
    eNote = new QPlainTextEdit(g);
    eNote->setObjectName(QStringLiteral("eNote"));
    eNote->setGeometry(8, 20, 210, 168);
    eNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FieldLink::bind(eNote, &dm_.tbPats, QStringLiteral("NOTES"));
    btNewPat =
        makeButton(this, "btNewPat", QStringLiteral("New Patient"), QRect(558, 500, 110, 52));
    btSavePat =
        makeButton(this, "btSavePat", QStringLiteral("Save Changes"), QRect(674, 500, 110, 52));
    QFont bold = btNewPat->font();
    bold.setBold(true);
    btNewPat->setFont(bold);
    btSavePat->setFont(bold);
}

void DemographicsPage::setInsuranceItems(const QString& insuranceNames)
{
    // a comma-separated list: commas and blanks separate, the final comma adds nothing
    QStringList items =
        insuranceNames.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    InsCombo->blockSignals(true);
    InsCombo->clear();
    InsCombo->addItems(items);
    const QString current = dm_.tbPats.isOpen() && dm_.tbPats.currentRow() >= 0
                                ? dm_.tbPats.text(QStringLiteral("INSID"))
                                : QString();
    InsCombo->setCurrentIndex(InsCombo->findText(current));
    InsCombo->blockSignals(false);
}

void DemographicsPage::showParams()
{
    showingParams_ = true;
    for (int row = 1; row <= ParamRowCount; ++row)
        Params->item(row - 1, 1)->setText(dm_.ParamValues.value(row - 1));
    showingParams_ = false;
}

void DemographicsPage::ParamsCellValidate(int row, int column)
{
    if (showingParams_ || column != 1)
        return;
    const QString typed = Params->item(row, 1)->text();
    reportErrors([&] { SetParamCell(dm_, row + 1, typed); }, this);
    // the cell shows what it took: a refused text goes back, others normalised
    showParams();
}

void DemographicsPage::eBDateAfterExit()
{
    reportErrors(
        [this] {
            ApplyBirthDate(dm_, eBDate->text());
            // after the focus change in progress has finished
            QMetaObject::invokeMethod(
                this, [this] { eSex->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        },
        this);
}

void DemographicsPage::eLastKeyUp()
{
    reportErrors([this] { dm_.tbPats.append(); }, this);
}

bool DemographicsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched != eLast) {
            Q_EMIT enterPressed();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == eLast) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert && !key->isAutoRepeat()) {
            eLastKeyUp();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == eBDate) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // a dialog or another window taking the focus is not leaving the box
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            eBDateAfterExit();
    }
    return QWidget::eventFilter(watched, event);
}
