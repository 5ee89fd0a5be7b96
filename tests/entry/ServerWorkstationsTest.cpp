// Two workstations of one site working at the same time on one database on
// a Firebird server (the test rig's own server).
#include "RigServer.h"
#include "TestFolder.h"
#include "app/ConfigKeys.h"
#include "app/StartedContext.h"
#include "app/Tdm.h"
#include "entry/PatientIds.h"
#include "entry/PatientRecords.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <functional>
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

namespace {
// Runs the event loop until `done` holds or the time is up; true when it held.
bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

QVariant labIdOfRow(const TDM& dm, const QString& lastName)
{
    const Dataset& pats = dm.tbPats;
    for (int row = 0; row < pats.recordCount(); ++row)
        if (pats.textAt(row, QStringLiteral("PLAST")) == lastName)
            return pats.valueAt(row, QStringLiteral("LABID"));
    return {};
}

void storeNewPatient(TDM& dm, const QString& lastName)
{
    NewPatient(dm);
    dm.tbPats.setValue(QStringLiteral("PLAST"), lastName);
    dm.tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral("ANN"));
    SavePatient(dm);
}
} // namespace

// What one workstation stores or removes reaches the list another
// workstation has open within a second, while that workstation's own
// unsaved typing (a new patient, or changes to a stored one) stays as typed
// on the current row.
TEST(ServerWorkstations, OpenListsFollowOtherWorkstationsAndKeepTheTyping)
{
    ASSERT_EQ(RigServer::unavailableReason().toStdString(), "");
    const QString spec = RigServer::createDatabase(QStringLiteral("events"));
    ScriptedPrompts prompts;
    FixedClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    // each folder names itself the program folder while its context starts
    auto folder1 = std::make_unique<TestFolder>();
    RigServer::useIn(*folder1, spec, QStringLiteral("1"));
    std::unique_ptr<TDM> ws1 = StartedContext(prompts, clock);
    auto folder2 = std::make_unique<TestFolder>();
    RigServer::useIn(*folder2, spec, QStringLiteral("2"));
    std::unique_ptr<TDM> ws2 = StartedContext(prompts, clock);
    const auto closeAll = qScopeGuard([&] {
        ws2.reset();
        ws1.reset();
        folder2.reset();
        folder1.reset();
    });
    const auto field = [](const char* name) { return QString::fromLatin1(name); };

    // a patient stored on one workstation appears on the other
    storeNewPatient(*ws1, QStringLiteral("ALPHA"));
    EXPECT_TRUE(
        waitUntil([&] { return labIdOfRow(*ws2, QStringLiteral("ALPHA")).isValid(); }, 1000));

    // a new patient being typed stays current with its typing
    NewPatient(*ws2);
    ws2->tbPats.setValue(field("PLAST"), QStringLiteral("TYPED"));
    const QVariant typedId = ws2->tbPats.value(field("LABID"));
    storeNewPatient(*ws1, QStringLiteral("BRAVO"));
    EXPECT_TRUE(
        waitUntil([&] { return labIdOfRow(*ws2, QStringLiteral("BRAVO")).isValid(); }, 1000));
    EXPECT_EQ(ws2->tbPats.state(), Dataset::State::Insert);
    EXPECT_EQ(ws2->tbPats.value(field("LABID")), typedId);
    EXPECT_EQ(ws2->tbPats.text(field("PLAST")).toStdString(), "TYPED");
    EXPECT_EQ(ws2->tbPats.recordCount(), 3);
    SavePatient(*ws2);
    EXPECT_TRUE(
        waitUntil([&] { return labIdOfRow(*ws1, QStringLiteral("TYPED")).isValid(); }, 1000));

    // changes typed into a stored patient stay while another is removed
    ASSERT_TRUE(ws2->tbPats.locate(field("LABID"), labIdOfRow(*ws2, QStringLiteral("ALPHA"))));
    ws2->tbPats.edit();
    ws2->tbPats.setValue(field("PNAME"), QStringLiteral("CHANGED"));
    ASSERT_TRUE(ws1->tbPats.locate(field("LABID"), labIdOfRow(*ws1, QStringLiteral("BRAVO"))));
    ws1->tbPats.remove();
    EXPECT_TRUE(
        waitUntil([&] { return !labIdOfRow(*ws2, QStringLiteral("BRAVO")).isValid(); }, 1000));
    EXPECT_EQ(ws2->tbPats.state(), Dataset::State::Edit);
    EXPECT_EQ(ws2->tbPats.text(field("PLAST")).toStdString(), "ALPHA");
    EXPECT_EQ(ws2->tbPats.text(field("PNAME")).toStdString(), "CHANGED");
    SavePatient(*ws2);
    EXPECT_TRUE(waitUntil(
        [&] {
            return ws1->tbPats.locate(field("LABID"), labIdOfRow(*ws1, QStringLiteral("ALPHA"))) &&
                   ws1->tbPats.text(field("PNAME")) == QStringLiteral("CHANGED");
        },
        1000));
}
