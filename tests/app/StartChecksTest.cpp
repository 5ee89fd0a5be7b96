// What the program checks before it starts working: its database, and the
// deployment settings it cannot do without.
#include "TestFolder.h"
#include "app/DatabaseCheck.h"
#include "app/DeploymentSettings.h"
#include "app/SetupNotices.h"
#include "platform/core/ScriptedPrompts.h"

#include <gtest/gtest.h>

// Each case uses a fresh folder, so no file from an earlier case carries over. message only has to
// appear somewhere in the error.
TEST(StartChecks, MissingDatabaseSaysWhatIsMissingAndHowToMakeIt)
{
    const struct
    {
        const char* name;
        const char* serverTxt; // null: no SERVER.TXT
        bool localFile;
        const char* message; // a part of it; null: nothing missing
    } cases[] = {
        {"no local file", nullptr, false,
         "WEBDAV_NEW.FDB is missing. Create it with \"kestrova-cli init\""},
        {"a local file", nullptr, true, nullptr},
        {"SERVER.TXT without SERVER", "OTHER=x\r\n", true, "SERVER.TXT in "},
        {"SERVER.TXT naming a server", "SERVER=dbhost:/data/k.fdb\r\n", false, nullptr},
        {"SERVER.TXT naming a missing file", "SERVER=/nowhere/k.fdb\r\n", true, "k.fdb is missing"},
    };
    for (const auto& c : cases) {
        TestFolder folder;
        if (c.serverTxt)
            folder.write(QStringLiteral("SERVER.TXT"), c.serverTxt);
        if (c.localFile)
            folder.installDatabase();
        // The SERVER.TXT cases show that its SERVER line decides the check. A host-prefixed spec
        // passes with no local file, while a plain path that is missing fails even when a local
        // file exists.
        const DatabaseCheck check = CheckProgramDatabase(folder.path());
        if (c.message) {
            EXPECT_FALSE(check.ok) << c.name;
            EXPECT_TRUE(check.error.contains(QString::fromUtf8(c.message)))
                << c.name << ": " << check.error.toStdString();
        } else {
            EXPECT_TRUE(check.ok) << c.name;
            EXPECT_EQ(check.error, QString()) << c.name;
        }
    }
}

// PreparationFailedNotice gives no notice, an empty instruction, when the output is empty or only
// whitespace. Otherwise the notice quotes the folder and the output.
TEST(StartChecks, AFailedPreparationIsToldWithItsReason)
{
    EXPECT_EQ(PreparationFailedNotice(QStringLiteral("/home/a/kestrova/"), QString()).instruction,
              QString());
    EXPECT_EQ(PreparationFailedNotice(QStringLiteral("/home/a/kestrova/"), QStringLiteral(" \n"))
                  .instruction,
              QString());
    const Notice told = PreparationFailedNotice(
        QStringLiteral("/home/a/kestrova/"),
        QStringLiteral("mkdir: cannot create directory '/home/a/kestrova': Permission denied\n"));
    EXPECT_EQ(told.instruction, QStringLiteral("The program folder could not be prepared"));
    // The content quotes the folder, then the output between blank lines, then the advice.
    EXPECT_TRUE(told.content.contains(QStringLiteral(
        "/home/a/kestrova/ for its first use failed:\n\nmkdir: cannot create directory "
        "'/home/a/kestrova': Permission denied\n\nWhat to do: ")))
        << told.content.toStdString();
    // a runaway output is cut, not shown whole
    const Notice cut = PreparationFailedNotice(QStringLiteral("/x/"), QString(100000, u'e'));
    // Output of 100000 characters must shrink to fewer than 5000.
    EXPECT_LT(cut.content.size(), 5000);
}

// A workstation number of only spaces counts as missing. A missing user or a missing password each
// give the same login notice, and with both missing it still appears once.
TEST(StartChecks, EachMissingSettingIsToldOnce)
{
    const struct
    {
        const char* workstation;
        const char* user;
        const char* password;
        QStringList told;
    } cases[] = {
        {"3", "WebDAV", "pw", {}},
        {"", "WebDAV", "pw", {MissingWorkstationNotice().instruction}},
        {"  ", "WebDAV", "pw", {MissingWorkstationNotice().instruction}},
        {"3", "WebDAV", "", {MissingServiceLoginNotice().instruction}},
        {"3", "", "pw", {MissingServiceLoginNotice().instruction}},
        {"",
         "",
         "",
         {MissingWorkstationNotice().instruction, MissingServiceLoginNotice().instruction}},
    };
    for (const auto& c : cases) {
        DeploymentSettings d;
        d.workstationNo = QString::fromLatin1(c.workstation);
        d.serviceUser = QString::fromLatin1(c.user);
        d.servicePassword = QString::fromLatin1(c.password);
        ScriptedPrompts prompts;
        WarnAboutMissingSettings(prompts, d);
        QStringList told;
        // Only the instruction of each notice shown is collected and compared.
        for (const ScriptedPrompts::Shown& shown : prompts.shownOfKind(QStringLiteral("notice")))
            told << shown.first;
        EXPECT_EQ(told, c.told) << c.workstation << "/" << c.user << "/" << c.password;
        // Notices are the only prompts shown, so nothing else is asked and no notice is repeated.
        EXPECT_EQ(prompts.shown().size(), told.size());
    }
}
