/*
 * Runs the startup check through the fixture's check() and compares what it leaves behind: the
 * report, the exact SQL sent to the laboratory, the progress panel events, local table counts and
 * config values. Each test arranges the laboratory side with labScript, or makes requests fail
 * with sim.fault, before calling check(). SetUp starts the context, so every test begins from a
 * started client. Tests that call check() more than once call sim.reset() in between. After the
 * reset, sentSql() holds only the later run's requests and earlier faults no longer apply, as the
 * light-query and retry tests show.
 */
#include "SyncFixture.h"
#include "app/LoginCheck.h"
#include "app/SystemInfo.h"
#include "platform/core/Clock.h"

#include <QFile>

namespace {
// The count of each procedure over the last 90 days across all accounts, sent when the counters
// must be rebuilt from scratch. sentSql() entries are compared as whole strings, so this text must
// equal the client's query character for character.
const QString kAllAccountsCount = QStringLiteral(
    "select genericcode, count(genericcode) as pcount from PATFILEDAILY where (wdate between "
    "(current_date-90) and current_date) group by GENERICCODE order by pcount");
// The same 90-day count restricted to account 1234, sent for an ordinary recount. It is matched
// exactly, like the all-accounts query.
const QString kThisAccountCount = QStringLiteral(
    "select genericcode, count(genericcode) as pcount from PATFILEDAILY where (ACCOUNT=1234) and "
    "(wdate between (current_date-90) and current_date) group by GENERICCODE");
// 15 columns are read here. They fit the 16 USER. entries the first-start test expects, because a
// start without an account row leaves 1 entry.
const QString kAccountData = QStringLiteral(
    "SELECT ACCOUNTID,LABNAME,FAX1,FAX2,PHONE1,PHONE2,PHONE3,EMAIL1,EMAIL2,EMAIL3,CONTACT,OWNER,"
    "REMOTE_USER,REMOTE_PASS,KESTROVA FROM LABACCOUNTS WHERE ACCOUNT=1234");
// In the configuration-failure test this is still sent after the check skips its other steps, and
// it stays the last query sent.
const QString kPriceRight =
    QStringLiteral("SELECT seeprices,passkey FROM labaccounts where account=1234");
} // namespace

// Tests that change USER.ACCOUNT call start() again after SetUp so that the new value is used.
class StartupCheck : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // start() runs only after the base SetUp has written the server list naming sim.
        start();
    }
};

