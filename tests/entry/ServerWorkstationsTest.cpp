// Two workstations of one site working at the same time on one database on
// a Firebird server (the test rig's own server).
#include "RigServer.h"
#include "TestFolder.h"
#include "app/ConfigKeys.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "entry/PatientIds.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

TEST(ServerWorkstations, SharedDatabaseGivesUniqueIdsAndOwnSpecimenIds)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("shared"));
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};

    const QStringList numbers{QStringLiteral("1"), QStringLiteral("2")};
    std::vector<std::unique_ptr<TestFolder>> folders;
    std::vector<std::unique_ptr<TDM>> contexts;
    for (const QString& number : numbers) {
        folders.push_back(std::make_unique<TestFolder>());
        RigServer::useIn(*folders.back(), spec, number);
        contexts.push_back(StartedContext(prompts, clock));
    }

    QSet<int> labIds;
    QSet<QString> specimenIds;
    for (int round = 0; round < 5; ++round) {
        for (size_t w = 0; w < contexts.size(); ++w) {
            const LabIdRecord rec = NextLabId(*contexts[w]);
            EXPECT_FALSE(labIds.contains(rec.LABID)) << rec.LABID;
            EXPECT_FALSE(specimenIds.contains(rec.RLABID)) << rec.RLABID.toStdString();
            labIds.insert(rec.LABID);
            specimenIds.insert(rec.RLABID);
            // the specimen id carries the workstation's own number first
            EXPECT_TRUE(ConvertBase(rec.RLABID, 36, 10, 0).startsWith(numbers[int(w)]))
                << rec.RLABID.toStdString();
        }
    }
    EXPECT_EQ(labIds.size(), 10);

    // what one workstation stores, the other reads at once
    contexts[0]->config().AddConfig(Config::UserName, QStringLiteral("Riverside Clinic"));
    EXPECT_EQ(contexts[1]->config().GetConfig(Config::UserName).toStdString(), "Riverside Clinic");

    // each folder gives KESTROVA_HOME back to the one made before it
    contexts.clear();
    while (!folders.empty())
        folders.pop_back();
}
