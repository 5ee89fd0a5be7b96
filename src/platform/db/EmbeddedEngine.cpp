#include "platform/db/EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemFolder()
{
    const QString custom = qEnvironmentVariable("KESTROVA_FIREBIRD_SYSTEM_DIR");
    return custom.isEmpty() ? QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") : custom;
}

QString madeFolder;
QString madeLockFolder;

// A folder only this user can change: the engine loads its plugins from
// it, so nobody else may place files there. A closed one is not even
// readable by others (the lock files tell which databases are in use).
bool privateFolder(const QString& path, bool closed = false)
{
    if (!QDir().mkpath(path))
        return false;
    struct stat st
    {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    const mode_t open = closed ? (S_IRWXG | S_IRWXO) : (S_IWGRP | S_IWOTH);
    if ((st.st_mode & open) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString chooseFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && privateFolder(cache + QStringLiteral("/kestrova")) &&
        privateFolder(cache + QStringLiteral("/kestrova/firebird")))
        return cache + QStringLiteral("/kestrova/firebird");
    const QString temp = QDir::tempPath() + QStringLiteral("/kestrova-firebird-%1").arg(::getuid());
    return privateFolder(temp) ? temp : QString();
}

// The system's firebird.conf with our mode in place of any mode it sets.
bool writeConfig(const QString& folder)
{
    QFile system(systemFolder() + QStringLiteral("/firebird.conf"));
    QByteArray text;
    if (system.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : system.readAll().split('\n'))
            if (!line.trimmed().toLower().startsWith("servermode"))
                text += line + '\n';
    }
    text += "\n# The program and kestrova-cli share database files.\nServerMode = SuperClassic\n";
    QFile current(folder + QStringLiteral("/firebird.conf"));
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text)
        return true;
    current.close();
    QSaveFile out(folder + QStringLiteral("/firebird.conf"));
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

// Links every other entry of the system folder (messages, plugins,
// character sets, the other .conf files) into the folder.
bool linkSystemEntries(const QString& folder)
{
    const QDir system(systemFolder());
    const QFileInfoList entries =
        system.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QStringLiteral("firebird.conf"))
            continue;
        const QString link = folder + QLatin1Char('/') + entry.fileName();
        const QString target = entry.absoluteFilePath();
        // A link another process made meanwhile is as good as our own; only
        // a wrong entry is replaced.
        if (QFile::link(target, link) || QFileInfo(link).symLinkTarget() == target)
            continue;
        QFile::remove(link);
        if (!QFile::link(target, link) && QFileInfo(link).symLinkTarget() != target)
            return false;
    }
    return true;
}

// The engine keeps the lock files of every database it opens in the folder
// FIREBIRD_LOCK names (else /tmp/firebird, which the first user or the
// Firebird server makes and keeps for itself). Every process of one user
// takes the same private folder, ~/.cache/kestrova/firebird-lock of the
// account's home as the system names it (whatever HOME or XDG_CACHE_HOME
// say, so that a program and a kestrova-cli started from different shells
// agree), else /tmp/kestrova-firebird-lock-UID when the home has no room
// for it. Databases of other users are refused (EmbeddedDatabaseRefusal),
// so no file is ever opened under two lock folders.
QString lockFolder()
{
    const passwd* account = ::getpwuid(::getuid());
    if (account && account->pw_dir && account->pw_dir[0] == '/') {
        const QString cache = QFile::decodeName(account->pw_dir) + QStringLiteral("/.cache");
        if (QFileInfo(cache).isDir() || QDir().mkpath(cache)) {
            const QString folder = cache + QStringLiteral("/kestrova");
            if (privateFolder(folder) &&
                privateFolder(folder + QStringLiteral("/firebird-lock"), true))
                return folder + QStringLiteral("/firebird-lock");
        }
    }
    const QString temp =
        QDir::tempPath() + QStringLiteral("/kestrova-firebird-lock-%1").arg(::getuid());
    return privateFolder(temp, true) ? temp : QString();
}

void prepareLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    madeLockFolder = folder;
}

void prepareConfigFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return;
    if (!QFileInfo(systemFolder() + QStringLiteral("/plugins")).isDir())
        return;
    const QString folder = chooseFolder();
    if (folder.isEmpty() || !linkSystemEntries(folder) || !writeConfig(folder))
        return;
    qputenv("FIREBIRD", QFile::encodeName(folder));
    madeFolder = folder;
}

void prepare()
{
    prepareLockFolder();
    prepareConfigFolder();
}

QString userName(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

} // namespace

void PrepareEmbeddedEngine()
{
    static std::once_flag once;
    std::call_once(once, prepare);
}

QString EmbeddedEngineFolder()
{
    return madeFolder;
}

QString EmbeddedLockFolder()
{
    return madeLockFolder;
}

QString EmbeddedDatabaseRefusal(const QString& databaseFile)
{
    const QString folder = QFileInfo(databaseFile).absolutePath();
    struct stat st
    {};
    // a folder that is not there is named by the engine's own message
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    QString whose;
    if (st.st_uid != ::geteuid())
        whose = QStringLiteral("belongs to the user %1").arg(userName(st.st_uid));
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        whose = QStringLiteral("can be written by other users (chmod go-w when it is yours alone)");
    if (whose.isEmpty())
        return {};
    return QStringLiteral(
               "The database in %1 cannot be used: the folder %2. The embedded database "
               "serves one user's own program folder; a database file opened by several "
               "users would be damaged. Each user of this computer keeps a program folder of "
               "their own (KESTROVA_HOME not set: ~/.local/share/kestrova). For one order "
               "list shared by several users, keep the database on a Firebird server and name "
               "it in SERVER.TXT (README: \"Several workstations on one Firebird server\").")
        .arg(folder, whose);
}
