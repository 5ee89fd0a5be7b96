/*
 * Decides whether the program can start on its database, and words the notice shown when the
 * launcher's preparation of the program folder failed. CheckProgramDatabase tries its cases in a
 * fixed order and returns at the first that settles the answer; PreparationFailedNotice only
 * formats the text it is given.
 */
#include "app/DatabaseCheck.h"

#include "app/Tdm.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/EmbeddedEngine.h"

#include <QDir>
#include <QFileInfo>

DatabaseCheck CheckProgramDatabase(const QString& exeDir)
{
    const QString folder = QDir::toNativeSeparators(exeDir);
    QString spec;
    // An error in reading the folder's choice of database becomes the check's own error text
    // instead of reaching the caller.
    try {
        spec = TDM::ChooseDatabase(exeDir);
    } catch (const KestrovaError& e) {
        return {false, e.text()};
    }
    if (spec.isEmpty())
        return {false, QStringLiteral("SERVER.TXT in %1 names no database: it needs a line "
                                      "SERVER=host:/path/to/database.fdb.")
                           .arg(folder)};
    // A server database is accepted without contacting the server; only a local file is checked
    // further.
    if (Database::namesServer(spec))
        return {true, {}};
    // The refusal is tested before existence, so a file this user may not open is reported with
    // its reason even though it exists.
    if (const QString refusal = EmbeddedDatabaseRefusal(spec); !refusal.isEmpty())
        return {false, refusal};
    if (QFileInfo::exists(spec))
        return {true, {}};
    return {false,
            QStringLiteral("There is no database in %1: the file %2 is missing. Create it with "
                           "\"kestrova-cli init\" (run in that folder, or with KESTROVA_HOME "
                           "pointing at it), then start the program again.")
                .arg(folder, QFileInfo(spec).fileName())};
}

Notice PreparationFailedNotice(const QString& exeDir, const QString& failure)
{
    const QString what = failure.trimmed();
    // A failure made only of blanks yields an empty notice, the sign that nothing failed.
    if (what.isEmpty())
        return {};
    // the launcher hands on a terminal's output: a sane length is enough
    constexpr qsizetype shown = 4000;
    return {QStringLiteral("The program folder could not be prepared"),
            QStringLiteral(
                "Preparing the program folder %1 for its first use failed:\n\n%2\n\n"
                "What to do: the program folder must belong to your own account and be "
                "writable; it is the folder KESTROVA_HOME names, else ~/.local/share/kestrova "
                "in your home folder. Free disk space when the message says the disk is full. "
                "Several users of one computer each keep a program folder of their own; to "
                "share one order list, keep the database on a Firebird server (SERVER.TXT). "
                "Then start the program again, or run \"kestrova-cli init\" in a terminal: "
                "it makes the database and says what fails.")
                .arg(QDir::toNativeSeparators(exeDir),
                     what.size() > shown ? what.left(shown) + QStringLiteral(" ...") : what)};
}