// A first start on empty local tables sends all seven queries and loads everything.
TEST_F(StartupCheck, AFirstStartBringsEverythingTheLaboratoryOwns)
{
    const StartupCheckReport report = check();
    // On failure, each failed step is printed on its own line.
    EXPECT_TRUE(report.ok()) << report.failed.join(QLatin1Char('\n')).toStdString();
    // A successful first start shows no prompt at all.
    EXPECT_TRUE(prompts.shown().isEmpty());

    // the queries, exactly as the laboratory expects them, in order
    const QString access =
        QStringLiteral("SELECT * FROM WEB_ACCESS('KVX',1234,'10.0','%1','%2','3')")
            .arg(ComputerName(), WindowsUserName().trimmed());
    // The order is configuration, access report, account row, departments, catalogue, all-accounts
    // count and price right. The all-accounts count is chosen because no counter date exists yet.
    EXPECT_EQ(sentSql(), (QStringList{QStringLiteral("SELECT * FROM CONFIG where VARSECTION='WEB'"),
                                      access, kAccountData,
                                      QStringLiteral("SELECT DEPTID2,DEPTNAME,PVT_CODE FROM DEPTS"),
                                      QStringLiteral("SELECT * FROM WEB_PROCEDURES"),
                                      kAllAccountsCount, kPriceRight}));
    // Compared as a whole list, repeated "show" events included. check() clears the list before
    // each run.
    EXPECT_EQ(
        progress.events,
        (QStringList{QStringLiteral("show"), QStringLiteral("Check Server connection..."),
                     QStringLiteral("Checking for updates..."), QStringLiteral("show"),
                     QStringLiteral("Updating internal information..."), QStringLiteral("show"),
                     QStringLiteral("hide"), QStringLiteral("Updating Procedures..."),
                     QStringLiteral("show"), QStringLiteral("hide"),
                     QStringLiteral("Updating account information..."), QStringLiteral("show"),
                     QStringLiteral("hide"), QStringLiteral("hide")}));

    // the reference data and the versions they stand for
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 318);
    EXPECT_EQ(localCount(QStringLiteral("DEPTS")), 12); // ADMN has no PVT_CODE
    // The 90-day counts leave more than 40 of the 318 procedures with a positive counter.
    EXPECT_GT(localCount(QStringLiteral("PROCEDURES WHERE COUNTER>0")), 40);
    // The stored versions become the laboratory's offered versions. PROCEDURES.COUNTER records the
    // day of the recount.
    EXPECT_EQ(config("DEPTS.LOCAL"), QStringLiteral("2026.11"));
    EXPECT_EQ(config("PROCEDURES.LOCAL"), QStringLiteral("11/30/2026 catalogue 47"));
    EXPECT_EQ(config("PROCEDURES.COUNTER"), QStringLiteral("03/07/2024"));
    // The help address is built on the server's base URL, so it follows whichever server the list
    // names.
    EXPECT_TRUE(dm->config()
                    .GetConfigText(QStringLiteral("HELP.URL"))
                    .contains(sim.baseUrl() + QStringLiteral("/help/ordering.html")));

    // the account's data; the login password only as a hash
    EXPECT_EQ(config("USER.LABNAME"), QStringLiteral("Riverside Family Clinic"));
    // The USER. entries are taken from the account row's columns of the same names.
    EXPECT_EQ(config("USER.KESTROVA"), QStringLiteral("KVX"));
    EXPECT_EQ(config("USER.REMOTE_USER"), QStringLiteral("DEMO"));
    const QString pass = config("USER.REMOTE_PASS");
    // The stored value must be a hash and not the password. The test expects lower-case "demo" to
    // match the stored user "DEMO".
    EXPECT_TRUE(IsPasswordHash(pass)) << pass.toStdString();
    EXPECT_TRUE(LoginMatches(QStringLiteral("demo"), QStringLiteral("demo2026"),
                             QStringLiteral("DEMO"), pass));
    // The account row also fills dm->account in memory.
    EXPECT_EQ(dm->account.AccountPhone, QStringLiteral("555-0142"));
    EXPECT_EQ(dm->account.AccountId, QStringLiteral("RFC-1234"));
    // 15 columns from the account row plus USER.ACCOUNT make 16.
    EXPECT_EQ(localCount(QStringLiteral("CONFIG WHERE VNAME STARTING WITH 'USER.'")), 16);

    // what the laboratory recorded of this start
    MemTable log = labQuery(QStringLiteral("SELECT * FROM WEB_ACCESS_LOG"));
    // open() must come before the row is read. WORKSTATION "3" is the last argument passed to
    // WEB_ACCESS.
    log.open();
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.asText(QStringLiteral("WORKSTATION")), QStringLiteral("3"));
    EXPECT_EQ(log.asText(QStringLiteral("ACCOUNT")), QStringLiteral("1234"));

    // the files, the price right and the pass key
    MemTable modified;
    // On a first start the modified-procedures file holds one row per stored procedure, 318 in
    // all.
    modified.loadFromFile(folder.file(QStringLiteral("MODIFIED_PROCEDURES.XML")));
    EXPECT_EQ(modified.rowCount(), 318);
    MemTable counts;
    counts.loadFromFile(folder.file(QStringLiteral("procs.xml")));
    // procs.xml holds one row for each procedure whose counter is positive.
    EXPECT_EQ(counts.rowCount(), localCount(QStringLiteral("PROCEDURES WHERE COUNTER>0")));
    EXPECT_TRUE(report.priceRight);
    // The pass key comes back with the price right query.
    EXPECT_EQ(dm->account.PassKey, QStringLiteral("KV7731"));
    EXPECT_FALSE(report.newVersion.has_value());
    EXPECT_TRUE(report.messageAddress.isEmpty());
    // The catalogue table is left open and fully loaded for the windows that use it.
    EXPECT_TRUE(dm->tbProcs.isOpen());
    EXPECT_EQ(dm->tbProcs.recordCount(), 318);
}

// With versions and counter date current, the second start skips departments, catalogue and
// counts. That leaves 4 of the first start's 7 queries.
TEST_F(StartupCheck, ALaterStartSendsOnlyTheLightQueries)
{
    ASSERT_TRUE(check().ok());
    // Clears the first run's recorded requests, so the checks below see only the second start.
    sim.reset();
    const StartupCheckReport report = check();
    EXPECT_TRUE(report.ok()) << report.failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sentSql().size(), 4);
    EXPECT_EQ(sentContaining(QStringLiteral("WEB_PROCEDURES")), 0);
    EXPECT_EQ(sentContaining(QStringLiteral("FROM DEPTS")), 0);
    EXPECT_EQ(sentContaining(QStringLiteral("PATFILEDAILY")), 0);
}

