#pragma once

#include "entry/windows/RoundedPanel.h"

class TDM;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class SearchGridModel;

// The floating patient search (" Search"): a grid of the patient list that
// follows it both ways, with a search bar (find next and previous,
// highlighting, match case). Choosing a row makes that patient current.
class SearchPanel : public RoundedPanel
{
    Q_OBJECT
public:
    SearchPanel(TDM& dm, QWidget* parent);

    // Searches the grid's cells from the row after (before) the current one,
    // wrapping around; selects the row found. False when no cell holds the text.
    bool findNext(bool forward);

    QTableView* DBAdvGrid1;
    QLineEdit* eFind;
    QPushButton *btFindNext, *btFindPrev, *btCloseSearch;
    QCheckBox *cbHighlight, *cbMatchCase;

Q_SIGNALS:
    void closed();

private:
    TDM& dm_;
    SearchGridModel* model_;
};
