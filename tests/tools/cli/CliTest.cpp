// kestrova-cli as an administrator runs it: each command's output on a
// program folder with a real database, the laboratory simulator and the
// rig's CUPS queues. KESTROVA_CLI names another build of the tool to hold
// against the same expectations.
#include "LabsimProcess.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "ProgramFolderTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Holds the result of one run of the tool: its exit code and both output streams decoded as UTF-8,
// as cliWithInput fills them from the finished process.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// This fixture runs the command-line tool as a child process on the test's program folder and
// compares its output streams and exit code with what each command must give. Its helpers seed the
// local database and point the deployment settings at a laboratory simulator.
class Cli : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The runtime directory sits inside the program folder, so it goes with it, and is made
        // owner-only (read, write and search) before any run, since every child gets it as
        // XDG_RUNTIME_DIR.
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString runtime() const { return folder.file(QStringLiteral("runtime")); }

    // With no input the write channel is closed at once, so a command that asks a question reads
    // end of input straight away.
    CliRun cli(const QStringList& arguments) { return cliWithInput(arguments, QByteArray()); }

    // The same with the text typed on the terminal (the input ends after it).
    CliRun cliWithInput(const QStringList& arguments, const QByteArray& input)
    {
        // The test's own connection is closed before each run, so the tool works on the database
        // file alone.
        closeDatabase();
        QProcess p;
        // The child inherits this process's environment, with KESTROVA_HOME and XDG_RUNTIME_DIR
        // set explicitly to the test's folder and its runtime directory.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KESTROVA_HOME"), folder.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        p.setProcessEnvironment(env);
        // An empty KESTROVA_CLI counts as unset, and the tool built in this tree runs.
        const QString tool = qEnvironmentVariable("KESTROVA_CLI");
        p.start(tool.isEmpty() ? QStringLiteral(KESTROVA_BINARY_DIR "/bin/kestrova-cli") : tool,
                arguments);
        // The whole input is written before the channel closes, so the tool reads exactly these
        // bytes and then end of input; "y\ny\n0\n", for example, answers two questions with y and
        // a third with 0.
        p.write(input);
        p.closeWriteChannel();
        // The wait lasts up to 120000 ms (two minutes); on a timeout the expectation fails with
        // the command line attached, and the run still returns whatever was read.
        EXPECT_TRUE(p.waitForFinished(120000)) << arguments.join(QLatin1Char(' ')).toStdString();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The output and exit code a command must give.
    void expect(const QStringList& arguments, const QString& out, const QString& err = QString(),
                int exitCode = 0)
    {
        // Both streams are compared whole and exactly, trailing newline included, so an empty
        // expected text means that stream must stay empty.
        const CliRun r = cli(arguments);
        const std::string line = arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.out, out) << line;
        EXPECT_EQ(r.err, err) << line;
        EXPECT_EQ(r.exitCode, exitCode) << line;
    }

    // The account 1234 RIVERSIDE and its patient 7, ROE, ANN (00B7C8D9),
    // with one procedure line (CBC).
    void addAccountWithOnePatient()
    {
        // The configuration gets the account number and name. Then come a department, a procedure
        // in it and a patient row with LabID 7, and PROCEDURES_ADD attaches the procedure CBC to
        // LabID 7.
        setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234"));
        setConfig(QStringLiteral("USER.NAME"), QStringLiteral("RIVERSIDE"));
        execute(QStringLiteral("INSERT INTO DEPTS VALUES ('HEM', 'Hematology', 'HE')"));
        execute(QStringLiteral("INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) "
                               "VALUES ('CBC', 'CBC W/DIFF', 'HEM', 'R')"));
        execute(
            QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, RLABID, SEX, AGE, "
                           "AGEU) VALUES (7, 7, 'ROE', 'ANN', '00B7C8D9', 'F', 61, 'Y')"));
        database().executeProcedure(QStringLiteral("PROCEDURES_ADD"), {7, QStringLiteral("CBC")});
    }

    // Deployment settings that reach a simulator, with the login of the
    // account 1234 unless another is given.
    void useLaboratory(const LabsimProcess& sim, const QString& user = LabsimProcess::user(),
                       const QString& password = LabsimProcess::password())
    {
        // %3, the simulator's base address, fills the reports server, the repository server and
        // the maker site, the last with a trailing slash. CaFile takes LabsimProcess::caFile().
        writeDeployment(QStringLiteral("[WebService]\nUser=%1\nPassword=%2\nReportsServer=%3\n"
                                       "RepositoryServer=%3\nMakerSite=%3/\n"
                                       "LabDatabase=127.0.0.1:VELTRAN\nCaFile=%4\n")
                            .arg(user, password, sim.baseUrl(), LabsimProcess::caFile()));
        // The server list is written with CRLF line ends and a single address (MAXADDR=1). Its
        // BACK is the simulator and its WEB.SERVICE the simulator's service path.
        folder.write(QStringLiteral("servers_dns_emp.ini"),
                     QStringLiteral("[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%1\r\nWEB.SERVICE=%2\r\n")
                         .arg(sim.baseUrl(), LabsimProcess::servicePath())
                         .toUtf8());
    }
};

