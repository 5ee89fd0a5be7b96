// A program folder whose SERVER.TXT names a database on a Firebird server
// (the test rig's own server).
#include "RigServer.h"
#include "TestFolder.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QFile>
#include <gtest/gtest.h>

// Workstations that start on an older database on the server: the first
// upgrades it, the next finds nothing to do, and neither needs a local file.
TEST(ServerDatabase, OlderDatabaseIsUpgradedOnceWithoutALocalFile)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("older"), true);
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};

    TestFolder first;
    RigServer::useIn(first, spec, QStringLiteral("1"));
    const auto dmFirst = StartedContext(prompts, clock);
    EXPECT_TRUE(dmFirst->SchemaUpgraded);
    EXPECT_EQ(dmFirst->ibdb.databaseName(), spec);

    TestFolder second;
    RigServer::useIn(second, spec, QStringLiteral("2"));
    const auto dmSecond = StartedContext(prompts, clock);
    EXPECT_FALSE(dmSecond->SchemaUpgraded);

    EXPECT_EQ(dmSecond->ibdb
                  .select(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                         "RDB$RELATION_NAME = 'PATFILE' AND RDB$FIELD_NAME "
                                         "IN ('INSID', 'RLABID', 'HL7ZE')"))
                  .rows[0][0]
                  .toInt(),
              3);
    for (const TestFolder* folder : {&first, &second})
        EXPECT_FALSE(QFile::exists(folder->file(TDM::LocalDatabaseName())));
}