// Chooses the count query from the local counter date. A date more than PROCEDURES.UPDATEDAYS days
// old, where a non-numeric setting means 30, gives this account's count. For example, 30 days old
// with 30 allowed sends nothing, while 31 days old recounts. No counts at all also recounts this
// account. A missing or invalid date, or a schema upgrade, gives the all-accounts count.
TEST_F(StartupCheck, UsageCountersFollowTheirDate)
{
    ASSERT_TRUE(check().ok());
    // Which of the two count queries, if any, a case expects to be sent.
    enum class Count
    {
        None,
        ThisAccount,
        AllAccounts
    };
    // The cases run one after another on the same databases. Each case sets every input itself, so
    // a recount in an earlier case cannot decide a later one.
    const struct
    {
        const char* name;
        QString counter; // PROCEDURES.COUNTER before the check
        // Written into the laboratory's PROCEDURES.UPDATEDAYS, as text, so "x" tests the
        // non-numeric fallback.
        const char* updateDays;
        bool noCounts;       // no procedure has a count
        bool schemaUpgraded; // an upgrade step ran at this start
        Count expected;
    } cases[] = {
        {"30 days old, 30 allowed", QStringLiteral("02/06/2024"), "30", false, false, Count::None},
        {"31 days old", QStringLiteral("02/05/2024"), "30", false, false, Count::ThisAccount},
        {"a days setting that is no number counts 30", QStringLiteral("02/06/2024"), "x", false,
         false, Count::None},
        {"... so 31 days recount", QStringLiteral("02/05/2024"), "x", false, false,
         Count::ThisAccount},
        {"today but nothing counted", QStringLiteral("03/07/2024"), "30", true, false,
         Count::ThisAccount},
        {"no date", QString(), "30", false, false, Count::AllAccounts},
        {"not a date", QStringLiteral("02/30/2024"), "30", false, false, Count::AllAccounts},
        {"the schema was upgraded", QStringLiteral("03/07/2024"), "30", false, true,
         Count::AllAccounts},
    };
    // The first check() left the catalogue and counters loaded, so the None cases still have
    // counted procedures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The days setting lives in the laboratory's CONFIG table, not locally.
        labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='%1' WHERE VARNAME="
                                 "'PROCEDURES.UPDATEDAYS';")
                      .arg(QString::fromLatin1(c.updateDays)));
        // Overwrites the local counter date. The "no date" case writes an empty string.
        dm->config().AddConfig(QStringLiteral("PROCEDURES.COUNTER"), c.counter);
        if (c.noCounts)
            dm->ibdb.execute(QStringLiteral("UPDATE PROCEDURES SET COUNTER=0"));
        // Set on every case, so an upgrade flag from an earlier case cannot leak into the next.
        dm->SchemaUpgraded = c.schemaUpgraded;
        sim.reset();
        EXPECT_TRUE(check().ok());
        // Each case expects at most one of the two count queries.
        EXPECT_EQ(sentSql().contains(kThisAccountCount), c.expected == Count::ThisAccount);
        EXPECT_EQ(sentSql().contains(kAllAccountsCount), c.expected == Count::AllAccounts);
        // With no recount, the arranged date stays. Any recount stores the current day.
        EXPECT_EQ(config("PROCEDURES.COUNTER"),
                  c.expected == Count::None ? c.counter : QStringLiteral("03/07/2024"));
        // Holds in every case: None keeps earlier counts, and any recount refills them.
        EXPECT_GT(localCount(QStringLiteral("PROCEDURES WHERE COUNTER>0")), 0);
    }
}

// A failing connectivity check stops the run before any SQL is sent.
TEST_F(StartupCheck, TheConnectivityCheckFailingStopsEverything)
{
    execute(
        QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION) VALUES ('OLD', 'x')"));
    // The fault applies to requests on the qrx80z.dll/ack path, answered with status 503.
    sim.fault({{QStringLiteral("path"), QStringLiteral("qrx80z.dll/ack")},
               {QStringLiteral("status"), QStringLiteral("503")}});
    const StartupCheckReport report = check();
    EXPECT_FALSE(report.connected);
    EXPECT_FALSE(report.ok());
    // noticeTexts() joins each notice's two texts with " / ".
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Check Internet connection / Try later")});
    EXPECT_TRUE(sentSql().isEmpty());
    // Only the outer show and hide happen; no step's status is set.
    EXPECT_EQ(progress.events, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
    EXPECT_FALSE(report.priceRight);
    // The 1 row is the inserted OLD procedure; nothing was replaced.
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 1);
}