// The config command prints this text on stderr, with exit code 1, for every malformed call
// checked below.
const QString kConfigUsage =
    QStringLiteral("kestrova-cli config: usage: config get KEY [DEFAULT] | config set KEY VALUE | "
                   "config set-secret KEY | config text KEY\n");

TEST_F(Cli, InitAndUpgradeReportWhatTheyDid)
{
    // The folder already holds this database when the test starts, so init leaves it alone, and
    // upgrade finds no step to run.
    const QString db = folder.file(QStringLiteral("WEBDAV_NEW.FDB"));
    expect({QStringLiteral("init")}, db + QStringLiteral(" exists; nothing to do\n"));
    expect({QStringLiteral("upgrade")},
           QStringLiteral("no step ran: the database is up to date\n"));

    // The pre-upgrade database carries only the base schema, so upgrade runs each step in order
    // and prints one line per step, nine in all here.
    folder.installPreUpgradeDatabase();
    expect({QStringLiteral("upgrade")},
           QStringLiteral("step 1 ran\nstep 2 ran\nstep 3 ran\nstep 4 ran\nstep 5 ran\nstep 6 "
                          "ran\nstep 7 ran\nstep 8 ran\nstep 9 ran\n"));

    // Without the database file, upgrade refuses with exit 1 and points at init; init then creates
    // the file and names it.
    QFile::remove(db);
    expect({QStringLiteral("upgrade")}, QString(),
           QStringLiteral("kestrova-cli upgrade: %1 does not exist (run init first)\n").arg(db), 1);
    expect({QStringLiteral("init")}, QStringLiteral("created %1\n").arg(db));
    // get prints the default given as its last argument, none, because the fresh database answers
    // nothing for WEB.SERVICE.
    expect({QStringLiteral("config"), QStringLiteral("get"), QStringLiteral("WEB.SERVICE"),
            QStringLiteral("none")},
           QStringLiteral("none\n"));
}

TEST_F(Cli, ConfigReadsAndWritesKeys)
{
    const QString config = QStringLiteral("config");
    // A successful set prints nothing and exits 0, and the value with a space reaches the database
    // whole, as the get after it shows.
    expect({config, QStringLiteral("set"), QStringLiteral("USER.NAME"),
            QStringLiteral("Riverside Clinic")},
           QString());
    expect({config, QStringLiteral("get"), QStringLiteral("USER.NAME")},
           QStringLiteral("Riverside Clinic\n"));
    expect({config, QStringLiteral("get"), QStringLiteral("NO.KEY"), QStringLiteral("dflt")},
           QStringLiteral("dflt\n"));
    // values that begin with a minus are values, not options
    expect(
        {config, QStringLiteral("set"), QStringLiteral("BARCODE.BCMARGIN"), QStringLiteral("-5")},
        QString());
    expect({config, QStringLiteral("get"), QStringLiteral("BARCODE.BCMARGIN")},
           QStringLiteral("-5\n"));
    // The text value stored through setConfig's third argument is printed unchanged by config
    // text, CRLF line ends included, followed by one newline.
    setConfig(QStringLiteral("INSURANCE.LIST"), QString(), QStringLiteral("MCR=1\r\nBC=2"));
    expect({config, QStringLiteral("text"), QStringLiteral("INSURANCE.LIST")},
           QStringLiteral("MCR=1\r\nBC=2\n"));

    // Each malformed call gets the same usage text and exit 1: no subcommand, get without a key,
    // an unknown subcommand, and set without a value.
    for (const QStringList& wrong :
         {QStringList{config}, QStringList{config, QStringLiteral("get")},
          QStringList{config, QStringLiteral("frob"), QStringLiteral("K")},
          QStringList{config, QStringLiteral("set"), QStringLiteral("K")}})
        expect(wrong, QString(), kConfigUsage, 1);
}

TEST_F(Cli, RulesAndExpressionsWithTheLibraryInForce)
{
    // eval prints the value of its expression, and "-1" is taken as an expression rather than as
    // an option.
    expect({QStringLiteral("eval"), QStringLiteral("1+2")}, QStringLiteral("3\n"));
    expect({QStringLiteral("eval"), QStringLiteral("-1")}, QStringLiteral("-1\n"));
    // rule takes a kind, a value and a rule text. Kind N with the rule x prints 12 back, and kind
    // S with the value abc prints an empty line for the between(len(x),1,2) rule.
    expect({QStringLiteral("rule"), QStringLiteral("N"), QStringLiteral("12"), QStringLiteral("x")},
           QStringLiteral("12\n"));
    expect({QStringLiteral("rule"), QStringLiteral("S"), QStringLiteral("abc"),
            QStringLiteral("between(len(x),1,2)|x|")},
           QStringLiteral("\n"));
    // A kind outside D, I, N and S is refused with the list of kinds and exit 1, and so is eval
    // without an expression.
    expect({QStringLiteral("rule"), QStringLiteral("Q"), QStringLiteral("1"), QStringLiteral("x")},
           QString(),
           QStringLiteral(
               "kestrova-cli rule: KIND is D (date), I (integer), N (number) or S (text)\n"),
           1);
    expect({QStringLiteral("eval")}, QString(),
           QStringLiteral("kestrova-cli eval: usage: eval EXPRESSION\n"), 1);
}

