#include "platform/core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

QString withTrailingSeparator(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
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
