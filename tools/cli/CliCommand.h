#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// The command table of kestrova-cli. Each command file registers its
// commands with a static CliRegistration; main() looks the first argument
// up here. A command returns the process exit code; errors are thrown as
// KestrovaError and printed by main().
struct CliCommand
{
    QString usage;   // "hl7 FILE [PATH...]"
    QString summary; // one line for --help
    std::function<int(const QStringList& args)> run;
};

std::map<QString, CliCommand>& cliCommands();

struct CliRegistration
{
    CliRegistration(const QString& name, CliCommand command)
    {
        cliCommands()[name] = std::move(command);
    }
};

// Output helpers: UTF-8 to stdout / stderr with a line end.
void cliOut(const QString& line);
void cliErr(const QString& line);
