/*
 * Keeps the rejected orders in a local MemTable (rows_) that model_ shows in the grid. Choosing a
 * grid row copies that row into the entries, and only the insurance and the member id can be typed
 * back. Three fields coordinate this: row_ is the table row in the entries, pending_ marks unsaved
 * typing, and showing_ tells filling by code apart from typing. btSavePatClick is the only place
 * that writes the entries into rows_, and both a row change and the upload call it first, so
 * typing is not lost.
 */
#include "server/windows/TfCorrect.h"

#include "app/Tdm.h"
#include "entry/PatientRecords.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/MemTableModel.h"
#include "platform/widgets/UpperCaseInput.h"
#include "server/account/Corrections.h"
#include "server/windows/ServiceControls.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTableView>

namespace {
QLabel* caption(QWidget* parent, const QString& text, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}
} // namespace

TfCorrect::TfCorrect(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("TfCorrect"));
    setWindowTitle(QStringLiteral("Correct Information"));
    setModal(true);
    resize(860, 640);

    QPushButton* download =
        makeButton(this, "btNewBatch", QStringLiteral("Download Rejected"), QRect(12, 12, 180, 34));
    QPushButton* upload = makeButton(this, "AdvGlowButton1", QStringLiteral("Upload Corrected"),
                                     QRect(204, 12, 180, 34));
    QLabel* form = caption(this, QStringLiteral("MSO 8.3"), QRect(12, 58, 200, 22));
    QFont bold = form->font();
    bold.setBold(true);
    form->setFont(bold);

    // the read-only entries: name, caption, field, place, length
    const struct
    {
        const char* name;
        const char* caption;
        const char* field;
        QRect at;
        int length;
    } entries[] = {
        {"DBEdit1", "LabID", "LABID", QRect(12, 104, 180, 26), 24},
        {"DBEdit3", "MedOne ID", "MEDONEID", QRect(204, 104, 180, 26), 24},
        {"eLast", "(1a) Last Name", "NAME", QRect(396, 104, 260, 26), 24},
        {"eBDate", "(2) BDate mm/dd/yyyy", "BDATE", QRect(12, 156, 180, 26), 10},
        {"eAge", "(3) Age", "AGE", QRect(204, 156, 60, 26), 3},
        {"eAU", "", "AGEU", QRect(270, 156, 40, 26), 1},
        {"eSex", "(4) Gender", "SEX", QRect(322, 156, 62, 26), 1},
        {"eDR", "(5) Physician", "PHYSICIAN", QRect(396, 156, 260, 26), 0},
    };
    // Each entry gets a caption 20 pixels above it and 80 wider, skipped when the caption is empty
    // (eAU); e.g. DBEdit1 at (12,104,180,26) gets its caption at (12,84,260,18).
    for (const auto& e : entries) {
        if (*e.caption)
            caption(this, QString::fromLatin1(e.caption),
                    QRect(e.at.x(), e.at.y() - 20, e.at.width() + 80, 18));
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(e.name));
        box->setGeometry(e.at);
        box->setReadOnly(true);
        // A length of 0 (the physician) leaves the box without a maximum.
        if (e.length > 0)
            box->setMaxLength(e.length);
        // shown_ and shownFields_ grow together, so index i pairs a box with its field for
        // showRow.
        shown_ << box;
        shownFields_ << QString::fromLatin1(e.field);
    }
    caption(this, QStringLiteral("(11) Insurance"), QRect(12, 188, 200, 18));
    insurance_ = new QComboBox(this);
    insurance_->setObjectName(QStringLiteral("InsCombo"));
    insurance_->setGeometry(12, 208, 180, 26);
    insurance_->setEditable(true);
    // Editable but NoInsert: a typed code stays as the current text and is never added to the
    // list.
    insurance_->setInsertPolicy(QComboBox::NoInsert);
    caption(this, QStringLiteral("Member ID"), QRect(204, 188, 200, 18));
    member_ = new QLineEdit(this);
    member_->setObjectName(QStringLiteral("DBEdit2"));
    member_->setGeometry(204, 208, 260, 26);
    upperCaseInput(member_);
    QPushButton* save =
        makeButton(this, "btSavePat", QStringLiteral("Save Changes"), QRect(476, 204, 180, 34));

    model_ = new MemTableModel({{QStringLiteral("WDATE"), QStringLiteral("WDATE")},
                                {QStringLiteral("LABID"), QStringLiteral("LABID")},
                                {QStringLiteral("NAME"), QStringLiteral("NAME")},
                                {QStringLiteral("BDATE"), QStringLiteral("BDATE")},
                                {QStringLiteral("SEX"), QStringLiteral("SEX")},
                                {QStringLiteral("AGE"), QStringLiteral("AGE")},
                                {QStringLiteral("AGEU"), QStringLiteral("AGEU")},
                                {QStringLiteral("INSID"), QStringLiteral("INSID")},
                                {QStringLiteral("MEMBERID"), QStringLiteral("MEMBERID")}},
                               this);
    grid_ = serviceGrid(this, "CRDBGrid1", model_, QRect(12, 250, 836, 330));

    bar_ = busyBar(this, "pb", QRect(12, 596, 600, 24));
    QPushButton* closeButton =
        makeButton(this, "btClose", QStringLiteral("Close"), QRect(736, 592, 112, 34));

    connect(download, &QPushButton::clicked, this,
            [this] { reportErrors([this] { btNewBatchClick(); }, this); });
    connect(upload, &QPushButton::clicked, this,
            [this] { reportErrors([this] { AdvGlowButton1Click(); }, this); });
    connect(save, &QPushButton::clicked, this, &TfCorrect::btSavePatClick);
    connect(closeButton, &QPushButton::clicked, this, &TfCorrect::btCloseClick);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { rowChosen(current.row()); });
    // Marks unsaved changes only for real typing on a shown row; showRow sets showing_ while it
    // fills the boxes, because currentTextChanged also fires when code sets the combo's text.
    const auto typed = [this] {
        if (!showing_ && row_ >= 0)
            pending_ = true;
    };
    connect(insurance_, &QComboBox::currentTextChanged, this, typed);
    connect(member_, &QLineEdit::textEdited, this, typed);
}

