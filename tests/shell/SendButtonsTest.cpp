// The main window's " Send Final List", "New Order List" and "Sample Bags"
// as a person uses them: the questions, the communication panel and the
// disabled button while the list is sent, the final list in the preview.
#include "NamedChild.h"
#include "SendFixture.h"
#include "entry/PatientRecords.h"
#include "entry/windows/Tfcollect.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/ErrorBox.h"
#include "printing/windows/ReportPreviewPanel.h"
#include "server/windows/CommunicationPanel.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {
// Each test gets two local patients and a main window, and a hook records what the window showed
// while the HTTP client waited.
class SendButtons : public SendFixture
{
protected:
    void SetUpOnRig() override
    {
        SendFixture::SetUpOnRig();
        addPatients(2);
        w = std::make_unique<TfRemoteForm>(*dm);
        w->FormCreate();
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        panel = named<CommunicationPanel>(w.get(), "ComPanel");
        button = named<QPushButton>(w.get(), "btSendBatch");
        // how the window looked while the laboratory was asked
        HttpClient::setWaitHook([this] {
            during.insert(
                QStringLiteral("button %1, panel %2: %3")
                    .arg(button->isEnabled() ? QStringLiteral("enabled")
                                             : QStringLiteral("disabled"),
                         panel->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                         panel->status()));
        });
    }

    void TearDown() override
    {
        // The hook is cleared before the window is destroyed, so it cannot read a deleted button
        // or panel.
        HttpClient::setWaitHook({});
        w.reset();
    }

    void click(const char* name)
    {
        QTest::mouseClick(named<QPushButton>(w.get(), name), Qt::LeftButton);
    }
    QStringList errorsShown() const
    {
        QStringList errors;
        for (const ScriptedPrompts::Shown& s : prompts.shownOfKind(QStringLiteral("error")))
            errors << s.first;
        return errors;
    }

    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<TfRemoteForm> w;
    CommunicationPanel* panel = nullptr;
    QPushButton* button = nullptr;
    QSet<QString> during;
};
} // namespace

TEST_F(SendButtons, aConfirmedSendWithTheBagPromptCancelled)
{
    PrintCapture capture;
    // The two yes answers confirm the send, and the empty QVariant cancels the bag-count prompt.
    prompts.queueAnswer(true);
    prompts.queueAnswer(true);
    prompts.queueAnswer(QVariant()); // cancelled: one bag
    click("btSendBatch");
    EXPECT_EQ(errorsShown(), QStringList());
    // Only one distinct state appeared during the send: the button disabled and the panel showing
    // its sending status.
    EXPECT_EQ(during, QSet<QString>{QStringLiteral(
                          "button disabled, panel shown: Sending Patients Orders...")});
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->FinalList);
    // After a successful send the patient table is empty.
    EXPECT_EQ(dm->tbPats.recordCount(), 0);
    // The first label job carries the order id, and the second is a PDF.
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00RL0001"));
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).startsWith("%PDF"));
    // the final list is in the preview
    const PageDocument& shown = named<ReportPreviewPanel>(w.get(), "ReportPreview")->document();
    ASSERT_GT(shown.pageCount(), 0);
    EXPECT_TRUE(named<QWidget>(w.get(), "oPanel")->isVisible());
}

TEST_F(SendButtons, answersThatSendNothing)
{
    // Each case stops at a different step: the first question refused, the second refused, a bag
    // count of zero, or a count that is not a number.
    const QList<QList<QVariant>> cases = {
        {false},
        {true, false},
        {true, true, QStringLiteral("0")},
        {true, true, QStringLiteral("x")},
    };
    for (const QList<QVariant>& answers : cases) {
        for (const QVariant& a : answers)
            prompts.queueAnswer(a);
        click("btSendBatch");
    }
    EXPECT_TRUE(during.isEmpty());
    EXPECT_EQ(sim.requests().size(), 0);
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 2);
    EXPECT_TRUE(button->isEnabled());
    // Only the last two cases reach the bag-count input.
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("input")).size(), 2);
}

TEST_F(SendButtons, anErrorStillHidesThePanelAndEnablesTheButton)
{
    // A directory takes the name Last.xml, which makes the send end in one error box.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Last.xml")));
    prompts.queueAnswer(true);
    prompts.queueAnswer(true);
    prompts.queueAnswer(QStringLiteral("2"));
    click("btSendBatch");
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown()[0].contains(QStringLiteral("Confirmation ID : ")));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->FinalList);
    // After the failure the title has no order id, and both patients remain stored locally.
    EXPECT_EQ(w->FinalListTitle.orderId, QString());
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 2);
}

TEST_F(SendButtons, newListAndSampleBags)
{
    auto* status = named<QLabel>(w.get(), "lbStatus");
    PrintCapture capture;
    prompts.queueAnswer(QStringLiteral("2"));
    click("btSampleBag");
    // Two bags produce two label jobs for the same order.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS")).contains("ORDER:00RL0001"));
    EXPECT_EQ(status->text(),
              QStringLiteral("Sample Bags: 2 bag label(s) printed for order 00RL0001"));

    // what is not a number of bags prints nothing, and says so
    prompts.queueAnswer(QStringLiteral("abc"));
    click("btSampleBag");
    EXPECT_EQ(noticeTexts(),
              QStringList{QStringLiteral(
                  "Sample Bags / \"abc\" is not a number of bags: no labels printed.")});
    EXPECT_EQ(status->text(), QStringLiteral("Sample Bags: no labels printed"));

    // The yes answer confirms clearing the list for a new batch.
    prompts.queueAnswer(true);
    click("btNewBatch");
    EXPECT_EQ(errorsShown(), QStringList());
    EXPECT_EQ(localCount(QStringLiteral("PATFILE")), 0);
    EXPECT_EQ(dm->tbPats.recordCount(), 0);

    // no list and none sent: nothing asked, nothing printed
    click("btSampleBag");
    EXPECT_EQ(status->text(), QStringLiteral("Sample Bags: no order list to print bag labels for"));
    // The pause gives any late print job time to appear before the check that none was written.
    QThread::msleep(300);
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}
