/*
 * Tests the main window's start-up check against a laboratory simulator. SetUp builds a
 * TfRemoteForm with the pass-key and prices windows and a recording browser, and each test emits
 * startupCheckDue by hand. The tests then read the window's named controls, the data module's
 * tables, the prompts shown and the SQL the simulator received. An HttpClient wait hook, cleared
 * in TearDown, lets a test watch or act on the window while a call waits for the network.
 * whenModal polls for the next modal window, so a test can answer a dialog that blocks the click
 * that opened it.
 */
#include "NamedChild.h"
#include "RecordingBrowser.h"
#include "SyncFixture.h"
#include "app/SystemInfo.h"
#include "entry/PatientRecords.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/Tfcollect.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/ErrorBox.h"
#include "server/RemoteCalls.h"
#include "server/windows/CommunicationPanel.h"
#include "server/windows/LaboratoryControls.h"
#include "server/windows/TfPassKey.h"
#include "server/windows/Tfprices.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

// The main window with its start-up check against a simulator of its own.
class StartupCheckWindow : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        start();
        // Set on dm before the window is made, so the pages the window opens land in
        // browser.opened and browser.shown, which the tests read.
        dm->setBrowserLauncher(&browser);
        w = std::make_unique<TfRemoteForm>(*dm);
        w->FormCreate();
        // Both are parented to w, so they go with the window; the fixture's raw pointers own
        // nothing.
        passKey = new TfPassKey(*dm, w.get());
        prices = new Tfprices(*dm, w.get());
        // The last two slots stay empty; these tests reach only the pass-key and prices windows.
        w->setServiceWindows({passKey, prices, nullptr, nullptr});
        w->show();
        // Visibility checks and mouse clicks below need a window that is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        laboratory = w->findChild<LaboratoryControls*>();
    }

    void TearDown() override
    {
        // The hook is cleared first, because it may capture locals of the finished test (statuses,
        // fired) that no longer exist; the window then goes before the base fixture's teardown.
        HttpClient::setWaitHook({});
        w.reset();
        SyncTest::TearDown();
    }

    // The start-up timer fires.
    void fire() { Q_EMIT w->startupCheckDue(); }

    template <typename T> T* find(const char* name) { return named<T>(w.get(), name); }
    void click(QWidget* in, const char* name)
    {
        QTest::mouseClick(named<QPushButton>(in, name), Qt::LeftButton);
    }

    // Runs `answer` on the next modal window as soon as one is shown.
    void whenModal(std::function<void(QWidget*)> answer)
    {
        // A modal window's exec blocks the click that opened it, but this timer still runs inside
        // the dialog's own event loop. Parenting it to w deletes it with the window even if no
        // modal ever shows.
        auto* poll = new QTimer(w.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // The poll stops before answer runs, so the same modal is never answered twice,
                // and answer may itself register another whenModal.
                poll->stop();
                poll->deleteLater();
                answer(modal);
            }
        });
        poll->start();
    }
    // Presses Return after typing, so the pass-key window acts on the key without a button click.
    static void typePassKey(QWidget* modal, const QString& key)
    {
        auto* box = named<QLineEdit>(modal, "Edit1");
        QTest::keyClicks(box, key);
        QTest::keyClick(box, Qt::Key_Return);
    }

    RecordingBrowser browser;
    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<TfRemoteForm> w;
    TfPassKey* passKey = nullptr;
    Tfprices* prices = nullptr;
    LaboratoryControls* laboratory = nullptr;
};

