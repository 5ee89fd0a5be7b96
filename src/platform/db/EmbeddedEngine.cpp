#include "platform/db/EmbeddedEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemFolder()
{
    const QString custom = qEnvironmentVariable("KESTROVA_FIREBIRD_SYSTEM_DIR");
    return custom.isEmpty() ? QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0") : custom;
}

QString madeFolder;

// A folder only this user can change: the engine loads its plugins from
// it, so nobody else may place files there.
bool privateFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    struct stat st
    {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::chmod(native.constData(), 0700) != 0)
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

void prepare()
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