// hl7 with only a file dumps each segment as a section of keys, starting with [MSH]. It ends with
// a [Message] section: the segments in file order with repeats numbered (ORC-1, ORC-2), then each
// repeated segment with its count.
TEST_F(Cli, Hl7PrintsItemsInTheOrderGiven)
{
    const QString file = testDataPath(QStringLiteral("hl7/orm_o01.hl7"));
    const CliRun whole = cli({QStringLiteral("hl7"), file});
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_TRUE(whole.out.startsWith(QStringLiteral("[MSH]\nMSH.1=MSH\n")))
        << whole.out.toStdString();
    EXPECT_TRUE(whole.out.endsWith(QStringLiteral("[Message]\nSegmentList=MSH,PID,NTE,PV1,IN1,"
                                                  "ORC-1,OBR-1,OBX-1,OBX-2,ORC-2,OBR-2,OBX-3,\n"
                                                  "SegmentMult=OBX,ORC,OBR,\nOBX=3\nORC=2\n"
                                                  "OBR=2\n")))
        << whole.out.toStdString();

    // Items print one per line in the order given: PID.5.1, the --list of OBR.4.1, PID.5.2, then
    // the --values joined by the separator "-". That separator is set by -s just before, and "-"
    // is taken as a value, not as an option.
    const CliRun items =
        cli({QStringLiteral("hl7"), file, QStringLiteral("PID.5.1"), QStringLiteral("--list"),
             QStringLiteral("OBR.4.1"), QStringLiteral("PID.5.2"), QStringLiteral("-s"),
             QStringLiteral("-"), QStringLiteral("--values"), QStringLiteral("PID.5.1,PID.5.2"),
             QStringLiteral("--observation"), QStringLiteral("NOSUCH")});
    // Only the first four lines are compared. The list line is taken from the output itself, so
    // for it only its place and its opening quote are checked, and nothing --observation NOSUCH
    // prints is checked.
    EXPECT_EQ(items.out.split(QLatin1Char('\n')).mid(0, 4),
              (QStringList{QStringLiteral("DOE"), items.out.section(QLatin1Char('\n'), 1, 1),
                           QStringLiteral("JOHN"), QStringLiteral("DOE-JOHN")}));
    EXPECT_TRUE(items.out.section(QLatin1Char('\n'), 1, 1).startsWith(QLatin1Char('"')));
    EXPECT_EQ(items.exitCode, 0);

    // An option at the end with no value is refused with the full usage text and exit 1, and a
    // missing file is refused with "no such file".
    expect({QStringLiteral("hl7"), file, QStringLiteral("--list")}, QString(),
           QStringLiteral("kestrova-cli hl7: --list needs a value (usage: hl7 FILE [PATH | --list "
                          "PATH | --observation NAME | [--separator TEXT] --values PATHS]...)\n"),
           1);
    expect({QStringLiteral("hl7"), folder.file(QStringLiteral("none.hl7"))}, QString(),
           QStringLiteral("kestrova-cli hl7: %1: no such file\n")
               .arg(folder.file(QStringLiteral("none.hl7"))),
           1);
}

TEST_F(Cli, LaboratoryCallsPrintTheirOutcome)
{
    LabsimProcess sim;
    useLaboratory(sim);
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234"));
    // check-connection prints the acknowledged address and then the laboratory server it was
    // given.
    expect({QStringLiteral("check-connection")},
           QStringLiteral("%1/veltran/qrx80z.dll/ack answered\nlaboratory server: %2\n")
               .arg(sim.baseUrl(), sim.serviceUrl()));
    // The SQL is split over two arguments and answered as one statement. Each column is as wide as
    // its widest cell or header: DEPTNAME is 14 wide from "Administrative", DEPTID2 is 7. The dash
    // runs cover the space beside the bar, 8 and 15, joined by "+".
    expect({QStringLiteral("query"), QStringLiteral("SELECT DEPTID2, DEPTNAME FROM DEPTS"),
            QStringLiteral("WHERE DEPTID2 IN ('ADMN', 'CHEM') ORDER BY DEPTID2")},
           QStringLiteral("DEPTID2 | DEPTNAME      \n"
                          "--------+---------------\n"
                          "ADMN    | Administrative\n"
                          "CHEM    | Chemistry     \n"
                          "(2 rows)\n"));
    // A script whose WHERE 1=0 changes no row is still accepted, and the reply names the service
    // address.
    expect({QStringLiteral("script"), QStringLiteral("update PATFILE set INSID='X' where 1=0;")},
           QStringLiteral("accepted by %1\n").arg(sim.serviceUrl()));
    // A query the laboratory rejects shows only the generic connection message on stderr, with
    // exit 1 and no detail of the cause.
    expect({QStringLiteral("query"), QStringLiteral("SELECT * FROM NO_SUCH_TABLE")}, QString(),
           QStringLiteral("Connection Fail: Try later\n"), 1);
}