// Only the configuration select fails, because the fault matches SELECT requests whose SQL
// contains VARSECTION.
TEST_F(StartupCheck, AFailedConfigurationCopySkipsToTheEnd)
{
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("sql"), QStringLiteral("VARSECTION")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    const StartupCheckReport report = check();
    EXPECT_TRUE(report.connected);
    EXPECT_FALSE(report.webConfig);
    // Two notices in this order: the failed request, then the port advice.
    EXPECT_EQ(noticeTexts(), (QStringList{QStringLiteral("Connection Fail / Try later"),
                                          QStringLiteral("Check Internet connection port 443 / "
                                                         "Try later")}));
    // no access report, no account data, no updates; the price right still
    EXPECT_EQ(sentSql(), (QStringList{QStringLiteral("SELECT * FROM CONFIG where VARSECTION='WEB'"),
                                      kPriceRight}));
    // The price right query still runs and succeeds after the skip.
    EXPECT_TRUE(report.priceRight);
    // Departments were never requested, so no version was stored.
    EXPECT_TRUE(config("DEPTS.LOCAL").isEmpty());
    // everything after the configuration was skipped: the check failed
    EXPECT_FALSE(report.ok());
    // The failure reason names the configuration copy.
    EXPECT_TRUE(report.failed.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("configuration could not be copied")))
        << report.failed.join(QLatin1Char('\n')).toStdString();
}

// Each way of failing the catalogue download leaves the old rows and an empty PROCEDURES.LOCAL.
// The other steps still complete. An empty PROCEDURES.LOCAL is what makes the final check reload
// the catalogue.
TEST_F(StartupCheck, AFailedCatalogueKeepsTheOldOneAndIsTriedAgain)
{
    // Two old procedures, one counted and one not, that must survive every failed case.
    const char* const oldCatalogue[] = {
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, COUNTER) VALUES ('OLD1', 'One', 3)",
        "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, COUNTER) VALUES ('OLD2', 'Two', 0)"};
    for (const char* sql : oldCatalogue)
        execute(QString::fromLatin1(sql));
    const struct
    {
        const char* name;
        QList<FormField> fault;
        const char* notice; // nullptr: none
    } cases[] = {
        {"status 500", {{QStringLiteral("status"), QStringLiteral("500")}}, "Connection Fail"},
        {"dropped", {{QStringLiteral("drop"), QStringLiteral("1")}}, "Connection Fail"},
        {"empty reply", {{QStringLiteral("empty"), QStringLiteral("1")}}, nullptr},
        {"not gzip", {{QStringLiteral("not_gzip"), QStringLiteral("1")}}, "Connection Fail"},
        {"unreadable document",
         {{QStringLiteral("bad_document"), QStringLiteral("1")}},
         "Connection Fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's fault and records. prompts.clear() makes noticeTexts() hold
        // only this case's notices.
        sim.reset();
        prompts.clear();
        // Limits the fault to the catalogue select, then adds the case's way of failing.
        QList<FormField> fault{{QStringLiteral("path"), QStringLiteral("/SELECT")},
                               {QStringLiteral("sql"), QStringLiteral("WEB_PROCEDURES")}};
        fault << c.fault;
        sim.fault(fault);
        const StartupCheckReport report = check();
        EXPECT_FALSE(report.ok());
        EXPECT_TRUE(report.failed.join(QLatin1Char('\n')).contains(QStringLiteral("catalogue")));
        EXPECT_EQ(localCount(QStringLiteral("PROCEDURES WHERE GENERICCODE IN ('OLD1', 'OLD2')")),
                  2);
        // Exactly the two old rows: a failed download neither clears nor partly fills the table.
        EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 2);
        EXPECT_TRUE(config("PROCEDURES.LOCAL").isEmpty());
        // No modified-procedures file is written for a catalogue that was not stored.
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("MODIFIED_PROCEDURES.XML"))));
        EXPECT_EQ(config("DEPTS.LOCAL"), QStringLiteral("2026.11")); // the others went on
        // An empty reply is still a failure, but it shows no notice.
        EXPECT_EQ(noticeTexts().size(), c.notice ? 1 : 0);
        if (c.notice) {
            EXPECT_TRUE(noticeTexts().value(0).startsWith(QString::fromLatin1(c.notice)));
        }
    }
    // the next start loads it
    sim.reset();
    // With PROCEDURES.LOCAL still empty and no fault set, this start loads the full catalogue.
    EXPECT_TRUE(check().ok());
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 318);
    EXPECT_EQ(config("PROCEDURES.LOCAL"), QStringLiteral("11/30/2026 catalogue 47"));
}

