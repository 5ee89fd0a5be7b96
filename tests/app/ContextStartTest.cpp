/*
 * Starts the application context on a test program folder and checks what start-up reads and
 * leaves behind. This covers account fields, service addresses built from the deployment file, the
 * insurance list, the database chosen by the server file and its schema upgrade, the debug log
 * settings and the source of the validation script. The fixture writes the same deployment file
 * before every test. Each test stores its configuration rows with setConfig before calling
 * startContext, so the start-up reads them.
 */
#include "ContextTest.h"
#include "UpgradeFaults.h"
#include "platform/core/Error.h"

#include <QDir>
#include <QFile>

// Start-up of the application context on a real program folder.
class ContextStart : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        // Written in SetUp, before any startContext call, so every start in these tests finds the
        // same three servers, the lab database and workstation number 12.
        writeDeployment(QStringLiteral("[WebService]\nReportsServer=https://reports.example\n"
                                       "RepositoryServer=https://repo.example\n"
                                       "MakerSite=https://maker.example/\n"
                                       "LabDatabase=lab.example:VELTRAN\n"
                                       "[Workstation]\nNumber=12\n"));
    }
};

TEST_F(ContextStart, ReadsAccountAddressesAndInsuranceList)
{
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("4711"));
    // The remote user is stored with blanks and in lowercase and comes back trimmed and
    // upper-cased. The workstation number comes from the deployment file.
    setConfig(QStringLiteral("USER.REMOTE_USER"), QStringLiteral(" demo "));
    // The list is stored as the row's text, with CRLF lines, a repeated entry and no order.
    // Start-up sorts it and drops the duplicate. It then writes InsList.INI with a CRLF after
    // every line, the last one included.
    setConfig(QStringLiteral("INSURANCE.LIST"), {}, QStringLiteral("ZZ=9\r\nAA=1\r\nZZ=9\r\nMM=5"));
    startContext();
    EXPECT_EQ(dm->ExeDir, folder.path());
    EXPECT_EQ(dm->account.AccountNo, QStringLiteral("4711"));
    EXPECT_EQ(dm->account.RemoteUser, QStringLiteral("DEMO"));
    EXPECT_EQ(dm->account.WorkstationNo, QStringLiteral("12"));
    const ServiceAddresses& a = dm->addresses;
    // AckUrl joins RepositoryServer with the web service path. DnsUrl joins MakerSite, whose
    // trailing slash is not doubled, with the DNS file name. ServerUrl stays empty after the
    // start.
    EXPECT_EQ(a.AckUrl, QStringLiteral("https://repo.example/veltran/qrx80z.dll/ack"));
    EXPECT_EQ(a.DnsUrl, QStringLiteral("https://maker.example/servers_dns_emp.ini"));
    EXPECT_EQ(a.ServerUrl, QString());
    EXPECT_EQ(a.LabDatabase, QStringLiteral("lab.example:VELTRAN"));
    EXPECT_FALSE(dm->SchemaUpgraded);
    // Start-up also creates the import/orders folder under the program folder.
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("import/orders"))).exists());
    const QStringList expected{QStringLiteral("AA=1"), QStringLiteral("MM=5"),
                               QStringLiteral("ZZ=9")};
    EXPECT_EQ(dm->InsuranceList, expected);
    EXPECT_EQ(folder.read(QStringLiteral("InsList.INI")), QByteArray("AA=1\r\nMM=5\r\nZZ=9\r\n"));
}

// An older database is given its own USER.NAME row and the default database file is removed, so
// only the server line can lead start-up to it. Start-up then upgrades and opens that file.
TEST_F(ContextStart, ServerTxtNamesTheDatabaseThatIsUpgradedAndUsed)
{
    const QString other = folder.installPreUpgradeDatabase(QStringLiteral("other.fdb"));
    {
        Database db;
        openTestDatabase(db, other);
        db.executeProcedure(
            QStringLiteral("ADD_CONFIG"),
            {QStringLiteral("USER.NAME"), QStringLiteral("Other Clinic"), QString()});
    }
    closeDatabase();
    QFile::remove(folder.file(QStringLiteral("WEBDAV_NEW.FDB")));
    // The server line follows an unrelated line, so start-up has to pick the key out from among
    // the others.
    folder.write(QStringLiteral("server.txt"), "X=1\r\nserver=" + other.toUtf8() + "\r\n");
    startContext();
    EXPECT_TRUE(dm->SchemaUpgraded);
    EXPECT_EQ(dm->account.AccountName, QStringLiteral("Other Clinic"));
    EXPECT_EQ(dm->ibdb.databaseName(), other);
    // Counting the HL7ZE column of PATFILE in the system tables confirms that the upgrade ran on
    // this file. The check below confirms the default file was not recreated.
    EXPECT_EQ(dm->ibdb
                  .select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                         "RDB$RELATION_NAME = 'PATFILE' AND RDB$FIELD_NAME = "
                                         "'HL7ZE'"))
                  .rows[0][0]
                  .toInt(),
              1);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("WEBDAV_NEW.FDB"))));
}

// A server file without a server line makes the start throw and leaves ibdb closed.
TEST_F(ContextStart, ServerTxtWithoutServerLineFailsToOpen)
{
    folder.write(QStringLiteral("SERVER.TXT"), "DATABASE=x\n");
    EXPECT_THROW(startContext(), KestrovaError);
    EXPECT_FALSE(dm->ibdb.isOpen());
}

// A pre-upgrade database that refuses changes to PAT_EXPORT makes the upgrade fail. Start-up
// throws and SchemaUpgraded stays false.
TEST_F(ContextStart, RejectedUpgradeIsReportedAndFlagStaysFalse)
{
    folder.installPreUpgradeDatabase();
    refuseAlteringProcedure(database(), QStringLiteral("PAT_EXPORT"));
    EXPECT_THROW(startContext(), KestrovaError);
    EXPECT_FALSE(dm->SchemaUpgraded);
}

TEST_F(ContextStart, DebugLogFlagComesFromTheFirstArgumentOnly)
{
    // The old log lines are written once. Every start in the loop must read both back, whatever
    // the arguments, and DebugFileName always points at the file in the program folder.
    folder.write(QStringLiteral("DebugFile.txt"), "old 1\r\nold 2\r\n");
    // Only a first argument of debug enables the log. An empty first argument leaves it off even
    // when a second argument follows.
    struct Case
    {
        QStringList args;
        bool enabled;
    } cases[] = {{{}, false},
                 {{QString()}, false},
                 {{QStringLiteral("debug")}, true},
                 {{QString(), QStringLiteral("x")}, false}};
    for (const Case& c : cases) {
        startContext(c.args);
        EXPECT_EQ(dm->log.DebugLogEnabled, c.enabled)
            << c.args.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(dm->log.DebugLog,
                  (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
        EXPECT_EQ(dm->log.DebugFileName, folder.file(QStringLiteral("DebugFile.txt")));
    }
}

// With no VALID.CODE row, the script library is loaded from IMPORT.DAT. Once the row's text is
// set, the next start uses that text instead, although the file is still there.
TEST_F(ContextStart, ValidationCodeFromConfigurationWinsOverImportDat)
{
    folder.write(QStringLiteral("IMPORT.DAT"), "' from the file\n");
    startContext();
    EXPECT_EQ(dm->script.LibraryText(), QStringLiteral("' from the file\n"));
    setConfig(QStringLiteral("VALID.CODE"), {}, QStringLiteral("' from the configuration"));
    startContext();
    EXPECT_EQ(dm->script.LibraryText(), QStringLiteral("' from the configuration"));
}
