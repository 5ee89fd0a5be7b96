#include "entry/windows/SelectionPanel.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"

#include <QCheckBox>
#include <QListWidget>

SelectionPanel::SelectionPanel(TDM& dm, QWidget* parent)
    : RoundedPanel(QStringLiteral("Panel1"), QStringLiteral(" Select Procedures"), parent), dm_(dm)
{
    resize(520, 420);
    QWidget* b = body();
    lbPanelId = makeLabel(b, "lbPanelId", QString(), QRect(4, 2, 110, 22));
    lbPanelName = makeLabel(b, "lbPanelName", QString(), QRect(120, 2, 380, 22));
    QFont bold = lbPanelId->font();
    bold.setBold(true);
    lbPanelId->setFont(bold);
    lbPanelName->setFont(bold);
    FieldLink::bind(lbPanelId, &dm_.tbPats, QStringLiteral("RLABID"));
    FieldLink::bind(lbPanelName, &dm_.tbPats, QStringLiteral("patname"));

    chkProcs = new QListWidget(b);
    chkProcs->setObjectName(QStringLiteral("chkProcs"));
    chkProcs->setGeometry(4, 28, 500, 300);

    cbByDesc = new QCheckBox(QStringLiteral("Sort by Description"), b);
    cbByDesc->setObjectName(QStringLiteral("cbByDesc"));
    cbByDesc->setGeometry(4, 336, 200, 24);
    btAddProcs = makeButton(b, "btAddProcs", QStringLiteral("Add Selected Procedures"),
                            QRect(220, 334, 190, 40));
    AdvGlowButton9 =
        makeButton(b, "AdvGlowButton9", QStringLiteral("Close"), QRect(416, 334, 88, 40));

    connect(cbByDesc, &QCheckBox::clicked, this,
            [this] { reportErrors([this] { open(); }, this); });
    connect(btAddProcs, &QPushButton::clicked, this,
            [this] { Q_EMIT addRequested(tickedItems()); });
    connect(AdvGlowButton9, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT closed();
    });
}

bool SelectionPanel::open()
{
    SavePatient(dm_);
    dm_.config().SetFlag(Config::ProceduresSort, cbByDesc->isChecked());
    if (!DemographicsComplete(dm_)) {
        ShowIncompleteDemographics(dm_);
        return false;
    }
    const QStringList items = SelectionItems(dm_, cbByDesc->isChecked());
    chkProcs->clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, chkProcs);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    show();
    raise();
    Q_EMIT opened();
    return true;
}

QStringList SelectionPanel::tickedItems() const
{
    QStringList ticked;
    for (int i = 0; i < chkProcs->count(); ++i)
        if (chkProcs->item(i)->checkState() == Qt::Checked)
            ticked << chkProcs->item(i)->text();
    return ticked;
}
