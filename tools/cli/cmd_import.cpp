// The order import from the command line: one folder run, the same as the
// import page's "Import External Orders".
#include "CliCommand.h"
#include "CliContext.h"
#include "CliDatabase.h"
#include "import/FolderRun.h"
#include "import/ImportFolderSetting.h"
#include "platform/core/Error.h"
#include "platform/core/ProgramFolder.h"

#include <QDir>
#include <cstdio>

namespace {

const QString kUsage = QStringLiteral("import [--auto-print] [FOLDER]");

int runImport(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    if (args.size() > 1)
        throw KestrovaError(QStringLiteral("usage: ") + kUsage);
    requireProgramDatabase();
    CliContext c;
    TDM& dm = c.dm;
    const QString mask = args.isEmpty() ? ImportFolderMask(dm)
                                        : withTrailingSeparator(QDir(args[0]).absolutePath()) +
                                              QStringLiteral("*.*");
    // each line of the import log as it is written
    const FolderRunOutcome outcome =
        ImportFolder(dm, mask, parser.isSet(QStringLiteral("auto-print")), [](const QString& line) {
            cliOut(line);
            std::fflush(stdout);
        });
    // a run that could not start, that stopped on a rule or that left files
    // in the import folder (to be read again) is a failure
    if (outcome.ran && outcome.left > 0)
        cliErr(QStringLiteral("%1 file(s) stay in the import folder; the next run reads them "
                              "again")
                   .arg(outcome.left));
    return outcome.ran && !outcome.stopped && outcome.left == 0 ? 0 : 1;
}

CliRegistration import(
    QStringLiteral("import"),
    {kUsage,
     QStringLiteral("import the order files of a folder (IMPORT.DIR when none is given), printing "
                    "the import log"),
     runImport,
     [](QCommandLineParser& p) {
         p.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("the import folder instead of IMPORT.DIR"),
                                 QStringLiteral("[FOLDER]"));
         p.addOption({QStringLiteral("auto-print"),
                      QStringLiteral("print the labels of each imported patient")});
     },
     false});

} // namespace