// One clinic's login at the laboratory: it reads the catalogue and its own
// rows, and nothing of another account; it changes nothing but the
// insurance fields of its own patients.
TEST_F(Cli, AnAccountReachesOnlyItsOwnRowsAtTheLaboratory)
{
    LabsimProcess sim;
    // The deployment login and USER.ACCOUNT both use the simulator's second account, so every
    // statement below runs under that account.
    useLaboratory(sim, LabsimProcess::secondUser(), LabsimProcess::secondPassword());
    setConfig(QStringLiteral("USER.ACCOUNT"), QString::number(LabsimProcess::secondAccount()));
    const QString failed = QStringLiteral("Connection Fail: Try later\n");
    const struct
    {
        const char* command;
        QString sql;
        int exitCode;
        QString out; // the output, or a part of it after "~"
    } cases[] = {
        // the auditor's query: its own row alone, the password as a salted hash
        {"query",
         QStringLiteral("SELECT ACCOUNT, REMOTE_USER, LEFT(REMOTE_PASS, 21) AS P FROM "
                        "LABACCOUNTS"),
         0,
         QStringLiteral("ACCOUNT | REMOTE_USER | P                    \n"
                        "--------+-------------+----------------------\n"
                        "2210    | NORTHGATE   | PBKDF2-SHA256$120000$\n(1 row)\n")},
        {"query", QStringLiteral("SELECT COUNT(*) AS N FROM PATFILE WHERE ACCOUNT=1234"), 0,
         QStringLiteral("N\n-\n0\n(1 row)\n")},
        {"query", QStringLiteral("SELECT COUNT(*) AS N FROM WEB_REMOTE_ORDERS WHERE ACCOUNT<>2210"),
         0, QStringLiteral("N\n-\n0\n(1 row)\n")},
        {"query", QStringLiteral("SELECT COUNT(*) AS N FROM PATFILEDAILY WHERE ACCOUNT=1234"), 0,
         QStringLiteral("N\n-\n0\n(1 row)\n")},
        {"query", QStringLiteral("SELECT COUNT(*) AS N FROM REMOTE_PROC_QUOTE(1234)"), 0,
         QStringLiteral("N\n-\n0\n(1 row)\n")},
        {"query", QStringLiteral("SELECT NAME FROM ALL_PATFILE"), 1, QString()},
        {"query", QStringLiteral("DELETE FROM CONFIG"), 1, QString()},
        {"query", QStringLiteral("SELECT 1 FROM RDB$DATABASE; DELETE FROM CONFIG"), 1, QString()},
        // the laboratory's settings that every client copies
        {"script", QStringLiteral("UPDATE CONFIG SET VARVALUE='/tmp' WHERE VARNAME='IMPORT.DIR';"),
         1, QString()},
        {"script", QStringLiteral("update PATFILE SET NAME='X' WHERE LABID=400001;"), 1, QString()},
        {"script",
         QStringLiteral("update PATFILE SET INSID='X' WHERE LABID=400001; DELETE FROM DEPTS;"), 1,
         QString()},
        {"script", QStringLiteral("SET TERM ^ ;\nupdate PATFILE SET INSID='X' WHERE 1=1^"), 1,
         QString()},
        // a correction of another account's patient changes nothing
        {"script", QStringLiteral("update PATFILE SET INSID='X' WHERE LABID=400001;"), 0,
         QStringLiteral("~accepted by")},
    };
    // Each case runs as its own tool call. A refusal must print exactly the generic failure text,
    // so a rejected statement looks the same whatever the reason. A success is compared whole or,
    // after "~", by substring.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const CliRun r = cli({QString::fromLatin1(c.command), c.sql});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        if (c.exitCode != 0)
            EXPECT_EQ(r.err, failed);
        else if (c.out.startsWith(QLatin1Char('~')))
            EXPECT_TRUE(r.out.contains(c.out.mid(1))) << r.out.toStdString();
        else
            EXPECT_EQ(r.out, c.out);
    }
    // The data is read back through the simulator's staff access, outside the account's limits.
    // Patient 400001 keeps its INSID, IMPORT.DIR is not /tmp, and DEPTS still has 13 rows, so
    // neither the refused statements nor the accepted correction changed anything.
    const MemTable untouched = sim.staffQuery(
        QStringLiteral("SELECT (SELECT INSID FROM PATFILE WHERE LABID=400001) AS INSID, (SELECT "
                       "VARVALUE FROM CONFIG WHERE VARNAME='IMPORT.DIR') AS DIR, (SELECT "
                       "COUNT(*) FROM DEPTS) AS DEPTS FROM RDB$DATABASE"));
    EXPECT_EQ(untouched.value(0, QStringLiteral("INSID")).toString(), QStringLiteral("MCR"));
    // IMPORT.DIR may be missing (NULL) or hold any value but the one the refused script tried to
    // write.
    EXPECT_TRUE(untouched.value(0, QStringLiteral("DIR")).isNull() ||
                untouched.value(0, QStringLiteral("DIR")).toString() != QStringLiteral("/tmp"));
    EXPECT_EQ(untouched.value(0, QStringLiteral("DEPTS")).toInt(), 13);

    // its own data and the shared reference data are there
    const CliRun own = cli({QStringLiteral("query"),
                            QStringLiteral("SELECT (SELECT COUNT(*) FROM DEPTS) AS D, (SELECT "
                                           "COUNT(*) FROM WEB_REMOTE_ORDERS) AS O FROM "
                                           "RDB$DATABASE")});
    // Under the account's own login it still counts the 13 shared departments and its one order;
    // the column D is padded to two wide to fit "13".
    EXPECT_EQ(own.out, QStringLiteral("D  | O\n---+--\n13 | 1\n(1 row)\n"));
}

