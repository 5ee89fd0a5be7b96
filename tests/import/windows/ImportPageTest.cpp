// The import page of the main window: its controls, a run shown as it goes
// (progress and log, the window answering between files), the import
// folder behind its daily password, and the auto-print box.
#include "import/windows/ImportPage.h"

#include "../ImportFixture.h"
#include "NamedChild.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/ErrorBox.h"
#include "shell/TfRemoteForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

namespace {

class ImportPageTest : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        windowPrompts_ = std::make_unique<UseWindowPrompts>(prompts);
        window = std::make_unique<TfRemoteForm>(*dm);
        window->FormCreate();
        window->btImportClick();
        page = named<ImportPage>(window.get(), "p3");
    }
    void TearDown() override
    {
        window.reset();
        windowPrompts_.reset();
        ImportFixture::TearDown();
    }

    template <typename T> T* control(const char* name) { return named<T>(page, name); }

    // Clicks "Import External Orders" and lets the window run until the
    // run ends.
    void importOrders()
    {
        QSignalSpy finished(page, &ImportPage::runFinished);
        QTest::mouseClick(control<QPushButton>("btReadFiles"), Qt::LeftButton);
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(60000));
        }
    }

    std::unique_ptr<UseWindowPrompts> windowPrompts_;
    std::unique_ptr<TfRemoteForm> window;
    ImportPage* page = nullptr;
};

} // namespace

TEST_F(ImportPageTest, ShowsTheSettingsWithTheOriginalCaptions)
{
    EXPECT_EQ(named<QStackedWidget>(window.get(), "Notebook")->currentIndex(), 2);
    const struct
    {
        const char* name;
        const char* caption;
    } captions[] = {{"Label21", "Import Directory"}, {"Label22", "Import Validation"}};
    for (const auto& c : captions)
        EXPECT_EQ(control<QLabel>(c.name)->text(), QString::fromLatin1(c.caption)) << c.name;
    EXPECT_EQ(control<QPushButton>("btReadFiles")->text(),
              QStringLiteral("Import External Orders"));
    EXPECT_EQ(control<QPushButton>("AdvGlowButton4")->text(), QStringLiteral("Change Import Dir"));
    EXPECT_EQ(control<QCheckBox>("cbPrintLabels")->text(), QStringLiteral("Auto Print Labels"));
    EXPECT_EQ(control<QLabel>("BrowseDir")->text(), inbox());
    EXPECT_FALSE(control<QCheckBox>("cbPrintLabels")->isChecked());
    EXPECT_TRUE(control<QPlainTextEdit>("ValMemo")->isReadOnly());
}

// Each file's outcome shows while the run goes on: the window handles its
// events between files, the progress bar follows the files.
TEST_F(ImportPageTest, RunShowsEachFileAsItGoesAndTheWindowAnswersMeanwhile)
{
    for (int i = 0; i < 6; ++i)
        drop(QStringLiteral("order%1.csv").arg(i), commaOrder(QStringLiteral("PATIENT%1").arg(i)));
    auto* memo = control<QPlainTextEdit>("ValMemo");
    auto* bar = control<QProgressBar>("pbImport");
    memo->setPlainText(QStringLiteral("the log of an earlier run"));

    // a timer of the window fires between two files of the run
    QStringList seenByTimer;
    QList<int> progressSeen;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (page->running()) {
            seenByTimer << memo->toPlainText();
            progressSeen << bar->value();
        }
    });
    probe.start();
    importOrders();
    probe.stop();

    ASSERT_FALSE(seenByTimer.isEmpty());
    EXPECT_TRUE(seenByTimer.first().startsWith(QStringLiteral("Files to Import : ")));
    EXPECT_LT(seenByTimer.first().count(QStringLiteral("Patient imported")), 6);
    EXPECT_FALSE(seenByTimer.first().contains(QStringLiteral("earlier run")));
    EXPECT_LT(progressSeen.first(), bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->maximum(), 8); // ".", ".." and six files

    const QString shown = memo->toPlainText() + QLatin1Char('\n');
    EXPECT_EQ(shown.count(QStringLiteral("Patient imported : ANN PATIENT")), 6);
    QString expected = page->lastRunLog();
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dm->tbPats.recordCount(), 6);
    EXPECT_TRUE(control<QPushButton>("btReadFiles")->isEnabled());
}

