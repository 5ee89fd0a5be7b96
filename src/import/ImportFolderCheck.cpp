/*
 * Decides whether a folder may serve as the import folder, and splits and matches search masks.
 * CheckImportFolder refuses empty and relative paths. It then resolves the candidate, the program
 * folder and the archive folder through realFolder, and refuses the candidate when it equals or
 * contains either of the other two.
 */
#include "import/ImportFolderCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// The folder as the file system knows it: links resolved when it exists.
QString realFolder(const QString& folder)
{
    // canonicalFilePath is empty for a path that does not exist, so the absolute path is used
    // instead; cleanPath then drops a trailing slash and resolves "..".
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

bool isSameOrAbove(const QString& folder, const QString& other)
{
    if (folder == other)
        return true;
    // The slash keeps siblings apart: "/data/in" is not taken as above "/data/inbox", only as
    // above "/data/in/x".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return other.startsWith(prefix);
}
} // namespace

ImportMask SplitImportMask(const QString& mask)
{
    const qsizetype slash = mask.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), mask};
    return {mask.left(slash + 1), mask.mid(slash + 1)};
}

bool MatchesImportPattern(const QString& name, const QString& pattern)
{
    // These shortcuts also accept names without a dot, which a literal "*.*" wildcard would
    // reject.
    if (pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*") || pattern.isEmpty())
        return true;
    // The wildcard expression is anchored, so the pattern must match the whole name.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

ImportFolderCheck CheckImportFolder(const QString& folder, const QString& programFolder,
                                    const QString& archiveFolder)
{
    if (folder.trimmed().isEmpty())
        return {false, QStringLiteral("No import folder is set (IMPORT.DIR is empty).")};
    if (QDir::isRelativePath(folder))
        return {false, QStringLiteral("The import folder \"%1\" is not a full path.").arg(folder)};
    const QString target = realFolder(folder);
    for (const QString& kept : {realFolder(programFolder), realFolder(archiveFolder)})
        if (isSameOrAbove(target, kept))
            return {false,
                    QStringLiteral("The import folder \"%1\" may not be the program folder, the "
                                   "folder of imported files or a folder above them.")
                        .arg(folder)};
    return {true, {}};
}