TEST_F(Cli, SyncRunsTheStartupCheckWithoutWindows)
{
    LabsimProcess sim;
    useLaboratory(sim);
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234"));
    // sync prints a line for each item it stores and for each check. Each listed line must appear
    // somewhere in the output, in any order.
    CliRun r = cli({QStringLiteral("sync")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* line :
         {"Updating Procedures...",
          "stored: configuration: ", "stored: departments: 12 departments, version \"2026.11\"",
          "stored: catalogue: 318 procedures, version \"11/30/2026 catalogue 47\"",
          "stored: usage counters (all accounts): ", "stored: account data: 15 keys",
          "laboratory server: ", "prices: the account may see its prices"})
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(line))) << line << "\n"
                                                               << r.out.toStdString();
    // On the healthy run no line reports a failure, and afterwards at least one local procedure
    // has a counter above zero.
    EXPECT_FALSE(r.out.contains(QStringLiteral("failed:")));
    EXPECT_GT(database()
                  .select(QStringLiteral("SELECT COUNT(*) FROM PROCEDURES WHERE COUNTER>0"))
                  .rows[0][0]
                  .toInt(),
              0);

    // the laboratory's configuration or the price right not answered: both
    // are failures, named as such, and the exit code tells
    const struct
    {
        const char* sql;   // the query the laboratory fails
        const char* shown; // a line the command prints
    } faults[] = {
        {"VARSECTION", "failed: configuration: the laboratory's configuration could not be"},
        {"seeprices", "prices: the query failed"},
    };
    // The simulator is reset before each fault, so only one fault is active: a /SELECT request
    // carrying that sql text is answered with status 500.
    for (const auto& f : faults) {
        sim.reset();
        sim.fault({{QStringLiteral("path"), QStringLiteral("/SELECT")},
                   {QStringLiteral("sql"), QString::fromLatin1(f.sql)},
                   {QStringLiteral("status"), QStringLiteral("500")}});
        r = cli({QStringLiteral("sync")});
        EXPECT_EQ(r.exitCode, 1) << f.sql;
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(f.shown))) << f.sql << "\n"
                                                                  << r.out.toStdString();
        // A failed price query must not be reported as the account lacking the right to see
        // prices.
        EXPECT_FALSE(r.out.contains(QStringLiteral("not open to this account"))) << f.sql;
    }
    // The last fault is cleared before the connection case sets its own.
    sim.reset();

    // nothing answers: the check says so and the exit code tells
    sim.fault({{QStringLiteral("path"), QStringLiteral("qrx80z.dll/ack")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    // A failing ack call fails the connection check: the message goes to stderr, the failure line
    // to stdout, and the exit code is 1.
    r = cli({QStringLiteral("sync")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Check Internet connection: Try later")))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("failed: connection: ")));
}

TEST_F(Cli, LabelsGoToTheLabelPrinter)
{
    // The test is skipped where the printing rig with its CUPS queues is missing.
    SKIP_WITHOUT_PRINT_RIG();
    addAccountWithOnePatient();

    // The capture collects the jobs sent to the rig's queues, and each nextJob call takes the next
    // job of the named queue.
    PrintCapture capture;
    // The test label in the Z driver carries the field ^FDTEST, LABEL.
    expect({QStringLiteral("label-test"), QStringLiteral("--driver"), QStringLiteral("Z"),
            QStringLiteral("--printer"), QStringLiteral("LABELS")},
           QStringLiteral("test label sent to LABELS (driver Z)\n"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("^FDTEST, LABEL"));
    // labels prints one specimen label for LabID 7. bag with a count of 2 prints two bag labels,
    // read as two jobs that each name the order.
    expect({QStringLiteral("labels"), QStringLiteral("7")},
           QStringLiteral("1 specimen label(s) of 00B7C8D9 (ROE, ANN) printed\n"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ROE, ANN"));
    expect({QStringLiteral("bag"), QStringLiteral("00B7C8D9"), QStringLiteral("2")},
           QStringLiteral("2 bag label(s) for order 00B7C8D9 printed\n"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00B7C8D9"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00B7C8D9"));

    // An unknown option, an unknown LabID and a bag count of 0 are each refused with exit 1 and
    // nothing on stdout.
    expect({QStringLiteral("label-test"), QStringLiteral("--bogus")}, QString(),
           QStringLiteral("kestrova-cli label-test: usage: label-test [--driver E|Z|G] "
                          "[--printer NAME]\n"),
           1);
    expect({QStringLiteral("labels"), QStringLiteral("99")}, QString(),
           QStringLiteral("kestrova-cli labels: There is no patient with LabID 99.\n"), 1);
    expect({QStringLiteral("bag"), QStringLiteral("X"), QStringLiteral("0")}, QString(),
           QStringLiteral("kestrova-cli bag: usage: bag ORDERID [COUNT]\n"), 1);
}

TEST_F(Cli, EveryCommandDescribesItself)
{
    // With no arguments the tool lists its commands and exits 2, naming both the installed program
    // folder and this run's folder.
    const CliRun list = cli({});
    EXPECT_EQ(list.exitCode, 2);
    // where the program folder is: installed, and for this run
    EXPECT_TRUE(list.out.contains(QStringLiteral("~/.local/share/kestrova")))
        << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("This run's program folder: ") + folder.path() +
                                  QLatin1Char('\n')))
        << list.out.toStdString();
    const QStringList commands{QStringLiteral("bag"),         QStringLiteral("check-connection"),
                               QStringLiteral("config"),      QStringLiteral("eval"),
                               QStringLiteral("hl7"),         QStringLiteral("init"),
                               QStringLiteral("label-test"),  QStringLiteral("labels"),
                               QStringLiteral("new-list"),    QStringLiteral("query"),
                               QStringLiteral("report"),      QStringLiteral("rule"),
                               QStringLiteral("sample-bags"), QStringLiteral("script"),
                               QStringLiteral("send"),        QStringLiteral("upgrade")};
    // Each command must appear on a line indented by two spaces. Both --help and -h must exit 0
    // and print a usage line that lists the help option.
    for (const QString& command : commands) {
        EXPECT_TRUE(list.out.contains(QStringLiteral("\n  ") + command)) << command.toStdString();
        for (const QString& help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const CliRun r = cli({command, help});
            EXPECT_EQ(r.exitCode, 0) << command.toStdString();
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: kestrova-cli ") + command +
                                         QStringLiteral(" [options]")))
                << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("-h, --help"))) << command.toStdString();
        }
    }
    // hl7's help also names --observation with its value.
    const CliRun hl7 = cli({QStringLiteral("hl7"), QStringLiteral("--help")});
    EXPECT_TRUE(hl7.out.contains(QStringLiteral("--observation <NAME>"))) << hl7.out.toStdString();
    // An unknown command exits 2, like the bare list, not 1.
    expect({QStringLiteral("nosuch")}, QString(),
           QStringLiteral("kestrova-cli: unknown command \"nosuch\" (see --help)\n"), 2);
}

TEST_F(Cli, ReportsAsPdfFilesAndOnTheReportPrinter)
{
    addAccountWithOnePatient();
    // Reads a PDF the tool wrote into the folder; a missing file reads as empty.
    const auto pdfFile = [this](const QString& name) {
        QFile f(folder.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    expect({QStringLiteral("report"), QStringLiteral("order-list"), QStringLiteral("--pdf"),
            folder.file(QStringLiteral("list.pdf"))},
           QStringLiteral("order list of 1 page(s) written to %1\n")
               .arg(folder.file(QStringLiteral("list.pdf"))));
    const QString list = pdfText(pdfFile(QStringLiteral("list.pdf")));
    EXPECT_TRUE(list.contains(QStringLiteral("PRELIMINARY PATIENT LIST"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("ROE, ANN")));
    // Writing the order list leaves Last.xml behind, and the final list below reads it once it is
    // copied under an order id.
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Last.xml"))));

    // a final list only for an order id whose list was sent from this folder
    CliRun refused = cli({QStringLiteral("report"), QStringLiteral("order-list"),
                          QStringLiteral("--final"), QStringLiteral("00B7C8D9"),
                          QStringLiteral("--pdf"), folder.file(QStringLiteral("final.pdf"))});
    // No list has been kept for 00B7C8D9 yet, so the final list is refused with exit 1 and no file
    // is written.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("no order list was sent under the order id "
                                                    "00B7C8D9")))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("final.pdf"))));
    // A path-like value is refused as not an order id.
    refused = cli({QStringLiteral("report"), QStringLiteral("order-list"),
                   QStringLiteral("--final"), QStringLiteral("../Last"), QStringLiteral("--pdf"),
                   folder.file(QStringLiteral("final.pdf"))});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("is not an order id")))
        << refused.err.toStdString();

    // the list a send kept under its order id (as the send leaves it)
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("Last.xml")),
                            folder.file(QStringLiteral("Last-00B7C8D9.xml"))));
    // the final list is the kept one, whatever has been entered or listed since
    execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
    // The daily rows are emptied, the surname changed and the procedure added again, then a plain
    // order list is written, so the current data now differs from the kept list.
    execute(QStringLiteral("UPDATE PATFILE SET PLAST = 'LATER'"));
    database().executeProcedure(QStringLiteral("PROCEDURES_ADD"), {7, QStringLiteral("CBC")});
    ASSERT_EQ(cli({QStringLiteral("report"), QStringLiteral("order-list"), QStringLiteral("--pdf"),
                   folder.file(QStringLiteral("later.pdf"))})
                  .exitCode,
              0);
    // The final list comes from the kept file. It carries the old surname, never LATER, and its
    // first barcode is the order id in Code39.
    expect({QStringLiteral("report"), QStringLiteral("order-list"), QStringLiteral("--final"),
            QStringLiteral("00B7C8D9"), QStringLiteral("--pdf"),
            folder.file(QStringLiteral("final.pdf"))},
           QStringLiteral("final order list of 1 page(s) written to %1\n")
               .arg(folder.file(QStringLiteral("final.pdf"))));
    const QByteArray finalPdf = pdfFile(QStringLiteral("final.pdf"));
    const QString finalText = pdfText(finalPdf);
    EXPECT_TRUE(finalText.contains(QStringLiteral("FINAL PATIENT LIST - 00B7C8D9")))
        << finalText.toStdString();
    EXPECT_TRUE(finalText.contains(QStringLiteral("ROE, ANN")));
    EXPECT_FALSE(finalText.contains(QStringLiteral("LATER")));
    EXPECT_TRUE(
        decodeBarcodesInPdf(finalPdf).first().startsWith(QStringLiteral("Code39\t00B7C8D9")));

    expect({QStringLiteral("report"), QStringLiteral("barcode-sheet"), QStringLiteral("--pdf"),
            folder.file(QStringLiteral("sheet.pdf"))},
           QStringLiteral("barcode order sheet of 1 page(s) written to %1\n")
               .arg(folder.file(QStringLiteral("sheet.pdf"))));
    // The barcode sheet is built from the current data, so it shows LATER and today's date as
    // M/d/yyyy. Its PDF417 text joins the fields with "|", and each procedure ends with a comma.
    EXPECT_TRUE(decodeBarcodesInPdf(pdfFile(QStringLiteral("sheet.pdf")))
                    .contains(QStringLiteral("PDF417\t00B7C8D9|7|LATER, ANN|") +
                              QStringLiteral("|61|Y|F|1234|") +
                              QDate::currentDate().toString(QStringLiteral("M/d/yyyy")) +
                              QStringLiteral("||||||||CBC,||||")));

    const QString usage = QStringLiteral(
        "kestrova-cli report: usage: report (order-list [--final ORDERID] | barcode-sheet) "
        "(--pdf FILE | --print)\n");
    // A missing output choice, an unknown report and --final on the barcode sheet all give the
    // same usage text.
    expect({QStringLiteral("report"), QStringLiteral("order-list")}, QString(), usage, 1);
    expect({QStringLiteral("report"), QStringLiteral("summary"), QStringLiteral("--print")},
           QString(), usage, 1);
    expect({QStringLiteral("report"), QStringLiteral("barcode-sheet"), QStringLiteral("--final"),
            QStringLiteral("X"), QStringLiteral("--print")},
           QString(), usage, 1);

    // The printing part needs the rig. The configured name office_laser differs in case from the
    // queue Office_Laser, and the tool prints on that queue and names it as the queue spells it.
    SKIP_WITHOUT_PRINT_RIG();
    setConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("office_laser"));
    PrintCapture capture;
    expect({QStringLiteral("report"), QStringLiteral("barcode-sheet"), QStringLiteral("--print")},
           QStringLiteral("barcode order sheet of 1 page(s) printed on Office_Laser\n"));
    const QByteArray job = capture.nextJob(QStringLiteral("Office_Laser"));
    // The printed job is the PDF itself.
    EXPECT_TRUE(job.startsWith("%PDF"));
    EXPECT_TRUE(pdfText(job).contains(QStringLiteral("LATER, ANN")));
}

} // namespace