TEST_F(StartupCheckWindow, TheCheckFillsTheWindowOnce)
{
    auto* panel = find<CommunicationPanel>("ComPanel");
    // what the panel said while the calls ran
    QSet<QString> statuses;
    // Runs each time a call waits for the network. The QSet keeps each status once, so the test
    // checks which statuses appeared, not their order or how many times each was seen.
    HttpClient::setWaitHook([&] {
        if (panel->isVisible())
            statuses << panel->status();
    });
    fire();
    // These expectations follow straight after fire(), so the whole check has run by the time
    // fire() returns.
    EXPECT_TRUE(laboratory->startupCheckDone());
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_FALSE(panel->isVisible());
    for (const char* status : {"Com Status", "Check Server connection...",
                               "Checking for updates...", "Updating internal information...",
                               "Updating Procedures...", "Updating account information..."})
        EXPECT_TRUE(statuses.contains(QString::fromLatin1(status))) << status;

    // The label reads "Vs 10.0-", then this computer's name, then "-3".
    EXPECT_EQ(find<QLabel>("lbVersion")->text(),
              QStringLiteral("Vs 10.0-%1-3").arg(ComputerName()));
    EXPECT_EQ(find<QLabel>("WebURL")->text(), sim.serviceUrl());
    EXPECT_FALSE(find<QLabel>("WebURL")->isVisible());
    EXPECT_TRUE(find<QPushButton>("btnPrices")->isVisible());
    EXPECT_TRUE(find<QPushButton>("btnPrices")->isEnabled());
    // The grid holds the simulator's 318 procedures, the same count tbProcs has after the check in
    // the next test.
    EXPECT_EQ(find<QTableView>("DBAdvGrid2")->model()->rowCount(), 318);
    EXPECT_GT(SelectionItems(*dm, false).size(), 40);
    EXPECT_FALSE(find<QWidget>("NewVersion")->isVisible());
    EXPECT_TRUE(browser.shown.isEmpty());

    // the timer never runs it twice
    sim.reset();
    fire();
    EXPECT_TRUE(sentSql().isEmpty());
}

TEST_F(StartupCheckWindow, TheCheckWaitsForACallInProgressAndForADialog)
{
    // the timer fires while a call of the user waits for the network
    bool fired = false;
    HttpClient::setWaitHook([&] {
        if (!fired) {
            fired = true;
            // The hook fires only once, from inside the user's RemoteSelect, so the check is due
            // while that call is still waiting.
            fire();
        }
    });
    ASSERT_TRUE(RemoteSelect(*dm, QStringLiteral("SELECT * FROM DEPTS")).ok());
    EXPECT_TRUE(fired);
    EXPECT_FALSE(laboratory->startupCheckDone());
    // Only the user's SELECT went out, so the check held off instead of starting beside it.
    EXPECT_EQ(sentSql().size(), 1);
    HttpClient::setWaitHook({});

    // ... and a dialog is open when it tries again
    QDialog dialog(w.get());
    dialog.setModal(true);
    dialog.show();
    // This gives the window time to try the check again while the modal dialog is still open.
    QTest::qWait(400);
    EXPECT_FALSE(laboratory->startupCheckDone());
    dialog.close();
    QTRY_VERIFY_WITH_TIMEOUT(laboratory->startupCheckDone(), 10000);
    // Index 0 is the user's SELECT, so index 1 is the first query the check sent once the dialog
    // closed.
    EXPECT_EQ(sentSql().value(1), QStringLiteral("SELECT * FROM CONFIG where VARSECTION='WEB'"));
    EXPECT_EQ(dm->tbProcs.recordCount(), 318);
}

TEST_F(StartupCheckWindow, APatientBeingTypedIsSavedAndStaysOnScreen)
{
    QTest::mouseClick(find<QPushButton>("btNewPat"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("btNewPat"), Qt::LeftButton);
    auto* last = find<QLineEdit>("eLast");
    last->setFocus();
    QTest::keyClicks(last, QStringLiteral("doe"));
    // LABID is taken before the check, so the test can show that the same record stays current and
    // was saved.
    const QVariant labId = dm->tbPats.value(QStringLiteral("LABID"));
    ASSERT_TRUE(dm->tbPats.isEditing());
    fire();
    EXPECT_EQ(dm->tbPats.value(QStringLiteral("LABID")), labId);
    // The typed "doe" shows as "DOE" in the field and is stored as "DOE" in PATFILE.
    EXPECT_EQ(last->text(), QStringLiteral("DOE"));
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("SELECT PLAST FROM PATFILE WHERE LABID=?"), {labId})
                  .value(0, QStringLiteral("PLAST"))
                  .toString(),
              QStringLiteral("DOE"));
}

