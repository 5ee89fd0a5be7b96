// Label printing from the command line: label-test, labels, bag.
#include "CliCommand.h"
#include "CliDatabase.h"
#include "app/ConfigStore.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "printing/LabelOperations.h"
#include "app/labeldriver/Tagwell.h"

#include <QGuiApplication>
#include <memory>

namespace {

// Drawing labels needs fonts, which only a GUI application provides.
void requireGraphics(const QString& driver)
{
    // Only a driver name starting with G draws; E and Z pass. A plain QCoreApplication, which is
    // not a QGuiApplication, makes this throw before any label is made.
    if (driver.startsWith(QLatin1Char('G')) &&
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw KestrovaError(QStringLiteral(
            "The graphic driver cannot draw labels in this tool; use the E or Z driver."));
}

// Everything the label operations read, on the program folder's database.
struct LabelRun
{
    // Fields are built in declaration order: the database opens first, config reads it, and
    // sources binds config, db, printer and clock. Moving a field below sources would hand it an
    // unbuilt object.
    std::unique_ptr<Database> db = openProgramDatabase();
    ConfigStore config{*db};
    SystemClock clock;
    TTagwell printer{programFolder()};
    LabelSources sources{
        config,
        *db,
        printer,
        clock,
        {config.GetConfig(Config::UserAccount), config.GetConfig(Config::UserName)}};

    // Runs in the body, after the database is open and config is built, so a missing database
    // fails before the driver check.
    LabelRun() { requireGraphics(config.GetConfig(Config::BarcodeDriver)); }
};

const QString kLabelTestUsage = QStringLiteral("label-test [--driver E|Z|G] [--printer NAME]");

int runLabelTest(const QCommandLineParser& parser, const QStringList&)
{
    if (!parser.positionalArguments().isEmpty())
        throw KestrovaError(QStringLiteral("usage: ") + kLabelTestUsage);
    // the last one counts when an option is given twice
    const QString driver = parser.values(QStringLiteral("driver"))
                               .value(parser.values(QStringLiteral("driver")).size() - 1);
    const QString printerName = parser.values(QStringLiteral("printer"))
                                    .value(parser.values(QStringLiteral("printer")).size() - 1);
    // The label printer's settings from the program folder's configuration
    // when there is a database, else the defaults.
    LabelSettings settings = LabelSettings::defaults();
    // Used when there is no database or no user name is configured.
    LabelAccount account{QStringLiteral("0000"), QStringLiteral("KESTROVA TEST LABEL")};
    // Without a database the defaults are kept, so label-test works on a folder that has none.
    if (programDatabaseExists()) {
        auto db = openProgramDatabase();
        ConfigStore config(*db);
        settings = LabelSettings::read(config);
        const QString name = config.GetConfig(Config::UserName);
        // Only a non-empty name replaces the test account; an account number alone does not.
        if (!name.isEmpty())
            account = {config.GetConfig(Config::UserAccount), name};
    }
    // The options are applied after the configuration is read, so --driver and --printer win over
    // the stored values.
    if (!driver.isEmpty())
        settings.driver = driver;
    if (!printerName.isEmpty())
        settings.printer = printerName;
    // Checked against the final driver: --driver G fails in this tool even when the configuration
    // says E.
    requireGraphics(settings.driver);

    LabelPatient patient;
    patient.rlabid = QStringLiteral("00TEST01");
    patient.patname = QStringLiteral("TEST, LABEL");
    patient.exlabid = QStringLiteral("EXT-0");
    patient.ss = QStringLiteral("0");
    patient.sex = QStringLiteral("F");
    patient.age = QStringLiteral("30");
    patient.ageu = QStringLiteral("Y");
    TTagwell printer(programFolder());
    // The test patient's rlabid is passed again as the last argument. The procedure lines go as
    // one quoted, comma-ended list.
    PrintSpecimenLabelOn(printer, settings, account, patient, QStringLiteral("TS"),
                         QStringLiteral("A"), QStringLiteral("\"TEST PROCEDURE\",\"SECOND LINE\","),
                         patient.rlabid);
    // For a G driver, the printer object's current printer is named; otherwise the given name, or
    // "the default printer" when it is empty.
    const QString target = settings.driver.startsWith(QLatin1Char('G'))
                               ? printer.currentPrinter()
                               : (settings.printer.isEmpty() ? QStringLiteral("the default printer")
                                                             : settings.printer);
    cliOut(QStringLiteral("test label sent to %1 (driver %2)").arg(target, settings.driver));
    return 0;
}

int runLabels(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    bool ok = false;
    // Exactly one argument that parses as an int is accepted; "labels 12a" or two arguments leave
    // ok false and give the usage error.
    const int labId = args.size() == 1 ? args[0].toInt(&ok) : 0;
    if (!ok)
        throw KestrovaError(QStringLiteral("usage: labels LABID"));
    // The database opens only after the arguments are checked, so a usage error touches no
    // database.
    LabelRun run;
    const ResultRows rows =
        run.db->select(QStringLiteral("SELECT PAT_IDX FROM PATFILE WHERE LABID=?"), {labId});
    // No row, or a null PAT_IDX, means no patient has that LabID.
    if (rows.isEmpty() || rows.value(0, QStringLiteral("PAT_IDX")).isNull())
        throw KestrovaError(QStringLiteral("There is no patient with LabID %1.").arg(labId));
    const LabelPatient patient =
        ReadLabelPatient(*run.db, rows.value(0, QStringLiteral("PAT_IDX")).toInt());
    // The count printed is worked out here from the same barcode groups, apart from the printing
    // itself.
    const qsizetype count =
        SpecimenLabelRequests(ReadBarcodeGroups(*run.db, patient.patIdx)).size();
    PrintPatientLabels(run.sources, patient);
    cliOut(QStringLiteral("%1 specimen label(s) of %2 (%3) printed")
               .arg(count)
               .arg(patient.rlabid, patient.patname));
    return 0;
}

int runBag(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    // ok starts true for one or two arguments, and with two, toInt overwrites it. "bag A17 3"
    // gives 3 and "bag A17 x" fails. For "bag" with no argument, !ok short-circuits before args[0]
    // is read, and "bag A17 0" fails on count < 1.
    bool ok = args.size() == 1 || args.size() == 2;
    const int count = args.size() == 2 ? args[1].toInt(&ok) : 1;
    if (!ok || count < 1 || args[0].isEmpty())
        throw KestrovaError(QStringLiteral("usage: bag ORDERID [COUNT]"));
    LabelRun run;
    // One PrintBagLabels call per count: COUNT 3 makes three calls.
    for (int i = 0; i < count; ++i)
        PrintBagLabels(run.sources, args[0]);
    cliOut(QStringLiteral("%1 bag label(s) for order %2 printed").arg(count).arg(args[0]));
    return 0;
}

// freeText is false, so --driver and --printer are read as options.
CliRegistration labelTest(
    QStringLiteral("label-test"),
    {kLabelTestUsage,
     QStringLiteral("print a test specimen label with the label printer's settings (or the ones "
                    "given)"),
     runLabelTest,
     [](QCommandLineParser& p) {
         p.addOption({QStringLiteral("driver"),
                      QStringLiteral("E (EPL), Z (ZPL) or G (drawn) instead of BARCODE.DRIVER"),
                      QStringLiteral("E|Z|G")});
         p.addOption({QStringLiteral("printer"),
                      QStringLiteral("the printer instead of BARCODE.PRINTER"),
                      QStringLiteral("NAME")});
     },
     false});
// freeText stays true, so "labels -5" reaches runLabels as text, parses as -5 and is looked up.
CliRegistration labels(QStringLiteral("labels"),
                       {QStringLiteral("labels LABID"),
                        QStringLiteral("print the specimen labels of a patient"), runLabels,
                        [](QCommandLineParser& p) {
                            p.addPositionalArgument(QStringLiteral("LABID"),
                                                    QStringLiteral("the patient's LabID"));
                        }});
// freeText stays true, so an ORDERID beginning with "-" is kept as text.
CliRegistration bag(QStringLiteral("bag"),
                    {QStringLiteral("bag ORDERID [COUNT]"),
                     QStringLiteral("print COUNT (default 1) sample-bag labels for an order id"),
                     runBag, [](QCommandLineParser& p) {
                         // Declared for --help; runBag checks the count of arguments itself.
                         p.addPositionalArgument(QStringLiteral("ORDERID"),
                                                 QStringLiteral("the order id on the labels"));
                         p.addPositionalArgument(QStringLiteral("COUNT"),
                                                 QStringLiteral("how many labels (default 1)"),
                                                 QStringLiteral("[COUNT]"));
                     }});

} // namespace
