// The embedded engine's lock folder, and which database files a user may
// open with it: only files in folders of the user's own, so that one file
// never has its locks in two folders.
#include "platform/db/EmbeddedEngine.h"

#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kOtherUser = 65534; // nobody

struct FolderCase
{
    const char* name;
    mode_t mode;
    bool otherOwner;     // the folder belongs to another user (needs root)
    const char* refusal; // a part of it; null: the file may be opened
};

} // namespace

TEST(EmbeddedEngine, OnlyFilesInTheUsersOwnFoldersAreOpened)
{
    const FolderCase cases[] = {
        {"own, private", 0700, false, nullptr},
        {"own, readable by others", 0755, false, nullptr},
        {"own, writable by the group", 0770, false, "can be written by other users"},
        {"own, writable by everybody", 0777, false, "can be written by other users"},
        {"own, sticky and writable by everybody", 01777, false, "can be written by other users"},
        {"another user's", 0755, true, "belongs to the user nobody"},
        {"another user's, shared with the group", 02770, true, "belongs to the user nobody"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0) {
            std::cout << "(" << c.name << ": needs root to give a folder to another user)\n";
            continue;
        }
        TestFolder folder;
        const QString sub = folder.file(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkdir(sub));
        const QByteArray native = QFile::encodeName(sub);
        const QString file = sub + QStringLiteral("/WEBDAV_NEW.FDB");
        if (c.otherOwner) {
            ASSERT_EQ(::chown(native.constData(), kOtherUser, kOtherUser), 0);
        }
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);

        const QString refusal = EmbeddedDatabaseRefusal(file);
        if (!c.refusal) {
            EXPECT_EQ(refusal, QString());
            Database::create(file, testDatabaseUser(), testDatabasePassword());
            Database db;
            openTestDatabase(db, file);
            EXPECT_EQ(db.select(QStringLiteral("SELECT 1 FROM RDB$DATABASE")).rows.size(), 1);
            continue;
        }
        EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
        // the refusal says what to do instead
        EXPECT_TRUE(refusal.contains(QStringLiteral("~/.local/share/kestrova")));
        EXPECT_TRUE(refusal.contains(QStringLiteral("SERVER.TXT")));
        // creating and opening end with it, and nothing is made
        for (const auto& attempt :
             {std::function<void()>(
                  [&] { Database::create(file, testDatabaseUser(), testDatabasePassword()); }),
              std::function<void()>([&] {
                  Database db;
                  openTestDatabase(db, file);
              })}) {
            try {
                attempt();
                ADD_FAILURE() << "the database was not refused";
            } catch (const KestrovaError& e) {
                EXPECT_EQ(e.text(), refusal);
            }
        }
        EXPECT_FALSE(QFile::exists(file));
    }
    // a folder that is not there is left to the engine's own message
    EXPECT_EQ(EmbeddedDatabaseRefusal(QStringLiteral("/nowhere/at/all/k.fdb")), QString());
}

// Every process of the user takes the same folder of its own for the
// engine's locks, never the shared /tmp/firebird.
TEST(EmbeddedEngine, LocksGoToAPrivateFolderOfTheUser)
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK") && EmbeddedLockFolder().isEmpty())
        GTEST_SKIP() << "FIREBIRD_LOCK was set for this run";
    PrepareEmbeddedEngine();
    const QString lock = EmbeddedLockFolder();
    ASSERT_FALSE(lock.isEmpty());
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), lock);
    EXPECT_TRUE(lock.endsWith(QStringLiteral("/kestrova/firebird-lock")) ||
                lock.endsWith(QStringLiteral("/kestrova-firebird-lock-%1").arg(::getuid())))
        << lock.toStdString();
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(lock).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // a database opened here has its locks there
    TestFolder folder;
    const QString file = folder.file(QStringLiteral("locks.fdb"));
    Database::create(file, testDatabaseUser(), testDatabasePassword());
    Database db;
    openTestDatabase(db, file);
    EXPECT_FALSE(QDir(lock).entryList({QStringLiteral("fb_lock_*")}, QDir::Files).isEmpty())
        << QDir(lock).entryList().join(QLatin1Char(' ')).toStdString();
}