TEST_F(StartupCheckWindow, ANewVersionIsDownloadedOnlyWhenTheBrowserOpened)
{
    // The simulator now offers 10.1 against the program's 10.0, which makes the new-version panel
    // appear.
    labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='10.1' WHERE VARNAME='PROGRAM.VERSION';"
                             "UPDATE CONFIG SET VARVALUE='https://lab.example/setup' WHERE "
                             "VARNAME='UPDATE.URL';"));
    fire();
    auto* panel = find<QWidget>("NewVersion");
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(find<QLabel>("Label19")->text(),
              QStringLiteral("Current Version 10.0\nNew version available 10.1"));

    // no browser opened: the program goes on and says so
    browser.opens = false;
    click(panel, "btNewVersion");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(browser.opened, QStringList{QStringLiteral("https://lab.example/setup")});
    EXPECT_EQ(noticeTexts(),
              QStringList{QStringLiteral(
                  "The download page could not be opened / https://lab.example/setup")});

    // "Update Later" only hides the panel
    panel->show();
    click(panel, "btDownCancel");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(w->isVisible());

    // the browser opened: the program ends
    browser.opens = true;
    panel->show();
    click(panel, "btNewVersion");
    // Once the browser opens, the main window is no longer visible.
    EXPECT_FALSE(w->isVisible());
}

