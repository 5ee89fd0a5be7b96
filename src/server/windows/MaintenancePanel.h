#pragma once

#include "platform/widgets/RoundedPanel.h"
#include "server/sync/StartupCheck.h"

// The hidden maintenance panel (Panel2), opened from the logo behind the
// pass key: the reference data loaded again by hand.
class MaintenancePanel : public RoundedPanel
{
    Q_OBJECT
public:
    explicit MaintenancePanel(QWidget* parent);

Q_SIGNALS:
    void getLabIdsClicked();              // "Get LabID's"
    void syncClicked(ReferenceData data); // the four update buttons
};
