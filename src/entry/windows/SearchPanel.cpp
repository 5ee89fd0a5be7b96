/*
 * Lets the user look through the patient list in a grid and leave either on a chosen patient or
 * back on the one that was current at opening. open records the current LABID and clears chosen_.
 * Clicks, focused key moves, activation and a match found by Enter set chosen_. closePanel then
 * keeps the new row or locates the recorded LABID, and emits closed in both cases. SearchGridModel
 * colours the cells that contain the find text.
 */
#include "entry/windows/SearchPanel.h"

#include "app/Tdm.h"
#include "entry/windows/EntryControls.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

// The patient grid with matching cells highlighted on demand.
class SearchGridModel : public DatasetTableModel
{
public:
    using DatasetTableModel::DatasetTableModel;

    // A dataChanged over every cell with only BackgroundRole makes the grid repaint the colours.
    // With no rows, index(rowCount() - 1, ...) would be invalid, so nothing is sent.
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
        // A cell is coloured only when highlighting is on, the text is not empty and the cell's
        // display text contains the text under cs_. Every other role and cell falls through to the
        // base model.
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
    patients_ = new QTableView(b);
    patients_->setObjectName(QStringLiteral("DBAdvGrid1"));
    patients_->setGeometry(4, 4, 780, 330);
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
                                 patients_);
    patients_->setModel(model_);
    patients_->setSelectionBehavior(QAbstractItemView::SelectRows);
    patients_->setSelectionMode(QAbstractItemView::SingleSelection);
    patients_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    patients_->verticalHeader()->hide();
    patients_->verticalHeader()->setDefaultSectionSize(20);
    patients_->setColumnWidth(1, 170);
    patients_->setColumnWidth(2, 80);
    // Columns 3 to 5 (Sex, Age, AgeU) are narrow, and the last column, Room, stretches.
    for (int c : {3, 4, 5})
        patients_->setColumnWidth(c, 40);
    patients_->horizontalHeader()->setStretchLastSection(true);
    ViewLink::bind(patients_, &dm_.tbPats);

    makeLabel(b, "lbFind", QStringLiteral("Find"), QRect(4, 346, 36, 24));
    findText_ = new QLineEdit(b);
    findText_->setObjectName(QStringLiteral("eFind"));
    findText_->setGeometry(42, 346, 220, 24);
    makeButton(b, "btFindNext", QStringLiteral("Find Next"), QRect(268, 344, 96, 28),
               [this] { findNext(true); });
    makeButton(b, "btFindPrev", QStringLiteral("Find Previous"), QRect(370, 344, 110, 28),
               [this] { findNext(false); });
    highlight_ =
        makeCheckBox(b, "cbHighlight", QStringLiteral("Highlight"), QRect(490, 346, 90, 24));
    matchCase_ =
        makeCheckBox(b, "cbMatchCase", QStringLiteral("Match Case"), QRect(584, 346, 100, 24));
    makeButton(b, "btCloseSearch", QStringLiteral("Close"), QRect(696, 344, 88, 28),
               [this] { closePanel(); });
    connect(patients_, &QTableView::pressed, this, [this] { chosen_ = true; });
    // activated (a double-click or Enter, depending on the platform) takes the row and closes the
    // panel at once.
    connect(patients_, &QTableView::activated, this, [this] {
        chosen_ = true;
        closePanel();
    });
    // Only moves made while the grid has focus count. findNext moves the current row while focus
    // is elsewhere, so Find Next alone is not a choice.
    connect(patients_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (patients_->hasFocus())
            chosen_ = true;
    });

    const auto rehighlight = [this] {
        model_->setHighlight(findText_->text(), highlight_->isChecked(),
                             matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive);
    };
    connect(findText_, &QLineEdit::textChanged, this, rehighlight);
    connect(highlight_, &QCheckBox::toggled, this, rehighlight);
    connect(matchCase_, &QCheckBox::toggled, this, rehighlight);
    // Enter in the search box takes the row it finds: the user asked for it
    connect(findText_, &QLineEdit::returnPressed, this, [this] {
        if (findNext(true))
            chosen_ = true;
    });
}

void SearchPanel::open()
{
    chosen_ = false;
    // With no open dataset or no current row, openedOn_ is a null QVariant, and closePanel then
    // leaves the list where it is.
    openedOn_ = dm_.tbPats.isOpen() && dm_.tbPats.currentRow() >= 0
                    ? dm_.tbPats.value(QStringLiteral("LABID"))
                    : QVariant();
    show();
    raise();
    findText_->setFocus();
}

bool SearchPanel::findNext(bool forward)
{
    const QString text = findText_->text();
    const int rows = model_->rowCount();
    if (text.isEmpty() || rows == 0)
        return false;
    const Qt::CaseSensitivity cs =
        matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // An invalid current index has row -1, so the search then starts from row 0.
    const int start = qMax(0, patients_->currentIndex().row());
    for (int step = 1; step <= rows; ++step) {
        // Adding rows before the second % keeps a backward step non-negative. With 5 rows and
        // start 0, backward step 1 gives (-1 % 5 + 5) % 5 = 4, the last row. step runs up to rows,
        // so each row is checked once and the start row is checked last.
        const int row = ((forward ? start + step : start - step) % rows + rows) % rows;
        // Columns are scanned left to right, and the first matching cell becomes the current
        // index.
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (model_->index(row, c).data().toString().contains(text, cs)) {
                const QModelIndex found = model_->index(row, c);
                reportErrors([&] { patients_->setCurrentIndex(found); }, this);
                patients_->scrollTo(found);
                return true;
            }
        }
    }
    return false;
}

void SearchPanel::closePanel()
{
    hide();
    // Without a choice, the list goes back to the LABID that open recorded.
    if (!chosen_ && !openedOn_.isNull())
        reportErrors([this] { dm_.tbPats.locate(QStringLiteral("LABID"), openedOn_); }, this);
    Q_EMIT closed();
}