TEST_F(Cli, TheOrderListIsSentClearedAndItsBagsPrinted)
{
    SKIP_WITHOUT_PRINT_RIG();
    LabsimProcess sim;
    useLaboratory(sim);
    addAccountWithOnePatient();
    // Both printers point at the LABELS queue, so bag labels and the final list are read from one
    // queue.
    setConfig(QStringLiteral("BARCODE.PRINTER"), QStringLiteral("LABELS"));
    setConfig(QStringLiteral("REPORT.PRINTER"), QStringLiteral("LABELS"));
    PrintCapture capture;

    // the questions on the terminal: No, or no bag, sends nothing
    expect({QStringLiteral("send")}, QStringLiteral("nothing sent\n"),
           QStringLiteral("Send Final List: Send Patients Order List to VOSK\nALL DATA WILL BE "
                          "CLEARED!!! [y/N] "),
           1);
    // With no input, the prompt goes to stderr and the default No sends nothing. Yes to both
    // questions with 0 bags sends nothing either, and no request reaches /ORDER.
    CliRun r = cliWithInput({QStringLiteral("send")}, "y\ny\n0\n");
    EXPECT_EQ(r.out, QStringLiteral("nothing sent: no sample bags\n"));
    EXPECT_EQ(sim.requestsTo(QStringLiteral("/ORDER")).size(), 0);

    // a list that is not accepted stays; the barcode order sheet prints
    sim.fault({{QStringLiteral("path"), QStringLiteral("/ORDER")},
               {QStringLiteral("status"), QStringLiteral("500")},
               {QStringLiteral("times"), QStringLiteral("1")}});
    // /ORDER fails once with status 500 ("times" 1), so this send fails and the next one reaches
    // the simulator; --yes and --bags answer the questions from the command line.
    r = cli({QStringLiteral("send"), QStringLiteral("--yes"), QStringLiteral("--bags"),
             QStringLiteral("2")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.endsWith(QStringLiteral(
        "order 00B7C8D9 not sent\nthe list stays in place; the barcode order sheet was printed\n")))
        << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Connection Fail: Try later")))
        << r.err.toStdString();
    // Even the failed send printed the barcode order sheet as a PDF job.
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"));

    // asked on the terminal: two Yes and the default of one bag
    r = cliWithInput({QStringLiteral("send")}, "y\nyes\n\n");
    // The empty third answer takes the default of one bag. That gives one bag label job, then the
    // final list as a PDF, and the list kept under its order id.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("order 00B7C8D9 confirmed: Confirmation ID : ")))
        << r.out.toStdString();
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00B7C8D9"));
    EXPECT_TRUE(pdfText(capture.nextJob(QStringLiteral("LABELS")))
                    .contains(QStringLiteral("FINAL PATIENT LIST - 00B7C8D9")));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Last-00B7C8D9.xml"))))
        << "the list is kept under its order id";
    // A confirmed send clears PATFILE.
    EXPECT_EQ(database().select(QStringLiteral("SELECT COUNT(*) FROM PATFILE")).rows[0][0].toInt(),
              0);
    // the patients' files are the user's alone, whatever the folder allows
    for (const char* name :
         {"ORDER.XML", "ORDER_SENT.XML", "Last.xml", "BC.xml", "2D.TXT", "LASTORDER.TXT"}) {
        // Each file the send leaves must have no group or other read or write bit, even though
        // copyTemplate gave the database file group rights.
        const QString file = folder.file(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::exists(file)) << name;
        EXPECT_EQ(QFile::permissions(file) &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions())
            << name;
    }

    // the bags again, for the list that was sent
    expect({QStringLiteral("sample-bags"), QStringLiteral("2")},
           QStringLiteral("2 bag label(s) for order 00B7C8D9 printed\n"));
    // sample-bags reprints the bag labels for the list last sent, one job per label.
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00B7C8D9"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00B7C8D9"));
    r = cli({QStringLiteral("send"), QStringLiteral("--yes"), QStringLiteral("--bags"),
             QStringLiteral("1")});
    // A second send with the list now empty is canceled. The exit code is 1, the cancel line goes
    // to stderr, and the barcode sheet is still printed.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out,
              QStringLiteral("Sending Patients Orders...\nnothing to send: no patient with a "
                             "name and procedures\nthe list stays in place; the barcode "
                             "order sheet was printed\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Cancel List Send: OrderID:0000\n")))
        << r.err.toStdString();
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"));

    // a new list: asked first
    execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, RLABID) VALUES "
                           "(8, 8, 'DOE', 'JO', '00B7C8E0')"));
    // Answering n to new-list prints the same line as an empty list and exits 1. --yes then clears
    // the one new patient, and a second --yes finds nothing to clear.
    r = cliWithInput({QStringLiteral("new-list")}, "n\n");
    EXPECT_EQ(r.out, QStringLiteral("NO DATA TO BE CLEARED\n"));
    EXPECT_EQ(r.exitCode, 1);
    expect({QStringLiteral("new-list"), QStringLiteral("--yes")},
           QStringLiteral("order list cleared: 1 patient(s)\n"));
    expect({QStringLiteral("new-list"), QStringLiteral("--yes")},
           QStringLiteral("NO DATA TO BE CLEARED\n"));
}

