/*
 * Lays out the new-version panel in the rounded panel's body: a fixed warning, a version line that
 * starts empty, and two buttons that only emit downloadClicked or laterClicked, so whoever
 * connects those signals decides what either button does. announce fills the line and brings the
 * panel to the front, and versionLine reads the text back.
 */
#include "server/windows/NewVersionPanel.h"

#include "platform/widgets/FormControls.h"

NewVersionPanel::NewVersionPanel(QWidget* parent)
    : RoundedPanel(QStringLiteral("NewVersion"), QStringLiteral(" New Version"), parent)
{
    resize(420, 230);
    QWidget* b = body();
    makeLabel(b, "lbNewVersion",
              QStringLiteral("New Version is available...\nSEND ALL PATIENT DATA BEFORE "
                             "UPDATE\nClick to download"),
              QRect(8, 4, 400, 70));
    versionLine_ = makeLabel(b, "Label19", QString(), QRect(8, 80, 400, 44));
    makeButton(b, "btNewVersion", QStringLiteral("Download and Update"), QRect(8, 140, 190, 36),
               [this] { Q_EMIT downloadClicked(); });
    makeButton(b, "btDownCancel", QStringLiteral("Update Later"), QRect(210, 140, 190, 36),
               [this] { Q_EMIT laterClicked(); });
}

void NewVersionPanel::announce(const QString& versionLine)
{
    versionLine_->setText(versionLine);
    show();
    raise();
}

QString NewVersionPanel::versionLine() const
{
    return versionLine_->text();
}
