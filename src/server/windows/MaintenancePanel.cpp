/*
 * Lays out the maintenance panel's buttons and turns their clicks into signals. Get LabID's emits
 * getLabIdsClicked, and each of the four update buttons emits syncClicked with its ReferenceData.
 */
#include "server/windows/MaintenancePanel.h"

#include "platform/widgets/FormControls.h"

MaintenancePanel::MaintenancePanel(QWidget* parent)
    : RoundedPanel(QStringLiteral("Panel2"), QString(), parent)
{
    resize(200, 230);
    QWidget* b = body();
    makeButton(b, "btGetLabID", QStringLiteral("Get LabID's"), QRect(4, 4, 180, 34),
               [this] { Q_EMIT getLabIdsClicked(); });
    const struct
    {
        const char* name;
        const char* caption;
        ReferenceData data;
    } updates[] = {
        {"btUpdateDepts", "Update Depts Information", ReferenceData::Departments},
        {"btUpdateOldAcc", "Update Old Lab Count", ReferenceData::AccountCounters},
        {"btUpdateProcs", "Update Procedure Info", ReferenceData::Procedures},
        {"btUpdateNewAcc", "Update New Lab Count", ReferenceData::AllCounters},
    };
    int y = 42;
    for (const auto& u : updates) {
        // Copied into a local so each button's lambda keeps its own value.
        const ReferenceData what = u.data;
        makeButton(b, u.name, QString::fromLatin1(u.caption), QRect(4, y, 180, 34),
                   [this, what] { Q_EMIT syncClicked(what); });
        // The buttons sit 38 pixels apart from y 42, so the last one starts at 156 and ends at
        // 190.
        y += 38;
    }
}