// A catalogue in which no row can be stored, or one with no rows, leaves the old table and version
// untouched.
TEST_F(StartupCheck, AnEmptyOrWhollyRefusedCatalogueIsKept)
{
    execute(
        QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION) VALUES ('OLD', 'x')"));
    // every code too long for the local table
    labScript(QStringLiteral("ALTER TABLE WEB_PROCEDURES ALTER GENERICCODE TYPE VARCHAR(30);"));
    // The laboratory column is first widened to 30 so the longer codes fit there. The suffix then
    // makes all 318 codes too long for the local column.
    labScript(QStringLiteral("UPDATE WEB_PROCEDURES SET GENERICCODE = GENERICCODE || "
                             "'-MUCH-TOO-LONG';"));
    StartupCheckReport report = check();
    EXPECT_TRUE(report.failed.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("none of the 318 procedures could be stored")))
        << report.failed.join(QLatin1Char('\n')).toStdString();
    // The 1 row is the inserted OLD procedure; it is kept.
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 1);
    EXPECT_TRUE(config("PROCEDURES.LOCAL").isEmpty());

    // An empty laboratory catalogue is reported as such and also replaces nothing.
    labScript(QStringLiteral("DELETE FROM WEB_PROCEDURES;"));
    report = check();
    EXPECT_TRUE(report.failed.join(QLatin1Char('\n')).contains(QStringLiteral("empty catalogue")));
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 1);
    EXPECT_TRUE(config("PROCEDURES.LOCAL").isEmpty());
}

// 319 rows are offered and 318 stored. The second row with code 1003 is refused, and the first
// description stays.
TEST_F(StartupCheck, ADuplicateCodeIsSkippedAndTheFirstKept)
{
    labScript(QStringLiteral("INSERT INTO WEB_PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                             "VALUES ('1003', 'DUPLICATE', 'CHEM');"));
    const StartupCheckReport report = check();
    EXPECT_TRUE(report.ok()) << report.failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.stored.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("catalogue: 318 procedures, 1 refused")));
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 318);
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES WHERE GENERICCODE='1003' AND "
                                        "DESCRIPTION='Glucose, Fasting'")),
              1);
}

// A catalogue loaded again after changes on both sides ends exactly as the
// laboratory offers it: changed, new and withdrawn procedures, local
// changes undone, a duplicate code and a value too long for the local
// table refused (that procedure left out, as a fresh load leaves it).
TEST_F(StartupCheck, AReloadedCatalogueHoldsExactlyTheLaboratorysRows)
{
    // Loads the catalogue once so the next load replaces rows that already exist.
    ASSERT_TRUE(check().ok());
    // Widened on the laboratory side only, so a description too long for the local table can be
    // offered.
    labScript(QStringLiteral("ALTER TABLE WEB_PROCEDURES ALTER DESCRIPTION TYPE VARCHAR(80);"));
    // The worked count: 318 codes, minus 1011, plus NEW1, gives 318 distinct codes. The 1012
    // duplicate and the too-long 1014 are refused, which leaves 317 stored and 2 refused.
    labScript(QStringLiteral(
        "UPDATE WEB_PROCEDURES SET DESCRIPTION='Glucose, Random (plasma)' WHERE GENERICCODE='1010';"
        "DELETE FROM WEB_PROCEDURES WHERE GENERICCODE='1011';"
        "INSERT INTO WEB_PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) VALUES ('NEW1', 'New "
        "test', 'CHEM');"
        "INSERT INTO WEB_PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) VALUES ('1012', "
        "'DUPLICATE', 'CHEM');"
        "UPDATE WEB_PROCEDURES SET DESCRIPTION='A DESCRIPTION MUCH TOO LONG FOR THE LOCAL "
        "CATALOGUE OF THIS CLIENT' WHERE GENERICCODE='1014';"));
    // Local edits that the reload must undo: a changed department and a counter left NULL.
    execute(QStringLiteral("UPDATE PROCEDURES SET DEPTID2='XXX' WHERE GENERICCODE='1021'"));
    execute(QStringLiteral("UPDATE PROCEDURES SET COUNTER=NULL WHERE GENERICCODE='1026'"));
    // Emptying the stored version makes this start reload the catalogue.
    dm->config().AddConfig(QStringLiteral("PROCEDURES.LOCAL"), QString());
    sim.reset();
    const StartupCheckReport report = check();
    ASSERT_TRUE(report.ok()) << report.failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.stored.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("catalogue: 317 procedures, 2 refused")))
        << report.stored.join(QLatin1Char('\n')).toStdString();

    // the counters are the recount's that follows (none was left counted)
    const char* const columns[] = {"GENERICCODE", "DESCRIPTION", "NOTES", "DEPTID2",
                                   "CPT4",        "PARAM1",      "PARAM2"};
    // The NULL counter set on 1026 was filled by the recount that follows the reload.
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES WHERE COUNTER IS NULL")), 0);
    // What the local table must equal: the laboratory rows without the two refused ones. Both
    // sides are ordered by code so rows line up by index.
    MemTable offered = labQuery(QStringLiteral(
        "SELECT * FROM WEB_PROCEDURES WHERE NOT (GENERICCODE='1012' AND DESCRIPTION='DUPLICATE') "
        "AND GENERICCODE<>'1014' ORDER BY GENERICCODE"));
    const ResultRows local =
        dm->ibdb.select(QStringLiteral("SELECT * FROM PROCEDURES ORDER BY GENERICCODE"));
    // Equal row counts first, so the index loop cannot run past either table.
    ASSERT_EQ(local.rows.size(), offered.rowCount());
    for (int row = 0; row < offered.rowCount(); ++row) {
        for (const char* column : columns) {
            const QString name = QString::fromLatin1(column);
            SCOPED_TRACE(
                QStringLiteral("%1 of %2")
                    .arg(name, offered.value(row, QStringLiteral("GENERICCODE")).toString())
                    .toStdString());
            // Values are compared as text, column by column, for the listed columns only.
            EXPECT_EQ(local.value(row, name).toString(), offered.value(row, name).toString());
        }
    }
}

