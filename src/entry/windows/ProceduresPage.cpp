/*
 * Builds the procedure page and turns what the user does there into the page's signals. The page
 * keeps no patient or catalogue state of its own. The two grids, the detail labels and the patient
 * name and ID are bound to the TDM's datasets through DatasetTableModel, ViewLink and FieldLink.
 * Typing, Enter, double-clicks, tab changes and row choices leave as signals, and the buttons send
 * EntryCommand values through commandClicked.
 */
#include "entry/windows/ProceduresPage.h"

#include "app/Tdm.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/FieldLink.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableView>

namespace {
// Both grids use this: three columns taken from the dataset's code, description and department
// fields, one whole row selected at a time and no editing in place. Column 0 is 80 wide and column
// 1 is 200; the department column stretches to fill the rest.
QTableView* makeGrid(QWidget* parent, const char* name, Dataset* ds, const QRect& geometry)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(geometry);
    grid->setModel(
        new DatasetTableModel(ds,
                              {{QStringLiteral("GENERICCODE"), QStringLiteral("Vosk Code")},
                               {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                               {QStringLiteral("DEPTNAME"), QStringLiteral("Dept")}},
                              grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setColumnWidth(0, 80);
    grid->setColumnWidth(1, 200);
    grid->horizontalHeader()->setStretchLastSection(true);
    ViewLink::bind(grid, ds);
    return grid;
}
} // namespace

ProceduresPage::ProceduresPage(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm)
{
    setObjectName(QStringLiteral("p2"));
    makeTitle(this, "Label2", QStringLiteral(" Select Procedures"), QRect(0, 0, 790, 26));

    makeLabel(this, "lbSearch", QStringLiteral("Search"), QRect(6, 34, 50, 24));
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("Edit1"));
    search_->setGeometry(60, 34, 326, 24);
    search_->installEventFilter(this);
    // textEdited fires only for the user's edits, not for setText, so the setText below does not
    // run this lambda again. setText moves the cursor to the end, hence the saved position. Typing
    // b in "A|C" gives "AbC" with the cursor at 2; after the change to "ABC" it stays at 2 instead
    // of jumping to 3. searchEdited is sent on every edit, with the upper-case text.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // the search box turns what is typed into upper case
        if (typed != typed.toUpper()) {
            const int cursor = search_->cursorPosition();
            search_->setText(typed.toUpper());
            search_->setCursorPosition(cursor);
        }
        Q_EMIT searchEdited(search_->text());
    });

    catalogueOrder_ = new QTabBar(this);
    catalogueOrder_->setObjectName(QStringLiteral("tabs"));
    catalogueOrder_->addTab(QStringLiteral("by Description"));
    catalogueOrder_->addTab(QStringLiteral("by Frequency"));
    catalogueOrder_->addTab(QStringLiteral("by Code"));
    catalogueOrder_->setGeometry(6, 64, 380, 26);
    // The connection is made after the three tabs exist, so the move to tab 0 that adding the
    // first tab causes is not sent as catalogueOrderChanged.
    connect(catalogueOrder_, &QTabBar::currentChanged, this,
            &ProceduresPage::catalogueOrderChanged);

    QTableView* catalogue = makeGrid(this, "DBAdvGrid2", &dm_.tbProcs, QRect(6, 90, 380, 300));
    connect(catalogue, &QTableView::doubleClicked, this, &ProceduresPage::catalogueDoubleClicked);
    connect(catalogue, &QTableView::pressed, this, &ProceduresPage::catalogueChosen);
    // The selection model exists only once makeGrid has set the model. A current-row change while
    // the grid lacks focus does not emit catalogueChosen.
    connect(catalogue->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, catalogue] {
                // a row reached with the arrow keys is chosen as well
                if (catalogue->hasFocus())
                    Q_EMIT catalogueChosen();
            });

    auto* detail = new QGroupBox(QStringLiteral("Procedure"), this);
    detail->setObjectName(QStringLiteral("grpProcedure"));
    detail->setGeometry(6, 396, 380, 158);
    auto* form = new QFormLayout(detail);
    struct Shown
    {
        const char* name;
        const char* caption;
        const char* field;
    };
    const Shown shown[] = {
        {"lbDescription", "Description", "DESCRIPTION"},
        {"lbCode", "Code", "GENERICCODE"},
        {"lbHandling", "Handling", "PARAM1"},
        {"lbNotes", "Notes", "NOTES"},
    };
    // Each row of the Procedure group is a word-wrapped label bound to one field of the catalogue
    // dataset, with the caption shown beside it.
    for (const Shown& s : shown) {
        QLabel* label = makeLabel(detail, s.name, QString(), QRect());
        label->setWordWrap(true);
        FieldLink::bind(label, &dm_.tbProcs, QString::fromLatin1(s.field));
        form->addRow(QString::fromLatin1(s.caption), label);
    }

    QLabel* patientName = makeLabel(this, "lbPatName", QString(), QRect(396, 34, 260, 24));
    QLabel* patientId = makeLabel(this, "lbPatId", QString(), QRect(662, 34, 122, 24));
    QFont bold = patientName->font();
    bold.setBold(true);
    patientName->setFont(bold);
    patientId->setFont(bold);
    FieldLink::bind(patientName, &dm_.tbPats, QStringLiteral("patname"));
    FieldLink::bind(patientId, &dm_.tbPats, QStringLiteral("RLABID"));

    makeTitle(this, "Label3", QStringLiteral(" Selected Procedures"), QRect(396, 64, 388, 26));
    makeGrid(this, "DBAdvGrid3", &dm_.tbPatProcs, QRect(396, 90, 388, 396));
    added_ = makeLabel(this, "lbAddedP", QString(), QRect(396, 490, 388, 22));
    added_->setStyleSheet(QStringLiteral("color: #1d5c2e; font-weight: bold;"));

    makeCommandButton(this, this, "btDeleteOneP", QStringLiteral("Delete One"),
                      QRect(396, 518, 92, 34), EntryCommand::DeleteOne);
    makeCommandButton(this, this, "btDeleteAll", QStringLiteral("Delete All"),
                      QRect(494, 518, 92, 34), EntryCommand::DeleteAll);
    makeCommandButton(this, this, "btPrintOneP", QStringLiteral("Print One"),
                      QRect(592, 518, 92, 34), EntryCommand::PrintOne);
    withShortcut(makeCommandButton(this, this, "btPrintAllP", QStringLiteral("Print All"),
                                   QRect(690, 518, 94, 34), EntryCommand::PrintAll),
                 QKeySequence(Qt::CTRL | Qt::Key_P));
}

int ProceduresPage::catalogueOrder() const
{
    return catalogueOrder_->currentIndex();
}

void ProceduresPage::resetCatalogueOrder()
{
    // The blocker keeps currentChanged from reaching catalogueOrderChanged while the index goes
    // back to 0. It is released when the function returns.
    const QSignalBlocker quiet(catalogueOrder_);
    catalogueOrder_->setCurrentIndex(0);
}

void ProceduresPage::selectSearchText()
{
    search_->selectAll();
}

void ProceduresPage::showAdded(const QString& text)
{
    added_->setText(text);
}

bool ProceduresPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only the search box is handled here. Enter and double-click are consumed by returning true,
    // so the line edit itself never sees them. Every other event, and every event of other
    // objects, takes the base-class path.
    if (watched == search_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Q_EMIT enterPressed();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            Q_EMIT searchDoubleClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
