#include "entry/windows/SearchPanel.h"

#include "app/Tdm.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

// The patient grid with matching cells highlighted on demand.
class SearchGridModel : public DatasetTableModel
{
public:
    using DatasetTableModel::DatasetTableModel;

    void setHighlight(const QString& text, bool on, Qt::CaseSensitivity cs)
    {
        text_ = text;
        on_ = on;
        cs_ = cs;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                               {Qt::BackgroundRole});
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && on_ && !text_.isEmpty() &&
            DatasetTableModel::data(index, Qt::DisplayRole).toString().contains(text_, cs_))
            return QColor(255, 240, 120);
        return DatasetTableModel::data(index, role);
    }

private:
    QString text_;
    bool on_ = false;
    Qt::CaseSensitivity cs_ = Qt::CaseInsensitive;
};

SearchPanel::SearchPanel(TDM& dm, QWidget* parent)
    : RoundedPanel(QStringLiteral("pSearch"), QStringLiteral(" Search"), parent), dm_(dm)
{
    resize(800, 440);
    QWidget* b = body();
    DBAdvGrid1 = new QTableView(b);
    DBAdvGrid1->setObjectName(QStringLiteral("DBAdvGrid1"));
    DBAdvGrid1->setGeometry(4, 4, 780, 330);
    model_ = new SearchGridModel(&dm_.tbPats,
                                 {{QStringLiteral("RLABID"), QStringLiteral("LabID")},
                                  {QStringLiteral("patname"), QStringLiteral("Patient Name")},
                                  {QStringLiteral("BDATE"), QStringLiteral("BDate")},
                                  {QStringLiteral("SEX"), QStringLiteral("Sex")},
                                  {QStringLiteral("AGE"), QStringLiteral("Age")},
                                  {QStringLiteral("AGEU"), QStringLiteral("AgeU")},
                                  {QStringLiteral("PHYSICIAN"), QStringLiteral("Physician")},
                                  {QStringLiteral("EXLABID"), QStringLiteral("External ID")},
                                  {QStringLiteral("LOCATION"), QStringLiteral("Location")},
                                  {QStringLiteral("ROOM"), QStringLiteral("Room")}},
                                 DBAdvGrid1);
    DBAdvGrid1->setModel(model_);
    DBAdvGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvGrid1->verticalHeader()->hide();
    DBAdvGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBAdvGrid1->setColumnWidth(1, 170);
    DBAdvGrid1->setColumnWidth(2, 80);
    for (int c : {3, 4, 5})
        DBAdvGrid1->setColumnWidth(c, 40);
    DBAdvGrid1->horizontalHeader()->setStretchLastSection(true);
    ViewLink::bind(DBAdvGrid1, &dm_.tbPats);

    makeLabel(b, "lbFind", QStringLiteral("Find"), QRect(4, 346, 36, 24));
    eFind = new QLineEdit(b);
    eFind->setObjectName(QStringLiteral("eFind"));
    eFind->setGeometry(42, 346, 220, 24);
    btFindNext = makeButton(b, "btFindNext", QStringLiteral("Find Next"), QRect(268, 344, 96, 28));
    btFindPrev =
        makeButton(b, "btFindPrev", QStringLiteral("Find Previous"), QRect(370, 344, 110, 28));
    cbHighlight = new QCheckBox(QStringLiteral("Highlight"), b);
    cbHighlight->setObjectName(QStringLiteral("cbHighlight"));
    cbHighlight->setGeometry(490, 346, 90, 24);
    cbMatchCase = new QCheckBox(QStringLiteral("Match Case"), b);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    cbMatchCase->setGeometry(584, 346, 100, 24);
    btCloseSearch =
        makeButton(b, "btCloseSearch", QStringLiteral("Close"), QRect(696, 344, 88, 28));

    const auto rehighlight = [this] {
        model_->setHighlight(eFind->text(), cbHighlight->isChecked(),
                             cbMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    };
    connect(eFind, &QLineEdit::textChanged, this, rehighlight);
    connect(cbHighlight, &QCheckBox::toggled, this, rehighlight);
    connect(cbMatchCase, &QCheckBox::toggled, this, rehighlight);
    connect(eFind, &QLineEdit::returnPressed, this, [this] { findNext(true); });
    connect(btFindNext, &QPushButton::clicked, this, [this] { findNext(true); });
    connect(btFindPrev, &QPushButton::clicked, this, [this] { findNext(false); });
    connect(btCloseSearch, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT closed();
    });
}

bool SearchPanel::findNext(bool forward)
{
    const QString text = eFind->text();
    const int rows = model_->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    const Qt::CaseSensitivity cs =
        cbMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int start = qMax(0, DBAdvGrid1->currentIndex().row());
    for (int step = 1; step <= rows; ++step) {
        const int row = ((forward ? start + step : start - step) % rows + rows) % rows;
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (model_->index(row, c).data().toString().contains(text, cs)) {
                const QModelIndex found = model_->index(row, c);
                reportErrors([&] { DBAdvGrid1->setCurrentIndex(found); }, this);
                DBAdvGrid1->scrollTo(found);
                return true;
            }
        }
    }
    return false;
}
