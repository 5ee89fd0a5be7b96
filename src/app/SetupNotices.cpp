/*
 * Checks the deployment settings for a workstation number and a web-service login and turns each
 * gap into a Notice; MissingSettingNotices gives the list, and WarnAboutMissingSettings shows it
 * through the prompts.
 */
#include "app/SetupNotices.h"

#include "app/DeploymentSettings.h"
#include "platform/core/UserPrompts.h"

void ShowNotice(UserPrompts& prompts, const Notice& notice)
{
    prompts.ShowNotice(notice.instruction, notice.content);
}

Notice MissingServiceLoginNotice()
{
    return {QStringLiteral("Web-service login missing"),
            QStringLiteral("DEPLOYMENT.INI holds no web-service login (User and Password of the "
                           "section [WebService]), so nothing is sent to the laboratory. Set "
                           "them and start the program again.")};
}

Notice MissingWorkstationNotice()
{
    return {QStringLiteral("Workstation number missing"),
            QStringLiteral("DEPLOYMENT.INI gives this workstation no number (Number of the "
                           "section [Workstation]). Specimen ids are made from it: two "
                           "workstations of one account without numbers of their own give "
                           "their patients the same ids. Give each workstation its own number.")};
}

QList<Notice> MissingSettingNotices(const DeploymentSettings& deployment)
{
    QList<Notice> notices;
    // A number made only of spaces counts as missing; the login fields are not trimmed, so a
    // space-only user or password passes.
    if (deployment.workstationNo.trimmed().isEmpty())
        notices << MissingWorkstationNotice();
    if (deployment.serviceUser.isEmpty() || deployment.servicePassword.isEmpty())
        notices << MissingServiceLoginNotice();
    return notices;
}

void WarnAboutMissingSettings(UserPrompts& prompts, const DeploymentSettings& deployment)
{
    // Notices are shown in list order, workstation number before login, each through its own
    // prompt.
    for (const Notice& notice : MissingSettingNotices(deployment))
        ShowNotice(prompts, notice);
}