// times=1 fails only the first departments request. That run fails and leaves DEPTS.LOCAL empty,
// while the catalogue still loads; the next run fetches the departments.
TEST_F(StartupCheck, DepartmentsThatFailAreTriedAgain)
{
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("sql"), QStringLiteral("FROM DEPTS")},
               {QStringLiteral("status"), QStringLiteral("500")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    EXPECT_FALSE(check().ok());
    EXPECT_TRUE(config("DEPTS.LOCAL").isEmpty());
    EXPECT_EQ(localCount(QStringLiteral("DEPTS")), 0);
    EXPECT_EQ(config("PROCEDURES.LOCAL"), QStringLiteral("11/30/2026 catalogue 47"));
    EXPECT_TRUE(check().ok());
    EXPECT_EQ(config("DEPTS.LOCAL"), QStringLiteral("2026.11"));
    EXPECT_EQ(localCount(QStringLiteral("DEPTS")), 12);
}

// With an account number that has no laboratory row, the account data step fails. Only
// USER.ACCOUNT remains, no price right or pass key is set, and the catalogue still loads.
TEST_F(StartupCheck, AnAccountWithoutARowStoresNoAccountData)
{
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("9999"));
    // Restarts the context so it uses the new account number.
    start();
    const StartupCheckReport report = check();
    EXPECT_TRUE(report.failed.join(QLatin1Char('\n')).contains(QStringLiteral("account data")));
    EXPECT_EQ(localCount(QStringLiteral("CONFIG WHERE VNAME STARTING WITH 'USER.'")), 1);
    EXPECT_FALSE(report.priceRight);
    EXPECT_TRUE(dm->account.PassKey.isEmpty());
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 318); // the rest went on
}

// A non-numeric account number fails the three steps that build SQL with it. It shows one error
// box, and no query containing its text is sent. Departments and catalogue still load.
TEST_F(StartupCheck, AnAccountNumberThatIsNoNumberNeverReachesTheSql)
{
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234 OR 1=1"));
    start();
    const StartupCheckReport report = check();
    // one error box for the three steps that need the number
    const QList<ScriptedPrompts::Shown> errors = prompts.shownOfKind(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].first, QStringLiteral("\"1234 OR 1=1\" is not a whole number."));
    // One failure entry per step that needs the number.
    EXPECT_EQ(report.failed.size(), 3) << report.failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sentContaining(QStringLiteral("1=1")), 0);
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 318);
    EXPECT_EQ(localCount(QStringLiteral("DEPTS")), 12);
    EXPECT_FALSE(report.priceRight);
}

