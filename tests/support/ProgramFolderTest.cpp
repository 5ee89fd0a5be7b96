/*
 * Prepares a program folder for each test. SetUp writes DEPLOYMENT.INI with the test login and
 * installs the database, and the other helpers reach that database through one connection opened
 * on first use.
 */
#include "ProgramFolderTest.h"

#include "app/ConfigStore.h"

void ProgramFolderTest::SetUp()
{
    writeDeployment();
    folder.installDatabase();
}

void ProgramFolderTest::writeDeployment(const QString& moreSections)
{
    // The whole file is replaced on each call, with the given sections appended verbatim after
    // [Database].
    folder.write(QStringLiteral("DEPLOYMENT.INI"),
                 (QStringLiteral("[Database]\nUser=%1\nPassword=%2\n")
                      .arg(testDatabaseUser(), testDatabasePassword()) +
                  moreSections)
                     .toUtf8());
}

Database& ProgramFolderTest::database()
{
    // The check also reopens after closeDatabase, for instance once a test has replaced the file.
    if (!db_.isOpen())
        openTestDatabase(db_, folder.file(QStringLiteral("WEBDAV_NEW.FDB")));
    return db_;
}

void ProgramFolderTest::setConfig(const QString& key, const QString& value, const QString& text)
{
    // through the store, so that a key of the workstation lands where the
    // program folder's workstation reads it
    ConfigStore(database()).AddConfig(key, value, text);
}

void ProgramFolderTest::execute(const QString& sql, const QVariantList& values)
{
    database().execute(sql, values);
}
