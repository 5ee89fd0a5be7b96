#pragma once

#include <QList>
#include <QString>

class UserPrompts;
struct DeploymentSettings;

// Deployment settings a workstation needs, and the notices that tell the
// site when one is missing.

struct Notice
{
    QString instruction;
    QString content;
};

void ShowNotice(UserPrompts& prompts, const Notice& notice);

// No web-service user or password: nothing can be exchanged with the
// laboratory, so no call is made.
Notice MissingServiceLoginNotice();
// No workstation number: two workstations of one account would give their
// patients the same specimen ids.
Notice MissingWorkstationNotice();

// The notices of the settings missing from these deployment settings.
QList<Notice> MissingSettingNotices(const DeploymentSettings& deployment);
// Shows each of them once; the program calls it once at start.
void WarnAboutMissingSettings(UserPrompts& prompts, const DeploymentSettings& deployment);
