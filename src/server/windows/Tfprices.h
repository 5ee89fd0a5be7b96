#pragma once

#include "platform/data/MemTable.h"

#include <QDialog>

class TDM;
class MemTableModel;
class QLineEdit;
class QProgressBar;
class QTableView;
enum class PriceSearch;

// The account's procedure prices ("fprices"): loaded by "Get Account
// Prices", narrowed by code and by description as the user types. The
// controls carry the object names the tests look up (btGetPrices, Edit1,
// Edit2, btClean, DBGrid1, bar, btClose).
class Tfprices : public QDialog
{
    Q_OBJECT
public:
    explicit Tfprices(TDM& dm, QWidget* parent = nullptr);

    void btGetPricesClick();
    void btCleanClick();
    void btCloseClick() { close(); }
    // The prices shown (empty until loaded).
    const MemTable& prices() const { return prices_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // A search entry changed by the user: the filter follows it.
    void searchEdited(QLineEdit* box, PriceSearch search, QString& before);
    void clearSearches();
    void FormClose();

    TDM& dm_;
    MemTable prices_;
    MemTableModel* model_;
    QTableView* grid_;   // DBGrid1
    QLineEdit* code_;    // Edit1
    QLineEdit* words_;   // Edit2
    QProgressBar* bar_;  // bar
    QString codeBefore_; // the entries' texts before the latest key
    QString wordsBefore_;
};