TEST_F(StartupCheckWindow, TheMaintenancePanelOpensBehindThePassKey)
{
    fire();
    ASSERT_EQ(dm->account.PassKey, QStringLiteral("KV7731"));
    auto* logo = find<QLabel>("LMDNImage1");
    auto* panel = find<QWidget>("Panel2");

    // A wrong key leaves Panel2 hidden, but the double-click still toggles the WebURL label, which
    // the check had hidden.
    whenModal([](QWidget* modal) { typePassKey(modal, QStringLiteral("WRONG")); });
    QTest::mouseDClick(logo, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(find<QLabel>("WebURL")->isVisible()); // the server label toggles

    // The lower-case "kv7731" is accepted against the stored "KV7731", so the comparison ignores
    // case.
    whenModal([](QWidget* modal) { typePassKey(modal, QStringLiteral("kv7731")); });
    QTest::mouseDClick(logo, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());

    // its buttons load again by hand, without touching the stored versions
    execute(QStringLiteral("DELETE FROM PROCEDURES"));
    // PROCEDURES.LOCAL is set to "kept" before the reload, so the test can show that btUpdateProcs
    // refills the table and leaves that setting alone.
    setConfig(QStringLiteral("PROCEDURES.LOCAL"), QStringLiteral("kept"));
    sim.reset();
    click(panel, "btUpdateProcs");
    EXPECT_EQ(dm->tbProcs.recordCount(), 318);
    EXPECT_EQ(config("PROCEDURES.LOCAL"), QStringLiteral("kept"));
    click(panel, "btUpdateOldAcc");
    // The query counts each generic code for account 1234 over the last 90 days.
    EXPECT_EQ(sentSql().last(),
              QStringLiteral("select genericcode, count(genericcode) as pcount from PATFILEDAILY "
                             "where (ACCOUNT=1234) and (wdate between (current_date-90) and "
                             "current_date) group by GENERICCODE"));
    find<QLabel>("WebURL")->clear();
    click(panel, "btGetLabID");
    EXPECT_EQ(find<QLabel>("WebURL")->text(), sim.serviceUrl());
    EXPECT_FALSE(find<QWidget>("ComPanel")->isVisible());

    // closing it asks nothing
    int asked = 0;
    // Any modal that shows is counted and rejected. The 50 ms wait below lets the 10 ms poll run
    // several times before the count is checked.
    whenModal([&asked](QWidget* modal) {
        ++asked;
        static_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseDClick(logo, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    QTest::qWait(50);
    EXPECT_EQ(asked, 0);
}

TEST_F(StartupCheckWindow, PricesOpenBehindThePassKey)
{
    fire();
    bool pricesShown = false;
    whenModal([this, &pricesShown](QWidget* modal) {
        typePassKey(modal, QStringLiteral("KV7731"));
        // This is registered from inside the first answer, so it waits for the window that follows
        // the pass key; pricesShown is true only if that window is named Tfprices.
        whenModal([&pricesShown](QWidget* next) {
            pricesShown = next->objectName() == QLatin1String("Tfprices");
            static_cast<QDialog*>(next)->reject();
        });
    });
    QTest::mouseClick(find<QPushButton>("btnPrices"), Qt::LeftButton);
    EXPECT_TRUE(pricesShown);
}

TEST_F(StartupCheckWindow, AMessagePageOpensInItsDays)
{
    labScript(
        QStringLiteral("UPDATE CONFIG SET VARVALUE='03/07/2024' WHERE VARNAME='MESSAGE.BEGIN';"
                       "UPDATE CONFIG SET VARVALUE='03/08/2024' WHERE VARNAME='MESSAGE.END';"
                       "UPDATE CONFIG SET VARVALUE='https://lab.example/news' WHERE "
                       "VARNAME='MESSAGE.ADDR';"));
    fire();
    // The page goes to browser.shown, not browser.opened.
    EXPECT_EQ(browser.shown, QStringList{QStringLiteral("https://lab.example/news")});
}

TEST_F(StartupCheckWindow, NoConnectionLeavesTheWindowAsItWas)
{
    // The simulator answers the path with status 500. The window then shows a single notice, keeps
    // its version label, and loads no procedures.
    sim.fault({{QStringLiteral("path"), QStringLiteral("qrx80z.dll/ack")},
               {QStringLiteral("status"), QStringLiteral("500")}});
    fire();
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("Check Internet connection / Try later")});
    EXPECT_EQ(find<QLabel>("lbVersion")->text(),
              QStringLiteral("Vs 10.0-%1-3").arg(ComputerName()));
    EXPECT_FALSE(find<QWidget>("ComPanel")->isVisible());
    EXPECT_FALSE(find<QPushButton>("btnPrices")->isVisible());
    EXPECT_EQ(dm->tbProcs.recordCount(), 0);
}

TEST(CommunicationPanelClock, ShowsTheDayTheDateAndTheTime)
{
    // Times are 12-hour with zero padding and am or pm: 14:05:09 becomes "02:05:09 pm". The date
    // is written as month name/day/year.
    EXPECT_EQ(CommunicationPanel::clockText(QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7))),
              QStringLiteral("Monday, January/15/2024 09:05:07 am"));
    EXPECT_EQ(CommunicationPanel::clockText(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))),
              QStringLiteral("Thursday, March/07/2024 02:05:09 pm"));

    // A FixedClock lets the test set the time the panel reads. When the clock moves one second,
    // the label follows within 2 s without another showStatus call.
    FixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(9, 0)));
    QWidget window;
    window.resize(600, 400);
    CommunicationPanel panel(clock, &window);
    window.show();
    panel.showStatus(QStringLiteral("Sending..."));
    auto* time = named<QLabel>(&panel, "lbClock");
    EXPECT_EQ(time->text(), QStringLiteral("Monday, January/15/2024 09:00:00 am"));
    clock.set(QDateTime(QDate(2024, 1, 15), QTime(9, 0, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(time->text(), QStringLiteral("Monday, January/15/2024 09:00:01 am"),
                              2000);
    EXPECT_EQ(named<QLabel>(&panel, "ComStatus")->text(), QStringLiteral("Sending..."));
    panel.hide();
    // Hiding the panel stops its clock timer.
    EXPECT_FALSE(named<QTimer>(&panel, "ClockTimer")->isActive());
}
