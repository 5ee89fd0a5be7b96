// The parts of the start-up check that need no laboratory: the message
// page's window and the working data reopened under a patient being typed.
#include "ContextTest.h"
#include "entry/PatientRecords.h"
#include "platform/core/Error.h"
#include "server/sync/ReferenceSync.h"
#include "server/sync/StartupCheck.h"

// No setup beyond ContextTest; each test starts its own context.
class MessagePage : public ContextTest
{};

TEST_F(MessagePage, ShowsFromTheBeginDayUntilTheEndDayStarts)
{
    // The context is started before the MESSAGE settings are written.
    startContext();
    const struct
    {
        const char* name;
        const char* begin;
        const char* end;
        const char* address;
        QDateTime now;
        // Dates are written month/day/year. The address shows from 0:00 of the begin day until the
        // end day starts, so at 9:00 an end on that same day already hides it. An empty begin
        // counts as long past and always begun, while an empty end counts as long past and always
        // ended. Only a web address is returned.
        bool shown;
    } cases[] = {
        {"begins today, ends tomorrow", "01/15/2024", "01/16/2024", "https://lab.example/news",
         QDateTime(QDate(2024, 1, 15), QTime(9, 0)), true},
        {"the first moment of the begin day", "01/15/2024", "01/16/2024",
         "https://lab.example/news", QDateTime(QDate(2024, 1, 15), QTime(0, 0)), true},
        {"ends today", "01/14/2024", "01/15/2024", "https://lab.example/news",
         QDateTime(QDate(2024, 1, 15), QTime(9, 0)), false},
        {"begins tomorrow", "01/16/2024", "01/20/2024", "https://lab.example/news",
         QDateTime(QDate(2024, 1, 15), QTime(9, 0)), false},
        {"no begin date counts 1900", "", "01/20/2024", "https://lab.example/news",
         QDateTime(QDate(2024, 1, 15), QTime(9, 0)), true},
        {"no end date counts 1900", "01/01/2024", "", "https://lab.example/news",
         QDateTime(QDate(2024, 1, 15), QTime(9, 0)), false},
        {"an address that is no web address", "01/15/2024", "01/16/2024", "C:\\news.exe",
         QDateTime(QDate(2024, 1, 15), QTime(9, 0)), false},
        {"no address", "01/15/2024", "01/16/2024", "", QDateTime(QDate(2024, 1, 15), QTime(9, 0)),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are overwritten for each case, and the clock is set to the case's moment
        // before the call.
        dm->config().AddConfig(QStringLiteral("MESSAGE.BEGIN"), QString::fromLatin1(c.begin));
        dm->config().AddConfig(QStringLiteral("MESSAGE.END"), QString::fromLatin1(c.end));
        dm->config().AddConfig(QStringLiteral("MESSAGE.ADDR"), QString::fromLatin1(c.address));
        clock.set(c.now);
        // The result is either the configured address unchanged or an empty string.
        EXPECT_EQ(MessageAddress(dm->config(), clock),
                  c.shown ? QString::fromLatin1(c.address) : QString());
    }
}

// Leaves three stored patients, with SECOND current and in edit, and a first name typed but not
// saved.
class WorkingData : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        startContext();
        for (const char* name : {"FIRST", "SECOND", "THIRD"}) {
            NewPatient(*dm);
            dm->tbPats.edit();
            dm->tbPats.setValue(QStringLiteral("PLAST"), QString::fromLatin1(name));
            SavePatient(*dm);
        }
        // The typed first name is set without a save, so the stored row keeps its old, empty first
        // name.
        dm->tbPats.locate(QStringLiteral("PLAST"), QStringLiteral("SECOND"));
        dm->tbPats.edit();
        dm->tbPats.setValue(QStringLiteral("PNAME"), QStringLiteral("TYPED"));
    }

    QString storedFirstName()
    {
        // Reads the stored row, not the edited buffer.
        return dm->ibdb.select(QStringLiteral("SELECT PNAME FROM PATFILE WHERE PLAST='SECOND'"))
            .value(0, QStringLiteral("PNAME"))
            .toString();
    }
};

TEST_F(WorkingData, APatientStoredFirstStaysCurrent)
{
    SavePatient(*dm); // the window stores what is being typed first
    // After the save, reopening succeeds and keeps SECOND current out of edit, with all three rows
    // and the procedures open.
    EXPECT_TRUE(ReopenWorkingData(dm->ibdb, dm->patients));
    EXPECT_EQ(storedFirstName(), QStringLiteral("TYPED"));
    EXPECT_FALSE(dm->tbPats.isEditing());
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("PLAST")), QStringLiteral("SECOND"));
    EXPECT_EQ(dm->tbPats.recordCount(), 3);
    EXPECT_TRUE(dm->tbProcs.isOpen());
}

TEST_F(WorkingData, APatientThatCannotBeSavedKeepsTheConnection)
{
    // the database refuses the row as it stands: a value too long for its two-letter column
    dm->tbPats.setValue(QStringLiteral("SEX"), QStringLiteral("FEMALE"));
    // The failed save must leave the edit in place. Reopening then returns false and discards
    // nothing: the typed values survive, nothing reaches the stored row, and the procedures table
    // stays open.
    EXPECT_THROW(SavePatient(*dm), KestrovaError);
    EXPECT_FALSE(ReopenWorkingData(dm->ibdb, dm->patients));
    EXPECT_TRUE(dm->tbPats.isEditing());
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("PNAME")), QStringLiteral("TYPED"));
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("SEX")), QStringLiteral("FEMALE"));
    EXPECT_TRUE(storedFirstName().isEmpty());
    EXPECT_TRUE(dm->tbProcs.isOpen());
}
