#include "TestFolder.h"
#include "UpgradeFaults.h"
#include "app/IniFile.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Start-up of the application context on a real program folder.
class ContextStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write(QStringLiteral("DEPLOYMENT.INI"),
                     "[Database]\nUser=SYSDBA\nPassword=masterkey\n"
                     "[WebService]\nReportsServer=https://reports.example\n"
                     "RepositoryServer=https://repo.example\nMakerSite=https://maker.example/\n"
                     "[Workstation]\nNumber=12\n");
    }

    void setConfig(const QString& path, const QString& key, const QString& value,
                   const QString& text = QString())
    {
        Database db;
        db.setDatabaseName(path);
        db.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db.open();
        db.executeProcedure(QStringLiteral("ADD_CONFIG"), {key, value, text});
    }

    TestFolder folder;
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
};

TEST_F(ContextStart, ReadsAccountAddressesAndInsuranceList)
{
    const QString db = folder.installDatabase();
    setConfig(db, QStringLiteral("USER.ACCOUNT"), QStringLiteral("4711"));
    setConfig(db, QStringLiteral("USER.REMOTE_USER"), QStringLiteral(" demo "));
    setConfig(db, QStringLiteral("INSURANCE.LIST"), {},
              QStringLiteral("ZZ=9\r\nAA=1\r\nZZ=9\r\nMM=5"));
    TDM dm(prompts, clock);
    dm.DataModuleCreate();
    EXPECT_EQ(dm.ExeDir, folder.path());
    EXPECT_EQ(dm.AccountNo, QStringLiteral("4711"));
    EXPECT_EQ(dm.RemoteUser, QStringLiteral("DEMO"));
    EXPECT_EQ(dm.WorkstationNo, QStringLiteral("12"));
    EXPECT_EQ(dm.AckUrl, QStringLiteral("https://repo.example/veltran/qrx80z.dll/ack"));
    EXPECT_EQ(dm.UrlList, QStringLiteral("https://reports.example/veltran/qrx80z.dll,"
                                         "https://repo.example/veltran/qrx80z.dll"));
    EXPECT_EQ(dm.DnsUrl, QStringLiteral("https://maker.example/servers_dns_emp.ini"));
    EXPECT_EQ(dm.OrderId, QStringLiteral("0000"));
    EXPECT_FALSE(dm.SchemaUpgraded);
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("import/orders"))).exists());
    const QStringList expected{QStringLiteral("AA=1"), QStringLiteral("MM=5"),
                               QStringLiteral("ZZ=9")};
    EXPECT_EQ(dm.InsuranceList, expected);
    EXPECT_EQ(folder.read(QStringLiteral("InsList.INI")), QByteArray("AA=1\r\nMM=5\r\nZZ=9\r\n"));
}

TEST_F(ContextStart, ServerTxtNamesTheDatabaseThatIsUpgradedAndUsed)
{
    const QString other = folder.installPreUpgradeDatabase(QStringLiteral("other.fdb"));
    setConfig(other, QStringLiteral("USER.NAME"), QStringLiteral("Other Clinic"));
    folder.write(QStringLiteral("server.txt"), "X=1\r\nserver=" + other.toUtf8() + "\r\n");
    TDM dm(prompts, clock);
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.SchemaUpgraded);
    EXPECT_EQ(dm.AccountName, QStringLiteral("Other Clinic"));
    EXPECT_EQ(dm.ibdb.databaseName(), other);
    EXPECT_EQ(dm.ibdb
                  .select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                         "RDB$RELATION_NAME = 'PATFILE' AND RDB$FIELD_NAME = "
                                         "'HL7ZE'"))
                  .rows[0][0]
                  .toInt(),
              1);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
}

TEST_F(ContextStart, ServerTxtWithoutServerLineFailsToOpen)
{
    folder.installDatabase();
    folder.write(QStringLiteral("SERVER.TXT"), "DATABASE=x\n");
    TDM dm(prompts, clock);
    EXPECT_THROW(dm.DataModuleCreate(), KestrovaError);
    EXPECT_FALSE(dm.ibdb.isOpen());
}

TEST_F(ContextStart, RejectedUpgradeIsReportedAndFlagStaysFalse)
{
    const QString path = folder.installPreUpgradeDatabase();
    {
        Database db;
        db.setDatabaseName(path);
        db.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        db.open();
        refuseAlteringProcedure(db, QStringLiteral("PAT_EXPORT"));
    }
    TDM dm(prompts, clock);
    EXPECT_THROW(dm.DataModuleCreate(), KestrovaError);
    EXPECT_FALSE(dm.SchemaUpgraded);
}

TEST_F(ContextStart, DebugLogFlagComesFromTheFirstArgumentOnly)
{
    folder.installDatabase();
    folder.write(QStringLiteral("DebugFile.txt"), "old 1\r\nold 2\r\n");
    struct Case
    {
        QStringList args;
        bool enabled;
    } cases[] = {{{}, false},
                 {{QString()}, false},
                 {{QStringLiteral("debug")}, true},
                 {{QString(), QStringLiteral("x")}, false}};
    for (const Case& c : cases) {
        TDM dm(prompts, clock, c.args);
        dm.DataModuleCreate();
        EXPECT_EQ(dm.DebugLogEnabled, c.enabled) << c.args.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(dm.DebugLog, (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
    }
}

TEST_F(ContextStart, ValidationCodeFromConfigurationWinsOverImportDat)
{
    const QString db = folder.installDatabase();
    folder.write(QStringLiteral("IMPORT.DAT"), "' from the file\n");
    {
        TDM dm(prompts, clock);
        dm.DataModuleCreate();
        EXPECT_EQ(dm.ValidationCode, QStringLiteral("' from the file\n"));
    }
    setConfig(db, QStringLiteral("VALID.CODE"), {}, QStringLiteral("' from the configuration"));
    TDM dm(prompts, clock);
    dm.DataModuleCreate();
    EXPECT_EQ(dm.ValidationCode, QStringLiteral("' from the configuration"));
}
