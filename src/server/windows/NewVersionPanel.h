#pragma once

#include "platform/widgets/RoundedPanel.h"

class QLabel;

// The panel that announces a newer program version (" New Version"): the
// reminder to send the patient data first, the version line (Label19) and
// the buttons "Download and Update" and "Update Later".
class NewVersionPanel : public RoundedPanel
{
    Q_OBJECT
public:
    explicit NewVersionPanel(QWidget* parent);

    // Shows the panel on top with the current and the offered version.
    void announce(const QString& versionLine);
    QString versionLine() const;

Q_SIGNALS:
    void downloadClicked(); // btNewVersion
    void laterClicked();    // btDownCancel

private:
    QLabel* versionLine_; // Label19
};
