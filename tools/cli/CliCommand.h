#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// The command table of kestrova-cli. Each command file registers its
// commands with a static CliRegistration. main() looks the first argument
// up, reads the rest with a QCommandLineParser on which the command has
// declared its options and arguments (so "kestrova-cli COMMAND --help"
// describes every command), and runs it. A command returns the process
// exit code; errors are thrown as KestrovaError and printed by main().
struct CliCommand
{
    QString usage;   // "hl7 FILE [PATH...]": the list of commands and usage errors
    QString summary; // what it does: the list of commands and its --help
    // Runs with the parsed command line (arguments: the command's own
    // arguments as given).
    std::function<int(const QCommandLineParser& parser, const QStringList& arguments)> run;
    // Declares the options and arguments (also for --help).
    std::function<void(QCommandLineParser& parser)> declare = {};
    // The arguments are text (SQL, expressions, values, ids): one that
    // begins with "-" is text, not an option, and only a lone --help asks
    // for help. Commands with options of their own set this to false.
    bool freeText = true;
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
