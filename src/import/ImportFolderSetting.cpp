/*
 * Carries out the import-page actions on the TDM configuration. ChangeImportPath puts a folder
 * change behind a password that changes daily, checks the chosen folder against the program folder
 * and the archive with CheckImportFolder, and stores it. SetAutoPrint and ImportFolderMask each
 * write or read a single configuration key.
 */
#include "import/ImportFolderSetting.h"

#include "app/Tdm.h"
#include "import/ImportFolderCheck.h"
#include "platform/core/Clock.h"
#include "platform/core/TextHelpers.h"
#include "platform/core/UserPrompts.h"

QString ImportPathPassword(const QString& accountNo, const QDate& today)
{
    // For account "1234" on the fifth of the month, the password is "123405".
    return accountNo + QStringLiteral("%1").arg(today.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> ChangeImportPath(TDM& dm)
{
    UserPrompts& prompts = dm.prompts();
    const std::optional<QString> typed =
        prompts.InputPassword(QStringLiteral("Change Import Path"), QStringLiteral("Password"));
    // A cancelled prompt and a wrong password end the same way, with no notice.
    if (!typed || *typed != ImportPathPassword(dm.account.AccountNo, dm.clock().today()))
        return std::nullopt;
    const std::optional<QString> chosen = prompts.ChooseFolder(
        QStringLiteral("Select Import Path"), dm.config().GetConfig(Config::ImportDir));
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // The separator is added before the check and the store, so ImportFolderMask can append "*.*"
    // directly.
    const QString folder = AddTrailingBackslash(*chosen);
    const ImportFolderCheck check = CheckImportFolder(folder, dm.ExeDir, dm.ImportDir);
    if (!check.ok) {
        prompts.ShowNotice(QStringLiteral("This folder cannot be the import folder"), check.error);
        return std::nullopt;
    }
    dm.config().AddConfig(Config::ImportDir, folder);
    return folder;
}

void SetAutoPrint(TDM& dm, bool on)
{
    dm.config().SetFlag(Config::LabelsAutoPrint, on);
}

QString ImportFolderMask(const TDM& dm)
{
    return dm.config().GetConfig(Config::ImportDir) + QStringLiteral("*.*");
}
