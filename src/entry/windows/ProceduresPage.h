#pragma once

#include <QWidget>

class TDM;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

// Page 1 of the main window: the catalogue with its search box and tabs,
// the current catalogue row, and the current patient's selected procedures.
class ProceduresPage : public QWidget
{
    Q_OBJECT
public:
    ProceduresPage(TDM& dm, QWidget* parent);

    QLabel* Label2;
    QLineEdit* Edit1;
    QTabBar* tabs;
    QTableView* DBAdvGrid2;
    QTableView* DBAdvGrid3;
    QLabel *lbDescription, *lbCode, *lbHandling, *lbNotes, *lbPatName, *lbPatId;
    QPushButton *btDeleteOneP, *btDeleteAll, *btPrintOneP, *btPrintAllP;

Q_SIGNALS:
    void enterPressed();        // Enter in the search box
    void searchDoubleClicked(); // double-click in the search box

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM& dm_;
};
