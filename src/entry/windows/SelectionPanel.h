#pragma once

#include "entry/windows/RoundedPanel.h"

class TDM;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// The floating list of frequently ordered procedures (" Select Procedures"):
// tick procedures and add them to the current patient at once.
class SelectionPanel : public RoundedPanel
{
    Q_OBJECT
public:
    SelectionPanel(TDM& dm, QWidget* parent);

    // Rebuilds the list and shows the panel; false (panel hidden) when the
    // demographics are incomplete.
    bool open();
    QStringList tickedItems() const;

    QLabel *lbPanelId, *lbPanelName;
    QListWidget* chkProcs;
    QCheckBox* cbByDesc;
    QPushButton *btAddProcs, *AdvGlowButton9;

Q_SIGNALS:
    void opened();
    void closed();
    void addRequested(const QStringList& ticked);

private:
    TDM& dm_;
};
