#include "entry/windows/ProceduresPage.h"

#include "app/Tdm.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/FieldLink.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>

namespace {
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
    Label2 = makeTitle(this, "Label2", QStringLiteral(" Select Procedures"), QRect(0, 0, 790, 26));

    makeLabel(this, "lbSearch", QStringLiteral("Search"), QRect(6, 34, 50, 24));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(60, 34, 326, 24);
    Edit1->installEventFilter(this);

    tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(QStringLiteral("by Description"));
    tabs->addTab(QStringLiteral("by Frequency"));
    tabs->addTab(QStringLiteral("by Code"));
    tabs->setGeometry(6, 64, 380, 26);

    DBAdvGrid2 = makeGrid(this, "DBAdvGrid2", &dm_.tbProcs, QRect(6, 90, 380, 300));

    auto* detail = new QGroupBox(QStringLiteral("Procedure"), this);
    detail->setObjectName(QStringLiteral("grpProcedure"));
    detail->setGeometry(6, 396, 380, 158);
    auto* form = new QFormLayout(detail);
    struct Shown
    {
        QLabel** label;
        const char* name;
        const char* caption;
        const char* field;
    };
    const Shown shown[] = {
        {&lbDescription, "lbDescription", "Description", "DESCRIPTION"},
        {&lbCode, "lbCode", "Code", "GENERICCODE"},
        {&lbHandling, "lbHandling", "Handling", "PARAM1"},
        {&lbNotes, "lbNotes", "Notes", "NOTES"},
    };
    for (const Shown& s : shown) {
        *s.label = makeLabel(detail, s.name, QString(), QRect());
        (*s.label)->setWordWrap(true);
        FieldLink::bind(*s.label, &dm_.tbProcs, QString::fromLatin1(s.field));
        form->addRow(QString::fromLatin1(s.caption), *s.label);
    }

    lbPatName = makeLabel(this, "lbPatName", QString(), QRect(396, 34, 260, 24));
    lbPatId = makeLabel(this, "lbPatId", QString(), QRect(662, 34, 122, 24));
    QFont bold = lbPatName->font();
    bold.setBold(true);
    lbPatName->setFont(bold);
    lbPatId->setFont(bold);
    FieldLink::bind(lbPatName, &dm_.tbPats, QStringLiteral("patname"));
    FieldLink::bind(lbPatId, &dm_.tbPats, QStringLiteral("RLABID"));

    makeTitle(this, "Label3", QStringLiteral(" Selected Procedures"), QRect(396, 64, 388, 26));
    DBAdvGrid3 = makeGrid(this, "DBAdvGrid3", &dm_.tbPatProcs, QRect(396, 90, 388, 420));

    btDeleteOneP =
        makeButton(this, "btDeleteOneP", QStringLiteral("Delete One"), QRect(396, 518, 92, 34));
    btDeleteAll =
        makeButton(this, "btDeleteAll", QStringLiteral("Delete All"), QRect(494, 518, 92, 34));
    btPrintOneP =
        makeButton(this, "btPrintOneP", QStringLiteral("Print One"), QRect(592, 518, 92, 34));
    btPrintAllP =
        makeButton(this, "btPrintAllP", QStringLiteral("Print All"), QRect(690, 518, 94, 34));
}

bool ProceduresPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1) {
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
