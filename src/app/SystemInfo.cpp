/*
 * Reads the host name and the current user's name, each cut to 253 characters.
 */
#include "app/SystemInfo.h"

#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

QString ComputerName()
{
    return QSysInfo::machineHostName().left(253).trimmed().toUpper();
}

QString WindowsUserName()
{
    QString name = qEnvironmentVariable("USER");
    // Falls back to the password entry of the real user id.
    if (name.isEmpty())
        if (const passwd* pw = getpwuid(getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    return name.left(253).trimmed();
}