// A confirmed and cleared list is a successful send even when a paper fails
// to print afterwards: exit 0, the paper named with the command that prints
// it again.
TEST_F(Cli, APaperThatFailsAfterAConfirmedSendIsNamedWithItsCommand)
{
    if (!PrintCapture::available())
        GTEST_SKIP() << PrintCapture::rigMissingText().toStdString();
    LabsimProcess sim;
    useLaboratory(sim);
    addAccountWithOnePatient();
    PrintCapture capture;
    const struct
    {
        const char* name;
        const char* barcodePrinter;
        const char* reportPrinter;
        const char* rlabid;
        QString says;
        QString command; // %1: the order id
    } cases[] = {
        {"bag labels", "No_Such_Printer", "LABELS", "00B7C8D9",
         QStringLiteral("the bag labels were not printed"),
         QStringLiteral("kestrova-cli sample-bags N")},
    };
    // LabID 7 is the patient addAccountWithOnePatient made. Each later case inserts a new patient
    // with the next LabID, since the previous send cleared PATFILE.
    int labId = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (labId > 7) {
            execute(
                QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, RLABID, SEX, "
                               "AGE, AGEU) VALUES (%1, %1, 'ROE', 'BEN', '%2', 'M', 40, 'Y')")
                    .arg(labId)
                    .arg(QString::fromLatin1(c.rlabid)));
            database().executeProcedure(QStringLiteral("PROCEDURES_ADD"),
                                        {labId, QStringLiteral("CBC")});
        }
        ++labId;
        // Printers are set per case, and a queue that does not exist makes that paper fail after
        // the send.
        setConfig(QStringLiteral("BARCODE.PRINTER"), QString::fromLatin1(c.barcodePrinter));
        setConfig(QStringLiteral("REPORT.PRINTER"), QString::fromLatin1(c.reportPrinter));
        const CliRun r = cli({QStringLiteral("send"), QStringLiteral("--yes"),
                              QStringLiteral("--bags"), QStringLiteral("1")});
        // Once the order is confirmed the run exits 0, and the output names the failed paper and
        // the command that prints it again.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString orderId = QString::fromLatin1(c.rlabid);
        EXPECT_TRUE(r.out.contains(QStringLiteral("order %1 confirmed").arg(orderId)))
            << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(c.says)) << r.out.toStdString();
        // A %1 in the command is replaced by the order id; this case's command has none and is
        // used as written.
        const QString command =
            c.command.contains(QLatin1String("%1")) ? c.command.arg(orderId) : c.command;
        EXPECT_TRUE(r.out.contains(command)) << r.out.toStdString();
        // The list is cleared even though the paper failed.
        EXPECT_EQ(
            database().select(QStringLiteral("SELECT COUNT(*) FROM PATFILE")).rows[0][0].toInt(),
            0);
    }
}
