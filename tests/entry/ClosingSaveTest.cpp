/*
 * Checks SaveBeforeClosing when nobody can be asked, which is what the false argument selects.
 * Pending edits the database accepts are written and reported as Saved. An edit the database
 * refuses is cancelled without showing any prompt and reported as Discarded, and the stored row
 * keeps its earlier value.
 */
#include "entry/ClosingSave.h"

#include "EntryFixture.h"

class ClosingSaveTest : public EntryFixture
{};

TEST_F(ClosingSaveTest, StoresWhatCanBeStoredAndDropsTheRestWhenNobodyCanBeAsked)
{
    EXPECT_EQ(SaveBeforeClosing(*dm, false), ClosingOutcome::Saved); // nothing edited
    addCompletePatient();
    dm->tbPats.edit();
    dm->tbPats.setValue(QStringLiteral("ROOM"), QStringLiteral("12B"));
    EXPECT_EQ(SaveBeforeClosing(*dm, false), ClosingOutcome::Saved);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select ROOM from patfile"))
                  .value(0, QStringLiteral("ROOM"))
                  .toString(),
              QStringLiteral("12B"));

    // a first name longer than its column: the database refuses it
    dm->tbPats.edit();
    dm->tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral("FAR TOO LONG A NAME"));
    // With no one to ask, the refused PNAME is dropped. The dataset goes back to Browse, and the
    // stored name stays the "JANE" that addCompletePatient wrote.
    EXPECT_EQ(SaveBeforeClosing(*dm, false), ClosingOutcome::Discarded);
    EXPECT_TRUE(prompts.shown().isEmpty()) << "nobody is there to answer";
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select PNAME from patfile"))
                  .value(0, QStringLiteral("PNAME"))
                  .toString(),
              QStringLiteral("JANE"));
}