// A recount whose query returns no rows keeps the current counters but still stores the recount
// date.
TEST_F(StartupCheck, ACountWithoutRowsKeepsTheCountersButStoresTheDate)
{
    ASSERT_TRUE(check().ok());
    const int counted = localCount(QStringLiteral("PROCEDURES WHERE COUNTER>0"));
    // Removes this account's daily rows, so the account count returns none.
    labScript(QStringLiteral("DELETE FROM PATFILEDAILY WHERE ACCOUNT=1234;"));
    // A counter date old enough to force the recount for this account.
    dm->config().AddConfig(QStringLiteral("PROCEDURES.COUNTER"), QStringLiteral("01/01/2024"));
    sim.reset();
    EXPECT_TRUE(check().ok());
    EXPECT_TRUE(sentSql().contains(kThisAccountCount));
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES WHERE COUNTER>0")), counted);
    EXPECT_EQ(config("PROCEDURES.COUNTER"), QStringLiteral("03/07/2024"));
}

// A recount leaves every procedure's counter at its count, or 0 when it has
// none, whatever the counters held before: a count that changed, a
// procedure no longer ordered, a counter left empty.
TEST_F(StartupCheck, ARecountSetsEveryCounterToItsCount)
{
    // Arranges three stale counters: one counted procedure set to 999, an uncounted one set to 9,
    // and another set to NULL. The recount must put each back to its count or 0.
    ASSERT_TRUE(check().ok());
    const ResultRows counted = dm->ibdb.select(
        QStringLiteral("SELECT FIRST 1 GENERICCODE FROM PROCEDURES WHERE COUNTER>0"));
    const ResultRows uncounted = dm->ibdb.select(
        QStringLiteral("SELECT FIRST 2 GENERICCODE FROM PROCEDURES WHERE COUNTER=0"));
    ASSERT_EQ(counted.rows.size(), 1);
    ASSERT_EQ(uncounted.rows.size(), 2);
    dm->ibdb.execute(QStringLiteral("UPDATE PROCEDURES SET COUNTER=999 WHERE GENERICCODE=?"),
                     {counted.rows[0][0]});
    dm->ibdb.execute(QStringLiteral("UPDATE PROCEDURES SET COUNTER=9 WHERE GENERICCODE=?"),
                     {uncounted.rows[0][0]});
    dm->ibdb.execute(QStringLiteral("UPDATE PROCEDURES SET COUNTER=NULL WHERE GENERICCODE=?"),
                     {uncounted.rows[1][0]});
    dm->config().AddConfig(QStringLiteral("PROCEDURES.COUNTER"), QStringLiteral("01/01/2024"));
    sim.reset();
    ASSERT_TRUE(check().ok());
    // Confirms the recount actually ran, so the comparisons below test it.
    ASSERT_TRUE(sentSql().contains(kThisAccountCount));

    // Expected counts come from the same query on the laboratory. A code missing from it expects 0
    // through value()'s default.
    MemTable counts = labQuery(kThisAccountCount);
    QHash<QString, int> expected;
    for (int row = 0; row < counts.rowCount(); ++row)
        expected.insert(counts.value(row, QStringLiteral("GENERICCODE")).toString(),
                        counts.value(row, QStringLiteral("PCOUNT")).toInt());
    const ResultRows local =
        dm->ibdb.select(QStringLiteral("SELECT GENERICCODE, COUNTER FROM PROCEDURES"));
    for (const QVariantList& row : local.rows) {
        SCOPED_TRACE(row[0].toString().toStdString());
        // No counter is left NULL after a recount.
        ASSERT_FALSE(row[1].isNull());
        EXPECT_EQ(row[1].toInt(), expected.value(row[0].toString(), 0));
    }
}