TEST_F(ImportPageTest, RefusedFolderShowsItsReasonAndImportsNothing)
{
    dm->config().AddConfig(Config::ImportDir, QString());
    importOrders();
    EXPECT_EQ(
        control<QPlainTextEdit>("ValMemo")->toPlainText(),
        QStringLiteral("No import folder is set (IMPORT.DIR is empty). Nothing is imported."));
    EXPECT_TRUE(control<QPushButton>("btReadFiles")->isEnabled());
}

TEST_F(ImportPageTest, ImportFolderChangesOnlyWithTheDailyPassword)
{
    auto* change = control<QPushButton>("AdvGlowButton4");
    const QString other = folder.file(QStringLiteral("other"));
    QDir().mkpath(other);
    // the day of the clock is the 15th: account 4711, then 15
    const struct
    {
        QVariant password;
        QVariant chosen;
        QString stored;
        bool noticed;
    } cases[] = {
        {QStringLiteral("471114"), other, inbox(), false},        // yesterday's
        {QVariant(), other, inbox(), false},                      // cancelled
        {QStringLiteral("471115"), QVariant(), inbox(), false},   // no folder picked
        {QStringLiteral("471115"), folder.path(), inbox(), true}, // the program folder
        {QStringLiteral("471115"), archive(), inbox(), true},     // the archive
        {QStringLiteral("471115"), other, other + QLatin1Char('/'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toString().toStdString() + " " + c.chosen.toString().toStdString());
        prompts.clear();
        prompts.queueAnswer(c.password);
        prompts.queueAnswer(c.chosen);
        QTest::mouseClick(change, Qt::LeftButton);
        EXPECT_EQ(dm->config().GetConfig(Config::ImportDir), c.stored);
        EXPECT_EQ(control<QLabel>("BrowseDir")->text(), c.stored);
        ASSERT_FALSE(prompts.shownOfKind(QStringLiteral("input")).isEmpty());
        EXPECT_EQ(prompts.shownOfKind(QStringLiteral("input")).first().first,
                  QStringLiteral("Change Import Path"));
        EXPECT_EQ(prompts.shownOfKind(QStringLiteral("notice")).isEmpty(), !c.noticed);
        EXPECT_TRUE(prompts.shownOfKind(QStringLiteral("error")).isEmpty());
    }
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("folder")).first().first,
              QStringLiteral("Select Import Path"));
    // the password is never written anywhere the program logs
    EXPECT_FALSE(
        control<QPlainTextEdit>("ValMemo")->toPlainText().contains(QStringLiteral("471115")));
    EXPECT_FALSE(folder.read(QStringLiteral("DebugFile.txt")).contains("471115"));
}

TEST_F(ImportPageTest, AutoPrintBoxStoresItsFlagAtOnce)
{
    auto* box = control<QCheckBox>("cbPrintLabels");
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(dm->config().GetConfig(Config::LabelsAutoPrint), QStringLiteral("T"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(dm->config().GetConfig(Config::LabelsAutoPrint), QStringLiteral("F"));
}

// "New Order List" and " Send Final List" wait for the end of a run: while
// files are being imported their buttons are off, and the command itself
// refuses with a notice, so no patient just imported is deleted.
TEST_F(ImportPageTest, ListCommandsWaitForTheEndOfARun)
{
    for (int i = 0; i < 4; ++i)
        drop(QStringLiteral("order%1.csv").arg(i), commaOrder(QStringLiteral("KEEP%1").arg(i)));
    auto* newList = named<QPushButton>(window.get(), "btNewBatch");
    auto* sendList = named<QPushButton>(window.get(), "btSendBatch");
    QStringList enabledDuringRun;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!page->running() || !enabledDuringRun.isEmpty())
            return;
        enabledDuringRun << QString::number(newList->isEnabled())
                         << QString::number(sendList->isEnabled());
        prompts.clear();
        window->btNewBatchClick(); // as a shortcut or a menu would call it
    });
    probe.start();
    importOrders();
    probe.stop();
    EXPECT_EQ(enabledDuringRun, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("notice")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PATFILE")), 4);
    EXPECT_TRUE(newList->isEnabled());
    EXPECT_TRUE(sendList->isEnabled());
}
