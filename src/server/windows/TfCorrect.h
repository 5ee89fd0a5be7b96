#pragma once

#include "platform/data/MemTable.h"

#include <QDialog>

class TDM;
class MemTableModel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTableView;

// "Correct Information": the account's orders that the laboratory set aside
// for wrong insurance data. "Download Rejected" lists them; the insurance
// and the member id of the chosen row can be changed ("Save Changes", or
// moving to another row); "Upload Corrected" sends every row with both
// values filled. A failed upload keeps the list and the corrections on the
// screen. The controls carry the object names the tests look up
// (btNewBatch, AdvGlowButton1, DBEdit1, eLast, InsCombo, DBEdit2,
// CRDBGrid1, btSavePat, pb, btClose, ...).
class TfCorrect : public QDialog
{
    Q_OBJECT
public:
    explicit TfCorrect(TDM& dm, QWidget* parent = nullptr);

    void btNewBatchClick();     // "Download Rejected"
    void AdvGlowButton1Click(); // "Upload Corrected"
    void btSavePatClick();      // "Save Changes"
    void btCloseClick() { close(); }

    // The list on the screen (vt1).
    const MemTable& rejected() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rowChosen(int modelRow);
    void showRow();

    TDM& dm_;
    MemTable rows_; // vt1
    MemTableModel* model_;
    int row_ = -1;            // the table row shown in the entries
    bool pending_ = false;    // the entries hold changes not yet saved
    bool showing_ = false;    // the entries are being filled, not typed into
    QList<QLineEdit*> shown_; // the read-only entries, by field
    QStringList shownFields_;
    QComboBox* insurance_; // InsCombo
    QLineEdit* member_;    // DBEdit2
    QTableView* grid_;     // CRDBGrid1
    QProgressBar* bar_;    // pb
};
