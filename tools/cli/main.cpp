#include "CliCommand.h"
#include "platform/core/Error.h"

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

static void printHelp()
{
    cliOut(QStringLiteral("kestrova-cli: administrator's tool for a Kestrova program folder"));
    cliOut(QStringLiteral("The program folder is KESTROVA_HOME, else the folder of this tool."));
    cliOut(QString());
    cliOut(QStringLiteral("Commands:"));
    for (const auto& [name, cmd] : cliCommands())
        cliOut(QStringLiteral("  %1\n      %2").arg(cmd.usage, cmd.summary));
}

int main(int argc, char** argv)
{
    // Drawn labels and reports need fonts and a paint engine, but never a
    // screen: the tool runs on the offscreen platform unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h") ||
        args[0] == QStringLiteral("help")) {
        printHelp();
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const auto it = cliCommands().find(name);
    if (it == cliCommands().end()) {
        cliErr(QStringLiteral("kestrova-cli: unknown command \"%1\" (see --help)").arg(name));
        return 2;
    }
    try {
        return it->second.run(args);
    } catch (const KestrovaError& e) {
        cliErr(QStringLiteral("kestrova-cli %1: %2").arg(name, e.text()));
        return 1;
    } catch (const std::exception& e) {
        cliErr(QStringLiteral("kestrova-cli %1: %2").arg(name, QString::fromUtf8(e.what())));
        return 1;
    }
}
