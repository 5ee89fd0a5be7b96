/*
 * Exercises DatabaseEvents on an embedded database file. A trigger posts NOTES_CHANGED on each
 * insert or delete, and an events object tied to one connection and a list of names emits posted
 * with the event name while it is subscribed. Subscribing twice is harmless, and unsubscribing
 * stops delivery.
 */
#include "platform/db/DatabaseEvents.h"

#include "TestFolder.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// The script sets ^ as the terminator around the trigger, so the semicolons inside its body do not
// end the statement, and then restores the semicolon.
const char* const kSchema = R"(
CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY);
SET TERM ^ ;
CREATE TRIGGER NOTES_CHANGED FOR NOTES AFTER INSERT OR DELETE AS
BEGIN
  POST_EVENT 'NOTES_CHANGED';
END^
SET TERM ; ^
)";
} // namespace

// The embedded engine delivers the events of a committed transaction to the
// listening connection, whichever connection of the process committed it;
// after unsubscribing nothing more arrives.
TEST(DatabaseEvents, CommittedChangesArriveOnTheListeningConnection)
{
    TestFolder folder;
    const QString path = folder.file(QStringLiteral("events.fdb"));
    Database::create(path, testDatabaseUser(), testDatabasePassword());
    Database listening, writing;
    openTestDatabase(listening, path);
    openTestDatabase(writing, path);
    ScriptRunner(writing).run(QString::fromUtf8(kSchema));

    DatabaseEvents events(listening, {QStringLiteral("NOTES_CHANGED"), QStringLiteral("OTHER")});
    EXPECT_FALSE(events.subscribed());
    events.subscribe();
    events.subscribe(); // a second call changes nothing
    EXPECT_TRUE(events.subscribed());
    QSignalSpy posted(&events, &DatabaseEvents::posted);

    writing.execute(QStringLiteral("INSERT INTO NOTES (ID) VALUES (1)"));
    // wait runs the event loop for up to two seconds until the signal arrives.
    ASSERT_TRUE(posted.wait(2000));
    EXPECT_EQ(posted.takeFirst().value(0).toString(), QStringLiteral("NOTES_CHANGED"));

    listening.execute(QStringLiteral("DELETE FROM NOTES"));
    EXPECT_TRUE(posted.wait(2000));

    events.unsubscribe();
    EXPECT_FALSE(events.subscribed());
    posted.clear();
    writing.execute(QStringLiteral("INSERT INTO NOTES (ID) VALUES (2)"));
    // A short wait is enough, since any arrival here fails the test.
    EXPECT_FALSE(posted.wait(300));
}
