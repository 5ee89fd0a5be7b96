// The settings that belong to one workstation (printers, label layout,
// import folder, proxy, the last specimen id) when several workstations
// share one database on a Firebird server, and when one works alone on its
// own file.
#include "ProgramFolderTest.h"
#include "RigServer.h"
#include "TestFolder.h"
#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/LabIds.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
// Values an older program left in CONFIG: one set for the whole site.
struct SharedValue
{
    ConfigKey key;
    const char* value;
};
const SharedValue kBeforeUpgrade[] = {
    {Config::ReportPrinter, "Front desk"},
    {Config::BarcodePrinter, "ZEBRA1"},
    {Config::BarcodeSize, "3"},
    {Config::ImportDir, "/srv/orders"},
    {Config::LabelsAutoPrint, "T"},
    {Config::ProxyServer, "proxy.clinic"},
    {Config::UserAccount, "4711"},
    {Config::UserName, "Riverside Clinic"},
};

QString read(TDM& dm, const ConfigKey& key)
{
    return dm.config().GetConfig(key);
}

struct Workstation
{
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<TDM> dm;
};
} // namespace

TEST(WorkstationSettings, EachWorkstationKeepsItsOwnMachineKeysAndSharesTheAccount)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("ws-settings"), true);
    {
        Database older;
        older.setDatabaseName(spec);
        older.setCredentials(RigServer::user(), RigServer::password());
        older.open();
        for (const SharedValue& v : kBeforeUpgrade)
            older.executeProcedure(QStringLiteral("ADD_CONFIG"),
                                   {v.key.text(), QString::fromLatin1(v.value), QString()});
    }
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    auto start = [&](const QString& number) {
        Workstation ws;
        ws.folder = std::make_unique<TestFolder>();
        RigServer::useIn(*ws.folder, spec, number);
        ws.dm = StartedContext(prompts, clock);
        return ws;
    };
    Workstation one = start(QStringLiteral("1"));
    Workstation two = start(QStringLiteral("2"));

    // after the upgrade each workstation has taken the site's values
    for (TDM* dm : {one.dm.get(), two.dm.get()})
        for (const SharedValue& v : kBeforeUpgrade)
            EXPECT_EQ(read(*dm, v.key).toStdString(), v.value) << v.key.name;

    // each one's own choices stay its own
    const struct
    {
        ConfigKey key;
        const char* site; // the value from before the upgrade
        const char* first;
        const char* second;
    } own[] = {
        {Config::ReportPrinter, "Front desk", "Lab A", "Lab B"},
        {Config::BarcodePrinter, "ZEBRA1", "ZEBRA-A", "ZEBRA-B"},
        {Config::BarcodeSize, "3", "2.25", "4"},
        {Config::ImportDir, "/srv/orders", "/orders/a", "/orders/b"},
        {Config::LabelsAutoPrint, "T", "F", "T"},
        {Config::ProxyServer, "proxy.clinic", "", "proxy.b"},
    };
    for (const auto& c : own) {
        one.dm->config().AddConfig(c.key, QString::fromLatin1(c.first));
        EXPECT_EQ(read(*two.dm, c.key).toStdString(), c.site) << c.key.name;
        two.dm->config().AddConfig(c.key, QString::fromLatin1(c.second));
        EXPECT_EQ(read(*one.dm, c.key).toStdString(), c.first) << c.key.name;
        EXPECT_EQ(read(*two.dm, c.key).toStdString(), c.second) << c.key.name;
    }

    // the account is the site's: what one stores, the other reads
    one.dm->config().AddConfig(Config::UserName, QStringLiteral("Riverside Clinic North"));
    EXPECT_EQ(read(*two.dm, Config::UserName).toStdString(), "Riverside Clinic North");

    // every new patient writes the last specimen id of its own workstation
    auto newPatient = [&clock](TDM& dm) {
        return AllocateLabId(dm.ibdb, dm.config(), dm.deployment().workstationNo, clock.today(),
                             dm.ExeDir);
    };
    const LabIdRecord first = newPatient(*one.dm);
    const LabIdRecord second = newPatient(*two.dm);
    EXPECT_EQ(read(*one.dm, Config::LastLabId), first.RLABID);
    EXPECT_EQ(read(*two.dm, Config::LastLabId), second.RLABID);

    // a workstation that starts again keeps its own values; one that comes
    // later takes the site's values from before the upgrade, once
    two.dm.reset();
    two.dm = StartedContext(prompts, clock);
    EXPECT_EQ(read(*two.dm, Config::ReportPrinter).toStdString(), "Lab B");
    Workstation three = start(QStringLiteral("3"));
    EXPECT_EQ(read(*three.dm, Config::ReportPrinter).toStdString(), "Front desk");
    EXPECT_EQ(read(*three.dm, Config::ImportDir).toStdString(), "/srv/orders");
    three.dm->config().AddConfig(Config::ReportPrinter, QStringLiteral("Lab C"));
    three.dm.reset();
    three.dm = StartedContext(prompts, clock);
    EXPECT_EQ(read(*three.dm, Config::ReportPrinter).toStdString(), "Lab C");

    // each folder gives KESTROVA_HOME back to the one made before it
    for (Workstation* ws : {&three, &two, &one}) {
        ws->dm.reset();
        ws->folder.reset();
    }
}

class WorkstationSettingsAlone : public ProgramFolderTest
{};

// A single workstation on its own file notices nothing of the change: the
// upgrade keeps every value it had, and the tool and the program read and
// write the same ones.
TEST_F(WorkstationSettingsAlone, UpgradeKeepsEveryValue)
{
    closeDatabase();
    folder.installPreUpgradeDatabase();
    writeDeployment(QStringLiteral("[Workstation]\nNumber=7\n"));
    for (const SharedValue& v : kBeforeUpgrade)
        database().executeProcedure(QStringLiteral("ADD_CONFIG"),
                                    {v.key.text(), QString::fromLatin1(v.value), QString()});
    closeDatabase();

    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    const auto dm = StartedContext(prompts, clock);
    for (const SharedValue& v : kBeforeUpgrade)
        EXPECT_EQ(read(*dm, v.key).toStdString(), v.value) << v.key.name;

    // a store made without naming the workstation is the program folder's
    ConfigStore tool(database());
    EXPECT_EQ(tool.workstation().toStdString(), "7");
    tool.AddConfig(Config::ReportPrinter, QStringLiteral("Back office"));
    EXPECT_EQ(read(*dm, Config::ReportPrinter).toStdString(), "Back office");
}
