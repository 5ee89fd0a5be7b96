#include "CliCommand.h"
#include "platform/core/Error.h"
#include "platform/core/ProcessHardening.h"
#include "platform/core/ProgramFolder.h"

#include <QGuiApplication>
#include <cstdio>

std::map<QString, CliCommand>& cliCommands()
{
    static std::map<QString, CliCommand> table;
    return table;
}

void cliOut(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void cliErr(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

namespace {

bool isHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

void printHelp()
{
    cliOut(QStringLiteral("kestrova-cli: administrator's tool for a Kestrova program folder"));
    cliOut(QStringLiteral("The program folder is KESTROVA_HOME, else the folder of this tool. "
                          "Installed, kestrova-cli (like the program) works on the user's own "
                          "~/.local/share/kestrova ($XDG_DATA_HOME/kestrova) unless KESTROVA_HOME "
                          "names another."));
    cliOut(QStringLiteral("This run's program folder: %1").arg(programFolder()));
    cliOut(QString());
    cliOut(QStringLiteral("Commands:"));
    for (const auto& [name, cmd] : cliCommands())
        cliOut(QStringLiteral("  %1\n      %2").arg(cmd.usage, cmd.summary));
    cliOut(QString());
    cliOut(QStringLiteral("kestrova-cli COMMAND --help describes one command."));
}

// The parser's help, with the tool and the command in its usage line.
void printCommandHelp(const QString& name, const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    const QString program = QCoreApplication::arguments().constFirst();
    const qsizetype at = text.indexOf(program);
    if (at >= 0 && at < text.indexOf(QLatin1Char('\n')))
        text.replace(at, program.size(), QStringLiteral("kestrova-cli ") + name);
    std::fputs(text.toUtf8().constData(), stdout);
}

// The command's arguments on a parser that knows its options; false with
// the parser's error text when they do not fit.
bool parseCliArguments(const CliCommand& command, const QStringList& arguments,
                       QCommandLineParser& parser)
{
    parser.setApplicationDescription(command.summary);
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Shows this description of the command.")});
    if (command.declare)
        command.declare(parser);
    QStringList line{QCoreApplication::arguments().constFirst()};
    // Text arguments go to the command as they are, a leading "-" included.
    if (command.freeText && !(arguments.size() == 1 && isHelp(arguments[0])))
        line << QStringLiteral("--");
    line << arguments;
    return parser.parse(line);
}

} // namespace

int main(int argc, char** argv)
{
    // before anything is read or written: no core dump, files for the user alone
    if (const QString problem = HardenProcess(); !problem.isEmpty())
        cliErr(QStringLiteral("kestrova-cli: ") + problem);
    // Drawn labels and reports need fonts and a paint engine, but never a
    // screen: the tool runs on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || isHelp(args[0]) || args[0] == QStringLiteral("help")) {
        printHelp();
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const auto it = cliCommands().find(name);
    if (it == cliCommands().end()) {
        cliErr(QStringLiteral("kestrova-cli: unknown command \"%1\" (see --help)").arg(name));
        return 2;
    }
    const CliCommand& command = it->second;
    try {
        QCommandLineParser parser;
        if (!parseCliArguments(command, args, parser)) {
            // an option at the end that still waits for its value names itself
            if (parser.errorText().startsWith(QLatin1String("Missing value after")))
                throw KestrovaError(
                    QStringLiteral("%1 needs a value (usage: %2)").arg(args.last(), command.usage));
            throw KestrovaError(QStringLiteral("usage: ") + command.usage);
        }
        if (parser.isSet(QStringLiteral("help"))) {
            printCommandHelp(name, parser);
            return 0;
        }
        return command.run(parser, args);
    } catch (const KestrovaError& e) {
        cliErr(QStringLiteral("kestrova-cli %1: %2").arg(name, e.text()));
        return 1;
    } catch (const std::exception& e) {
        cliErr(QStringLiteral("kestrova-cli %1: %2").arg(name, QString::fromUtf8(e.what())));
        return 1;
    }
}
