// The hl7 command: shows how the order import reads an HL7 message, so that
// an administrator can write the field map of IMPORT.INI.
#include "CliCommand.h"
#include "import/hl7/Thl7.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"

#include <QFileInfo>

namespace {

const QString kUsage = QStringLiteral(
    "hl7 FILE [PATH | --list PATH | --observation NAME | [--separator TEXT] --values PATHS]...");

QString nextArgument(const QStringList& args, qsizetype& i)
{
    if (i + 1 >= args.size())
        throw KestrovaError(QStringLiteral("%1 needs a value (usage: %2)").arg(args[i], kUsage));
    return args[++i];
}

int runHl7(const QStringList& args)
{
    if (args.isEmpty())
        throw KestrovaError(QStringLiteral("usage: ") + kUsage);
    const QString file = args.first();
    if (!QFileInfo(file).isFile())
        throw KestrovaError(QStringLiteral("%1: no such file").arg(file));

    THL7 parser(programFolder());
    parser.Load(file, true);
    if (!parser.Loaded())
        throw KestrovaError(
            QStringLiteral("%1 is not an HL7 message (it does not hold \"MSH|\")").arg(file));

    if (args.size() == 1) {
        for (const QString& line : parser.lines())
            cliOut(line);
        return 0;
    }

    QString separator = QStringLiteral(" ");
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--list") || arg == QLatin1String("-l"))
            cliOut(parser.GetValueList(nextArgument(args, i)));
        else if (arg == QLatin1String("--observation") || arg == QLatin1String("-o"))
            cliOut(parser.GetObservation(nextArgument(args, i)));
        else if (arg == QLatin1String("--values") || arg == QLatin1String("-v"))
            cliOut(parser.GetValues(nextArgument(args, i), separator));
        else if (arg == QLatin1String("--separator") || arg == QLatin1String("-s"))
            separator = nextArgument(args, i);
        else
            cliOut(parser.GetValue(arg));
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
        runHl7});

} // namespace
