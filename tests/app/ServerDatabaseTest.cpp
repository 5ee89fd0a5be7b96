// A program folder whose SERVER.TXT names a database on a Firebird server
// (the test rig's own server).
#include "RigServer.h"
#include "TestFolder.h"
#include "app/SchemaUpgrade.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "app/UpgradeLock.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/ScriptedPrompts.h"

#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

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

// Workstations that start on an older database at the same moment: one
// upgrades it, the others wait for it and then find nothing to do; none
// meets an error.
TEST(ServerDatabase, WorkstationsUpgradingAtOnceTakeTurns)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("upgrade-race"), true);
    constexpr int kWorkstations = 3;
    QList<int> ran[kWorkstations];
    QString errors[kWorkstations];
    QSemaphore ready;
    QSemaphore go;
    std::vector<std::thread> workstations;
    for (int w = 0; w < kWorkstations; ++w)
        workstations.emplace_back([&, w] {
            ready.release();
            go.acquire();
            try {
                ran[w] =
                    SchemaUpgrade::UpgradeDatabase(spec, RigServer::user(), RigServer::password());
            } catch (const KestrovaError& e) {
                errors[w] = e.text();
            }
        });
    ready.acquire(kWorkstations);
    go.release(kWorkstations);
    for (std::thread& t : workstations)
        t.join();

    int upgraders = 0;
    for (int w = 0; w < kWorkstations; ++w) {
        EXPECT_EQ(errors[w].toStdString(), "") << "workstation " << w + 1;
        if (!ran[w].isEmpty()) {
            ++upgraders;
            EXPECT_EQ(ran[w].size(), SchemaUpgrade::StepCount);
        }
    }
    EXPECT_EQ(upgraders, 1);
    EXPECT_TRUE(
        SchemaUpgrade::UpgradeDatabase(spec, RigServer::user(), RigServer::password()).isEmpty());
}

// A workstation whose upgrade would wait longer than its limit for
// another's says so and changes nothing; once the other is done it goes on.
TEST(ServerDatabase, AnUpgradeThatWaitsTooLongSaysWhy)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("upgrade-wait"), true);
    std::optional<UpgradeLock> other;
    other.emplace(spec, RigServer::user(), RigServer::password());
    QString error;
    std::thread waiting([&] {
        try {
            UpgradeLock lock(spec, RigServer::user(), RigServer::password(),
                             std::chrono::seconds(1));
        } catch (const KestrovaError& e) {
            error = e.text();
        }
    });
    waiting.join();
    EXPECT_EQ(error.toStdString(),
              QStringLiteral("Another workstation has been upgrading the database \"%1\" for "
                             "more than 1 seconds; this one does not start meanwhile. Start it "
                             "again once the other has started.")
                  .arg(spec)
                  .toStdString());
    other.reset();
    EXPECT_EQ(SchemaUpgrade::UpgradeDatabase(spec, RigServer::user(), RigServer::password()).size(),
              SchemaUpgrade::StepCount);
}
