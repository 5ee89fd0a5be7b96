/*
 * Gives each test its own program folder and a ready database, plus paths into the source tree.
 * TestFolder points KESTROVA_HOME at its temporary directory while it lives, then restores or
 * unsets the variable on destruction. Databases are not built per test. templateDatabase builds
 * one template per script set under the build tree and reuses it while a SHA-256 of the scripts
 * still matches. copyTemplate then copies it into the folder. A static mutex covers threads in one
 * process, and a lock file covers the separate test processes.
 */
#include "TestFolder.h"

#include "app/SchemaUpgrade.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>
#include <gtest/gtest.h>

QString sourcePath(const QString& relative)
{
    // KESTROVA_SOURCE_DIR is joined to the slash by literal concatenation, so it must expand to a
    // string literal; the relative part is appended as given.
    return QStringLiteral(KESTROVA_SOURCE_DIR "/") + relative;
}

QString testDataPath(const QString& relative)
{
    return sourcePath(QStringLiteral("tests/data/") + relative);
}

QString testDatabaseUser()
{
    return QStringLiteral("SYSDBA");
}

QString testDatabasePassword()
{
    return QStringLiteral("masterkey");
}

void openTestDatabase(Database& db, const QString& path)
{
    db.setDatabaseName(path);
    db.setCredentials(testDatabaseUser(), testDatabasePassword());
    db.open();
}

namespace {
// Template databases are made once per test process, in the build tree,
// from the db/ scripts, and copied for every test.
QString templateDatabase(const QStringList& scripts, const QString& name)
{
    // The mutex only orders threads of this process; other test processes are held off by the lock
    // file below.
    static QMutex lock;
    QMutexLocker guard(&lock);
    const QString dir = QStringLiteral(KESTROVA_BINARY_DIR "/test-templates/");
    QDir().mkpath(dir);
    const QString path = dir + name;
    // Each test case runs in its own process: the template is shared between
    // them, guarded by a lock file, and remade when its script changes.
    QLockFile fileLock(path + QStringLiteral(".lock"));
    // A lock older than 120000 ms (two minutes) is taken as left behind by a dead process and may
    // be broken.
    fileLock.setStaleLockTime(120000);
    fileLock.lock();
    // The hash covers the contents of every script in the given order, so editing, adding or
    // reordering a script changes it and forces a rebuild; an unreadable script throws before
    // anything is built.
    QCryptographicHash hasher(QCryptographicHash::Sha256);
    for (const QString& script : scripts) {
        QFile scriptFile(sourcePath(QStringLiteral("db/") + script));
        if (!scriptFile.open(QIODevice::ReadOnly))
            throw KestrovaError(QStringLiteral("cannot read ") + scriptFile.fileName());
        hasher.addData(scriptFile.readAll());
    }
    const QByteArray hash = hasher.result().toHex();
    const QString stamp = path + QStringLiteral(".sha256");
    QFile s(stamp);
    // The template is reused only when the file exists and the stamp matches; the stamp is written
    // after the rename, so an interrupted build is redone on the next call.
    if (QFile::exists(path) && s.open(QIODevice::ReadOnly) && s.readAll() == hash)
        return path;
    s.close();
    // Building goes to a side file, removed first in case an interrupted build left one, so the
    // shared path never holds a half-made template.
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    Database::create(tmp, testDatabaseUser(), testDatabasePassword());
    {
        // The scope closes the connection before the file is removed and renamed.
        Database db;
        openTestDatabase(db, tmp);
        for (const QString& script : scripts)
            ScriptRunner(db).runFile(sourcePath(QStringLiteral("db/") + script));
    }
    // QFile::rename does not overwrite an existing file, so the old template is removed first.
    QFile::remove(path);
    QFile::rename(tmp, path);
    // The stamp file was opened read-only above or not at all; it is reopened for writing and
    // truncated to the new hash.
    if (s.open(QIODevice::WriteOnly | QIODevice::Truncate))
        s.write(hash);
    return path;
}

QString copyTemplate(const QString& from, const QString& to)
{
    // QFile::copy does not overwrite, so an earlier copy is removed first; the permissions are
    // then set to owner and group read and write, whatever the template's mode.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw KestrovaError(QStringLiteral("cannot copy the template database to ") + to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::WriteGroup);
    return to;
}
} // namespace

TestFolder::TestFolder()
{
    // Whether the variable was set is kept apart from its value, so the destructor can tell an
    // empty value from an unset one and restore exactly that.
    hadHome_ = qEnvironmentVariableIsSet("KESTROVA_HOME");
    oldHome_ = qgetenv("KESTROVA_HOME");
    qputenv("KESTROVA_HOME", dir_.path().toUtf8());
}

TestFolder::~TestFolder()
{
    if (hadHome_)
        qputenv("KESTROVA_HOME", oldHome_);
    else
        qunsetenv("KESTROVA_HOME");
}

QString TestFolder::path() const
{
    // The trailing slash lets file() append a name directly.
    return dir_.path() + QLatin1Char('/');
}

void TestFolder::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(file(name));
    // Parent folders of a nested name such as "a/b.txt" are created first.
    QDir().mkpath(QFileInfo(f).absolutePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw KestrovaError(QStringLiteral("cannot write ") + f.fileName());
    f.write(bytes);
}

QByteArray TestFolder::read(const QString& name) const
{
    QFile f(file(name));
    // A missing or unreadable file reads as empty, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList currentSchemaScripts()
{
    // The base script comes first, then upgrade_1.sql up to upgrade_StepCount.sql in ascending
    // order; with a StepCount of 3 the list holds four scripts.
    QStringList scripts{QStringLiteral("schema_base.sql")};
    for (int step = 1; step <= SchemaUpgrade::StepCount; ++step)
        scripts << QStringLiteral("upgrade_%1.sql").arg(step);
    return scripts;
}

QString TestFolder::installDatabase(const QString& name) const
{
    // Every test of the process shares the current.fdb template and gets its own copy under the
    // given name.
    return copyTemplate(templateDatabase(currentSchemaScripts(), QStringLiteral("current.fdb")),
                        file(name));
}

QString TestFolder::installPreUpgradeDatabase(const QString& name) const
{
    // The pre-upgrade template is built from the base script alone, under its own name and stamp.
    return copyTemplate(
        templateDatabase({QStringLiteral("schema_base.sql")}, QStringLiteral("pre-upgrade.fdb")),
        file(name));
}

void TestFolder::installLogos() const
{
    // An existing copy is removed first because QFile::copy does not overwrite it; a failed copy
    // throws std::runtime_error naming the logo.
    for (const QString& logo : {QStringLiteral("VELTRAN2.BMP"), QStringLiteral("VOSK.BMP")}) {
        QFile::remove(file(logo));
        if (!QFile::copy(sourcePath(QStringLiteral("deploy/") + logo), file(logo)))
            throw std::runtime_error("cannot copy the report logo " + logo.toStdString());
    }
}
