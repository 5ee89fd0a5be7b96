#pragma once

#include "entry/windows/EntryControls.h"

#include <QWidget>

class TDM;
class QLabel;
class QLineEdit;
class QTabBar;
class QTableView;

// Page 1 of the main window ("p2"): the catalogue with its search box and
// tabs, the current catalogue row, and the current patient's selected
// procedures. What the user does goes to the main window through the
// signals. The controls carry the object names the tests look up
// (Edit1, tabs, DBAdvGrid2, ...).
class ProceduresPage : public QWidget
{
    Q_OBJECT
public:
    ProceduresPage(TDM& dm, QWidget* parent);

    // The catalogue order the tabs show: 0 by description, 1 by frequency,
    // 2 by code.
    int catalogueOrder() const;
    // Back to the first order, without telling anyone.
    void resetCatalogueOrder();
    // Selects the search text, so that the next typing replaces it.
    void selectSearchText();
    // The line under the selected procedures that says what a key added.
    void showAdded(const QString& text);

Q_SIGNALS:
    void enterPressed();        // Enter in the search box
    void searchDoubleClicked(); // double-click in the search box
    // The search text changed by typing (turned upper case as typed).
    void searchEdited(const QString& text);
    void catalogueOrderChanged(int order);
    void catalogueDoubleClicked();
    // The user chose a row of the catalogue grid (a click, or a move by key).
    void catalogueChosen();
    void commandClicked(EntryCommand command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* added_ = nullptr; // lbAddedP
    TDM& dm_;
    QLineEdit* search_;       // Edit1
    QTabBar* catalogueOrder_; // tabs
};
