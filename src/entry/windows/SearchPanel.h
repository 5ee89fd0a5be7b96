#pragma once

#include "platform/widgets/RoundedPanel.h"

#include <QVariant>

class TDM;
class QCheckBox;
class QLineEdit;
class QTableView;
class SearchGridModel;

// The floating patient search (" Search"): a grid of the patient list that
// follows it both ways, with a search bar (find next and previous,
// highlighting, match case). Choosing a row makes that patient current.
// The controls carry the object names the tests look up (DBAdvGrid1,
// eFind, ...).
class SearchPanel : public RoundedPanel
{
    Q_OBJECT
public:
    SearchPanel(TDM& dm, QWidget* parent);

    // Shows the panel with the cursor in the search box.
    void open();
    // Hides the panel. Unless the user picked a row (a click, the arrow keys
    // or Enter in the grid, or Enter in the search box), the patient current
    // when the panel opened is current again: a row only shown by "Find
    // Next" or "Find Previous", or highlighted, is not chosen.
    void closePanel();
    // Searches the grid's cells from the row after (before) the current one,
    // wrapping around; selects the row found. False when no cell holds the text.
    bool findNext(bool forward);

Q_SIGNALS:
    void closed();

private:
    TDM& dm_;
    SearchGridModel* model_;
    QTableView* patients_; // DBAdvGrid1
    QLineEdit* findText_;  // eFind
    QCheckBox* highlight_; // cbHighlight
    QCheckBox* matchCase_; // cbMatchCase
    QVariant openedOn_;    // LABID of the patient current when opened
    bool chosen_ = false;  // the user picked a row since
};
