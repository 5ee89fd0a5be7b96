/*
 * Finds the program folder and builds paths in it. programFolder takes the KESTROVA_HOME variable
 * when it is set, else the executable's folder once a QCoreApplication exists, else the working
 * folder. Each choice passes through withTrailingSeparator, so callers can append a file name
 * directly.
 */
#include "platform/core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString withTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

// Only the path's own folder is listed, files and hidden files but no subfolders; when several
// names differ only in case, the first one listed wins.
QString resolveCaseInsensitive(const QString& path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : names)
        if (n.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    return path;
}

QString programFolder()
{
    const QString home = qEnvironmentVariable("KESTROVA_HOME");
    if (!home.isEmpty())
        return withTrailingSeparator(QDir(home).absolutePath());
    if (QCoreApplication::instance())
        return withTrailingSeparator(QCoreApplication::applicationDirPath());
    return withTrailingSeparator(QDir::currentPath());
}
