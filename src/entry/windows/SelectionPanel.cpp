/*
 * Builds and runs the floating procedure picker: each open() saves the current patient, checks the
 * demographics, and refills a checkable list from SelectionItems in code or description order.
 * Each list item keeps its procedure code under Qt::UserRole, and tickedCodes() gathers those
 * codes back in list order. The list is worked from the keyboard through an event filter. The Add
 * button, Enter in the list and the Close button or Escape only emit signals (addRequested,
 * closed), so the owner decides what happens next.
 */
#include "entry/windows/SelectionPanel.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>

SelectionPanel::SelectionPanel(TDM& dm, QWidget* parent)
    : RoundedPanel(QStringLiteral("Panel1"), QStringLiteral(" Select Procedures"), parent), dm_(dm)
{
    resize(520, 420);
    QWidget* b = body();
    QLabel* patientId = makeLabel(b, "lbPanelId", QString(), QRect(4, 2, 110, 22));
    QLabel* patientName = makeLabel(b, "lbPanelName", QString(), QRect(120, 2, 380, 22));
    QFont bold = patientId->font();
    bold.setBold(true);
    patientId->setFont(bold);
    patientName->setFont(bold);
    FieldLink::bind(patientId, &dm_.tbPats, QStringLiteral("RLABID"));
    FieldLink::bind(patientName, &dm_.tbPats, QStringLiteral("patname"));

    procedures_ = new QListWidget(b);
    procedures_->setObjectName(QStringLiteral("chkProcs"));
    procedures_->setGeometry(4, 28, 500, 300);

    byDescription_ =
        makeCheckBox(b, "cbByDesc", QStringLiteral("Sort by Description"), QRect(4, 336, 200, 24));
    makeButton(b, "btAddProcs", QStringLiteral("Add Selected Procedures"), QRect(220, 334, 190, 40),
               [this] { Q_EMIT addRequested(tickedCodes()); });
    makeButton(b, "AdvGlowButton9", QStringLiteral("Close"), QRect(416, 334, 88, 40), [this] {
        hide();
        Q_EMIT closed();
    });

    procedures_->installEventFilter(this);
    // Clicking the sort box re-runs open(), which stores the new choice in the configuration and
    // rebuilds the list in the new order; any ticks made so far are lost.
    connect(byDescription_, &QCheckBox::clicked, this,
            [this] { reportErrors([this] { open(); }, this); });
}

void SelectionPanel::setSortByDescription(bool byDescription)
{
    byDescription_->setChecked(byDescription);
}

bool SelectionPanel::open()
{
    // The patient is saved before the demographics check, so the check sees what was just typed.
    SavePatient(dm_);
    // The sort choice is written to the configuration even when the check below fails and the
    // panel stays hidden.
    dm_.config().SetFlag(Config::ProceduresSort, byDescription_->isChecked());
    if (!DemographicsComplete(dm_)) {
        ShowIncompleteDemographics(dm_);
        return false;
    }
    const QList<SelectionItem> items = SelectionItems(dm_, byDescription_->isChecked());
    // clear() deletes the old items, so every open starts with nothing ticked.
    procedures_->clear();
    for (const SelectionItem& procedure : items) {
        auto* item = new QListWidgetItem(procedure.text, procedures_);
        // The code travels with the item, so the sort order never changes which code a row
        // reports.
        item->setData(Qt::UserRole, procedure.code);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    show();
    raise();
    // the keyboard works the list at once: arrows, Space ticks, Enter adds
    procedures_->setFocus(Qt::OtherFocusReason);
    // An empty list has no row 0, so the current row is set only when there are items.
    if (procedures_->count() > 0)
        procedures_->setCurrentRow(0);
    Q_EMIT opened();
    return true;
}

QStringList SelectionPanel::tickedCodes() const
{
    QStringList ticked;
    // Example: items A, B, C with A and C ticked give the list of A's and C's codes, in that
    // order.
    for (int i = 0; i < procedures_->count(); ++i)
        if (procedures_->item(i)->checkState() == Qt::Checked)
            ticked << procedures_->item(i)->data(Qt::UserRole).toString();
    return ticked;
}

bool SelectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == procedures_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Q_EMIT addRequested(tickedCodes());
            // Returning true keeps the list from also handling the key.
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            Q_EMIT closed();
            return true;
        }
    }
    // Other keys, such as the arrows and Space, pass on, so they still move through the list and
    // tick items.
    return RoundedPanel::eventFilter(watched, event);
}