void TfCorrect::showEvent(QShowEvent* event)
{
    centreOnScreen(this);
    // the insurance codes of the demographics page's drop-down
    {
        // Signals are blocked while the list is rebuilt, so clearing and refilling cannot mark the
        // row as changed; the text the combo held is put back afterwards.
        const QSignalBlocker quiet(insurance_);
        const QString current = insurance_->currentText();
        insurance_->clear();
        // SkipEmptyParts drops empty names, so "A,,B" gives two items.
        insurance_->addItems(
            InsuranceNames(dm_.InsuranceList).split(QLatin1Char(','), Qt::SkipEmptyParts));
        insurance_->setCurrentText(current);
    }
    QDialog::showEvent(event);
}

void TfCorrect::btNewBatchClick()
{
    const RemoteResult call = whileBusy(bar_, [this] { return DownloadRejected(dm_); });
    if (!call.ok())
        return; // the window keeps what it showed; the call told the user why
    // row_ and pending_ are reset before the table is set and a row is selected: selectRow(0)
    // reaches rowChosen, whose save must not write the old entries into the new list.
    rows_ = *call.table;
    rows_.open();
    row_ = -1;
    pending_ = false;
    model_->setTable(&rows_);
    // An empty list selects nothing, so showRow is called directly to blank the entries.
    if (model_->rowCount() > 0)
        grid_->selectRow(0);
    else
        showRow();
}

void TfCorrect::btSavePatClick()
{
    // Nothing is written without a shown row or without typing since the last fill or save;
    // refreshRow then lets the grid show the new values.
    if (!pending_ || row_ < 0)
        return;
    rows_.setValue(row_, QStringLiteral("INSID"), insurance_->currentText());
    rows_.setValue(row_, QStringLiteral("MEMBERID"), member_->text());
    pending_ = false;
    model_->refreshRow(row_);
}

void TfCorrect::AdvGlowButton1Click()
{
    // Typing not yet saved goes into rows_ first, so it is part of what UploadCorrections sends.
    btSavePatClick();
    const CorrectionUpload upload =
        whileBusy(bar_, [this] { return UploadCorrections(dm_, rows_); });
    if (!upload.ok)
        return; // the corrections stay on the screen to be sent again
    // The notice gives the count, e.g. "3 correction(s) sent to the laboratory.", or the
    // nothing-sent text when corrections is 0.
    dm_.ShowNotice(
        QStringLiteral("Upload Corrected"),
        upload.corrections > 0
            ? QStringLiteral("%1 correction(s) sent to the laboratory.").arg(upload.corrections)
            : QStringLiteral("Nothing was sent: no row holds a correction."));
    // On success the list is emptied and the entries are blanked; on failure the early return
    // above keeps both.
    rows_.clear();
    row_ = -1;
    model_->setTable(&rows_);
    showRow();
}

void TfCorrect::rowChosen(int modelRow)
{
    btSavePatClick(); // moving to another row keeps what was typed
    // The save above runs while row_ still names the old row; only then is row_ switched, with the
    // grid's row converted through the model into the table's row.
    row_ = model_->tableRow(modelRow);
    showRow();
}

void TfCorrect::showRow()
{
    // showing_ is true only for the length of this call and is restored by the rollback, even if
    // filling throws.
    const QScopedValueRollback filling(showing_, true);
    for (int i = 0; i < shown_.size(); ++i)
        shown_[i]->setText(row_ >= 0 ? MemTableModel::displayText(rows_, row_, shownFields_[i])
                                     : QString());
    insurance_->setCurrentText(
        row_ >= 0 ? MemTableModel::displayText(rows_, row_, QStringLiteral("INSID")) : QString());
    member_->setText(row_ >= 0 ? MemTableModel::displayText(rows_, row_, QStringLiteral("MEMBERID"))
                               : QString());
    // Whatever was pending for the previous row is dropped here; callers that need it saved save
    // first, as rowChosen does.
    pending_ = false;
}
