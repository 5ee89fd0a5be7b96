// Validation rules from the command line: rule, eval.
#include "CliCommand.h"
#include "CliDatabase.h"
#include "app/ConfigStore.h"
#include "app/Tdm.h"
#include "app/validation/ValidationLibrary.h"
#include "ConsolePrompts.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"

namespace {

// VALID.CODE of the program folder's database; empty when there is no
// database yet.
QString configuredLibrary()
{
    // Checked first so that a folder without a database yields empty text instead of an attempt to
    // open one. Load then falls back on its own.
    if (!programDatabaseExists())
        return QString();
    return ConfigStore(*openProgramDatabase()).GetConfigText(Config::ValidCode);
}

// The library in force for the program folder: VALID.CODE, else
// IMPORT.DAT, else the built-in text. IMPORT.DAT is not written.
struct LibraryInForce
{
    // prompts is declared before lib because lib is built with a reference to it, and members are
    // built in declaration order.
    ConsolePrompts prompts;
    ValidationLibrary lib{prompts};
    // Loading in the constructor means every command that creates a LibraryInForce evaluates
    // against a loaded library.
    LibraryInForce() { lib.Load(programFolder(), configuredLibrary(), false); }
};

// Expects KIND, VALUE and RULE in that order. KIND is upper-cased, so "d" is accepted as D.
int runRule(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3)
        throw KestrovaError(QStringLiteral("usage: rule KIND VALUE RULE"));
    const QString kind = args[0].toUpper();
    // The size test is needed because contains also matches longer substrings: "DI" appears in
    // "DINS" but has two letters, so it is refused.
    if (kind.size() != 1 || !QStringLiteral("DINS").contains(kind))
        throw KestrovaError(
            QStringLiteral("KIND is D (date), I (integer), N (number) or S (text)"));
    LibraryInForce library;
    // BuildValidCall makes the call text from the kind letter and RULE, and FillTemplate then puts
    // VALUE into it. The resulting expression is evaluated exactly as eval would evaluate it.
    const QString expression = ValidationLibrary::FillTemplate(
        ValidationLibrary::BuildValidCall(kind[0], args[2]), args[1]);
    // The rule's answer is printed and the exit is always 0. Whether the value passed shows only
    // in the output.
    cliOut(library.lib.Evaluate(expression));
    return 0;
}

// The whole expression must be a single argument, so the shell has to keep it together, for
// example with quotes.
int runEval(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        throw KestrovaError(QStringLiteral("usage: eval EXPRESSION"));
    LibraryInForce library;
    cliOut(library.lib.Evaluate(args[0]));
    return 0;
}

CliRegistration rule(QStringLiteral("rule"),
                     CliCommand{
                         QStringLiteral("rule KIND VALUE RULE"),
                         QStringLiteral("what a validation rule gives for a value (KIND D, I, "
                                        "N or S), with the library in force"),
                         runRule, [](QCommandLineParser& p) {
                             // These positional declarations only feed the help text. runRule
                             // checks the argument count itself.
                             p.addPositionalArgument(QStringLiteral("KIND"),
                                                     QStringLiteral("D (date), I (integer), N "
                                                                    "(number) or S (text)"));
                             p.addPositionalArgument(QStringLiteral("VALUE"),
                                                     QStringLiteral("the value to check"));
                             p.addPositionalArgument(QStringLiteral("RULE"),
                                                     QStringLiteral("the rule as IMPORT.INI "
                                                                    "holds it"));
                         }});
CliRegistration eval(QStringLiteral("eval"),
                     CliCommand{QStringLiteral("eval EXPRESSION"),
                                QStringLiteral("evaluates a script expression with the validation "
                                               "library in force"),
                                runEval, [](QCommandLineParser& p) {
                                    p.addPositionalArgument(
                                        QStringLiteral("EXPRESSION"),
                                        QStringLiteral("a script expression, "
                                                       "e.g. CheckName(\"x\")"));
                                }});

} // namespace
