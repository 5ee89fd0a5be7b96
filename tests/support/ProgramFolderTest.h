#pragma once

#include "TestFolder.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

// A program folder with a real database, ready for one test: KESTROVA_HOME
// points at a fresh folder that holds DEPLOYMENT.INI with the test
// database's login and a copy of the template database (the db/ scripts)
// as WEBDAV_NEW.FDB. A test arranges its data on that database (database(),
// setConfig) before it starts anything on the folder.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Rewrites DEPLOYMENT.INI: the database login, then the sections given
    // ("[Workstation]\nNumber=12\n").
    void writeDeployment(const QString& moreSections = QString());

    // The folder's WEBDAV_NEW.FDB, opened on first use; closeDatabase before
    // replacing the file.
    Database& database();
    void closeDatabase() { db_.close(); }
    // A configuration key of the folder's database, as the program stores it
    // (a key of the workstation: the folder's own value).
    void setConfig(const QString& key, const QString& value, const QString& text = QString());
    // Statements on the folder's database, committed at once.
    void execute(const QString& sql, const QVariantList& values = {});

    TestFolder folder;

private:
    Database db_;
};
