// The hl7 command: shows how the order import reads an HL7 message, so that
// an administrator can write the field map of IMPORT.INI.
#include "CliCommand.h"
#include "app/hl7/Thl7.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"

#include <QFileInfo>

namespace {

const QString kUsage = QStringLiteral(
    "hl7 FILE [PATH | --list PATH | --observation NAME | [--separator TEXT] --values PATHS]...");

void declareHl7(QCommandLineParser& p)
{
    p.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the HL7 message"));
    p.addPositionalArgument(QStringLiteral("PATH"),
                            QStringLiteral("a value to print, e.g. PID.5.2 or OBR-2.4.1"),
                            QStringLiteral("[PATH...]"));
    p.addOption({{QStringLiteral("l"), QStringLiteral("list")},
                 QStringLiteral("one quoted value per occurrence of the segment"),
                 QStringLiteral("PATH")});
    p.addOption({{QStringLiteral("o"), QStringLiteral("observation")},
                 QStringLiteral("OBX-5 of the first OBX whose OBX-3.2 holds NAME"),
                 QStringLiteral("NAME")});
    p.addOption({{QStringLiteral("v"), QStringLiteral("values")},
                 QStringLiteral("a comma list of paths, their values joined by the separator"),
                 QStringLiteral("PATHS")});
    p.addOption({{QStringLiteral("s"), QStringLiteral("separator")},
                 QStringLiteral("the separator of the --values that follow (default a blank)"),
                 QStringLiteral("TEXT")});
}

// One item of the command line: a path (option empty) or an option with
// its value.
struct Item
{
    QString option;
    QString value;
};

// The items after FILE in the order of the command line; each prints in
// turn, and --separator holds for the --values after it. The parser keeps
// paths and options apart, so every item is found as what a longer piece
// of the command line adds to the parsed one before it.
QList<Item> itemsInOrder(const QStringList& arguments)
{
    QList<Item> items;
    qsizetype paths = 1; // FILE
    qsizetype options = 0;
    for (qsizetype n = 1; n <= arguments.size(); ++n) {
        QCommandLineParser parser;
        declareHl7(parser);
        if (!parser.parse(QStringList{QCoreApplication::arguments().constFirst()} +
                          arguments.mid(0, n)))
            continue; // an option still waiting for its value
        const QStringList positional = parser.positionalArguments();
        const QStringList names = parser.optionNames();
        if (positional.size() > paths) {
            items.append({QString(), positional.last()});
            paths = positional.size();
        } else if (names.size() > options) {
            // the piece ends with the new option, so its value is the latest
            const QString name = names.last();
            items.append({name, parser.values(name).constLast()});
            options = names.size();
        }
    }
    return items;
}

bool isOption(const Item& item, const char* shortName, const char* longName)
{
    return item.option == QLatin1String(shortName) || item.option == QLatin1String(longName);
}

int runHl7(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw KestrovaError(QStringLiteral("usage: ") + kUsage);
    const QString file = positional.first();
    if (!QFileInfo(file).isFile())
        throw KestrovaError(QStringLiteral("%1: no such file").arg(file));

    THL7 hl7(programFolder());
    hl7.Load(file, true);
    if (!hl7.Loaded())
        throw KestrovaError(
            QStringLiteral("%1 is not an HL7 message (it does not hold \"MSH|\")").arg(file));

    const QList<Item> items = itemsInOrder(arguments);
    if (items.isEmpty()) {
        for (const QString& line : hl7.lines())
            cliOut(line);
        return 0;
    }
    QString separator = QStringLiteral(" ");
    for (const Item& item : items) {
        if (isOption(item, "l", "list"))
            cliOut(hl7.GetValueList(item.value));
        else if (isOption(item, "o", "observation"))
            cliOut(hl7.GetObservation(item.value));
        else if (isOption(item, "v", "values"))
            cliOut(hl7.GetValues(item.value, separator));
        else if (isOption(item, "s", "separator"))
            separator = item.value;
        else
            cliOut(hl7.GetValue(item.value));
    }
    return 0;
}

const CliRegistration reg(
    QStringLiteral("hl7"),
    CliCommand{
        kUsage,
        QStringLiteral("parse an HL7 message as the order import does (the parse file hl7.ini of "
                       "the program folder is rewritten). Without paths: print the parse text; "
                       "with paths (PID.5.2, OBR-2.4.1): print one value per path. --list: one "
                       "quoted value per occurrence of the segment; --observation: OBX-5 of the "
                       "first OBX whose OBX-3.2 holds NAME; --values: a comma list of paths joined "
                       "by the separator (default a blank)"),
        runHl7, declareHl7, false});

} // namespace
