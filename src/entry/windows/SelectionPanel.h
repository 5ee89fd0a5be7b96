#pragma once

#include "platform/widgets/RoundedPanel.h"

class TDM;
class QCheckBox;
class QListWidget;

// The floating list of frequently ordered procedures (" Select Procedures"):
// tick procedures and add them to the current patient at once. The controls
// carry the object names the tests look up (chkProcs, cbByDesc, ...).
class SelectionPanel : public RoundedPanel
{
    Q_OBJECT
public:
    SelectionPanel(TDM& dm, QWidget* parent);

    // Rebuilds the list and shows the panel; false (panel hidden) when the
    // demographics are incomplete.
    bool open();
    // The codes of the ticked items, in list order.
    QStringList tickedCodes() const;
    // Whether the list is sorted by description ("Sort by Description").
    void setSortByDescription(bool byDescription);

Q_SIGNALS:
    void opened();
    void closed();
    void addRequested(const QStringList& tickedCodes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM& dm_;
    QListWidget* procedures_;  // chkProcs
    QCheckBox* byDescription_; // cbByDesc
};
