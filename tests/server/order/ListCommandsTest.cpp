// "New Order List", "Sample Bags" and the questions before a send.
#include "server/order/ListCommands.h"

#include "SendFixture.h"
#include "server/order/BagCount.h"

#include <QFile>

namespace {
// Extends the send fixture with one helper that reads the bag labels back out of a print capture.
class ListCommands : public SendFixture
{
protected:
    // The bag labels printed since the capture began: the order id of each.
    static QStringList bagOrders(PrintCapture& capture, int expected)
    {
        QStringList orders;
        for (int i = 0; i < expected; ++i) {
            // Each call takes the next job captured for the LABELS printer, so `expected` decides
            // how many jobs are consumed in order.
            const QByteArray job = capture.nextJob(QStringLiteral("LABELS"));
            const qsizetype at = job.indexOf("ORDER:");
            // The order id starts 6 characters after "ORDER:" and runs up to the next double
            // quote; a job such as `ORDER:00RL0001"` yields 00RL0001, and a job without the marker
            // yields a readable placeholder, so the list comparison fails visibly.
            orders << (at < 0 ? QStringLiteral("<no bag label>")
                              : QString::fromUtf8(job.mid(at + 6, job.indexOf('"', at) - at - 6)));
        }
        return orders;
    }
};
} // namespace

TEST(BagCount, answersOfTheBagPrompt)
{
    // A cancelled prompt gives the default 1 and spaces around digits are ignored; zero and
    // negative answers pass through unchanged, while non-integers and empty text give 0.
    const std::pair<std::optional<QString>, int> cases[] = {
        {std::nullopt, 1}, // cancelled: the default
        {QStringLiteral("3"), 3}, {QStringLiteral(" 2 "), 2},
        {QStringLiteral("0"), 0}, {QStringLiteral("-2"), -2},
        {QStringLiteral("x"), 0}, {QStringLiteral("2.5"), 0},
        {QString(), 0},
    };
    // The streamed text names the failing answer, with "<cancel>" for the cancelled case.
    for (const auto& [answer, bags] : cases)
        EXPECT_EQ(BagCountOf(answer), bags)
            << answer.value_or(QStringLiteral("<cancel>")).toStdString();
}

TEST(SendQuestions, bothMustBeAnsweredYes)
{
    // Answers are used in the order they are queued; the second question is shown only after a
    // yes, so {false} shows exactly one prompt.
    const std::pair<QList<bool>, bool> cases[] = {
        {{true, true}, true},
        {{true, false}, false},
        {{false}, false},
    };
    for (const auto& [answers, expected] : cases) {
        ScriptedPrompts prompts;
        for (bool a : answers)
            prompts.queueAnswer(a);
        EXPECT_EQ(ConfirmSendFinalList(prompts), expected);
        const QList<ScriptedPrompts::Shown> asked = prompts.shownOfKind(QStringLiteral("yesno"));
        // Stops this case before asked[0] is indexed when the prompt count is wrong.
        ASSERT_EQ(asked.size(), answers.size());
        EXPECT_EQ(
            asked[0].second,
            QStringLiteral("Send Patients Order List to VOSK\r\nALL DATA WILL BE CLEARED!!!"));
        if (asked.size() > 1) {
            EXPECT_EQ(asked[1].second,
                      QStringLiteral("CONFIRM\r\nSend this list to VOSK\r\nALL DATA WILL BE "
                                     "CLEARED!!!"));
        }
    }
}

TEST_F(ListCommands, aNewListClearsEverythingOnlyWhenAnsweredYes)
{
    addPatient({1,
                QStringLiteral("DOE"),
                QStringLiteral("JANE"),
                {QStringLiteral("CBC")},
                QStringLiteral("import message"),
                QString()});
    addPatient({2, QString(), QString(), {QStringLiteral("GLU")}, QString(), QString()});

    prompts.queueAnswer(false);
    EXPECT_FALSE(NewOrderList(*dm));
    // value(0) yields an empty entry when nothing was shown, so a missing prompt fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("yesno")).value(0).second,
              QStringLiteral("ALL DATA WILL BE CLEARED!!!"));
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("info")).value(0).second,
              QStringLiteral("NO DATA TO BE CLEARED"));
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 2);

    // Clearing drops both the queued answers and the recorded prompts, so the later counts start
    // from zero.
    prompts.clear();
    prompts.queueAnswer(true);
    EXPECT_TRUE(NewOrderList(*dm));
    for (const char* table : {"PATFILE", "PATFILEDAILY", "MESSAGES"})
        EXPECT_EQ(localCount(QString::fromLatin1(table)), 0) << table;
    EXPECT_TRUE(dm->tbPats.isOpen());
    EXPECT_EQ(dm->tbPats.recordCount(), 0);
    EXPECT_EQ(sim.requests().size(), 0) << "nothing is sent";
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Last.xml"))));

    // an empty list asks nothing
    prompts.clear();
    // The tables are empty now, so only the info notice appears and no yes/no question is asked.
    EXPECT_FALSE(NewOrderList(*dm));
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("yesno")).size(), 0);
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("info")).size(), 1);
}

TEST_F(ListCommands, sampleBagsForTheListInPlaceOrTheLastConfirmedOne)
{
    struct Case
    {
        const char* name;
        int patients;
        QString storedOrderId; // ORDERID; a null text: none stored
        int bags;
        QString printedFor; // empty: nothing asked, nothing printed
    };
    // With patients on the list, labels carry testRlabid(1); with no list, they carry the stored
    // ORDERID; "0000" or no stored id means nothing is asked or printed.
    const Case cases[] = {
        {"the list in place", 2, QStringLiteral("00OLD001"), 3, testRlabid(1)},
        {"the last confirmed list", 0, QStringLiteral("00OLD001"), 2, QStringLiteral("00OLD001")},
        {"no list and ORDERID 0000", 0, QStringLiteral("0000"), 3, QString()},
        {"no list and no ORDERID", 0, QString(), 3, QString()},
        {"no bag", 0, QStringLiteral("00OLD001"), 0, QStringLiteral("00OLD001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case wipes the list and ORDERID so that state from the previous case cannot leak
        // in.
        execute(QStringLiteral("DELETE FROM PATFILE"));
        execute(QStringLiteral("DELETE FROM PATFILEDAILY"));
        execute(QStringLiteral("DELETE FROM CONFIG WHERE VNAME='ORDERID'"));
        if (!c.storedOrderId.isNull())
            setConfig(QStringLiteral("ORDERID"), c.storedOrderId);
        addPatients(c.patients);
        PrintCapture capture;
        int asked = 0;
        // The callback counts how often the bag count is requested and answers with the case's
        // number.
        const SampleBagsPrinted printed = SampleBags(*dm, [&] {
            ++asked;
            return c.bags;
        });
        EXPECT_EQ(printed.orderId, c.printedFor);
        EXPECT_EQ(asked, c.printedFor.isEmpty() ? 0 : 1);
        // The "no bag" case still reports its order id but prints 0 labels.
        const int labels = c.printedFor.isEmpty() ? 0 : c.bags;
        EXPECT_EQ(printed.labels, labels);
        // Builds `labels` copies of the id, e.g. three copies of testRlabid(1) for the first case.
        EXPECT_EQ(bagOrders(capture, labels), QStringList(labels, c.printedFor));
        // After the expected jobs are read, no further label job may remain.
        EXPECT_EQ(capture.newJobFiles(QStringLiteral("LABELS")), QStringList());
    }
}