// A failed price right query is a failure of the check, and it leaves the pass key that was
// already held.
TEST_F(StartupCheck, AFailedPriceRightKeepsThePassKey)
{
    dm->account.PassKey = QStringLiteral("EARLIER");
    sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
               {QStringLiteral("sql"), QStringLiteral("seeprices")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    const StartupCheckReport report = check();
    EXPECT_FALSE(report.priceRight);
    // a failed query is no refusal: it is reported as failed
    EXPECT_TRUE(report.priceRightFailed);
    EXPECT_FALSE(report.ok());
    EXPECT_TRUE(report.failed.join(QLatin1Char('\n')).contains(QStringLiteral("price right")));
    EXPECT_EQ(dm->account.PassKey, QStringLiteral("EARLIER"));
    // Both notices are compared verbatim, in this order.
    EXPECT_EQ(
        noticeTexts(),
        (QStringList{QStringLiteral("Connection Fail / Try later"),
                     QStringLiteral("Check your internet conecction port 443. / Try later")}));
}

// A version panel is offered only when the offered version differs from 10.0 and the address is
// one of the https ones. An empty offered version still differs, so its panel shows an empty new
// version. An empty address, a file: address or a javascript: address gives no panel.
TEST_F(StartupCheck, ANewVersionIsOfferedOnlyWithAWebAddress)
{
    const struct
    {
        const char* offered;
        const char* address;
        const char* line; // nullptr: no panel
    } cases[] = {
        {"10.1", "https://lab.example/kestrova-setup.exe",
         "Current Version 10.0\nNew version available 10.1"},
        {"10.0", "https://lab.example/kestrova-setup.exe", nullptr},
        {"10.1", "", nullptr},
        {"", "https://lab.example/setup", "Current Version 10.0\nNew version available "},
        {"10.1", "file:///tmp/setup.sh", nullptr},
        {"10.1", "javascript:alert(1)", nullptr},
    };
    // Each case overwrites both laboratory settings before its check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='%1' WHERE VARNAME='PROGRAM.VERSION';"
                                 "UPDATE CONFIG SET VARVALUE='%2' WHERE VARNAME='UPDATE.URL';")
                      .arg(QString::fromLatin1(c.offered), QString::fromLatin1(c.address)));
        const StartupCheckReport report = check();
        EXPECT_EQ(report.newVersion.has_value(), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(report.newVersion.value_or(QString()), QString::fromLatin1(c.line));
        }
    }
}

// With PROCEDURES.FORCED set to T, a start whose versions are current still reloads departments
// and catalogue and recounts. That restores the deleted 1003 and brings the table back to 318
// rows.
TEST_F(StartupCheck, AForcedUpdateReloadsAtEveryStart)
{
    ASSERT_TRUE(check().ok());
    labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='T' WHERE VARNAME='PROCEDURES.FORCED';"));
    execute(QStringLiteral("DELETE FROM PROCEDURES WHERE GENERICCODE='1003'"));
    sim.reset();
    const StartupCheckReport report = check();
    EXPECT_TRUE(report.ok()) << report.failed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sentContaining(QStringLiteral("FROM DEPTS")), 1);
    EXPECT_EQ(sentContaining(QStringLiteral("WEB_PROCEDURES")), 1);
    EXPECT_TRUE(sentSql().contains(kThisAccountCount));
    EXPECT_EQ(localCount(QStringLiteral("PROCEDURES")), 318);
}

// The modified-procedures file grows when the new catalogue version starts with a date. The
// laboratory's procedures modified since that date are appended. A version without a date starts
// the file again from the full catalogue.
TEST_F(StartupCheck, ModifiedProceduresCollectTheChangesSinceTheVersionDate)
{
    ASSERT_TRUE(check().ok());
    const QString file = folder.file(QStringLiteral("MODIFIED_PROCEDURES.XML"));
    // Counts the laboratory's procedures modified in the last 100 days; the test needs at least
    // one.
    MemTable since = labQuery(QStringLiteral(
        "SELECT COUNT(*) AS N FROM WEB_PROCEDURES WHERE MODIFIED >= CURRENT_DATE - 100"));
    since.open();
    const int changed = int(since.asInteger(QStringLiteral("N")));
    ASSERT_GT(changed, 0);
    // a new version whose date lies 100 days back: those changes are appended
    MemTable date = labQuery(QStringLiteral("SELECT CURRENT_DATE - 100 AS D FROM RDB$DATABASE"));
    date.open();
    const QString versionDate =
        date.fieldValue(QStringLiteral("D")).toDate().toString(QStringLiteral("MM/dd/yyyy"));
    labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='%1 catalogue 48' WHERE VARNAME="
                             "'PROCEDURES.VERSION';")
                  .arg(versionDate));
    ASSERT_TRUE(check().ok());
    MemTable collected;
    collected.loadFromFile(file);
    // The 318 rows already in the file plus the changed ones appended.
    EXPECT_EQ(collected.rowCount(), 318 + changed);

    // a version without a date starts the file again
    labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='catalogue 49' WHERE VARNAME="
                             "'PROCEDURES.VERSION';"));
    ASSERT_TRUE(check().ok());
    collected.loadFromFile(file);
    // Back to one row per procedure: 318.
    EXPECT_EQ(collected.rowCount(), 318);
}
