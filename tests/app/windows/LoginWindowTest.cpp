/*
 * Drives the login window against a started application context with stored remote credentials.
 * Tests type into its fields, then close it either through the Enter button or by closing the
 * window. The window gets a callback it calls to end the program, counted in terminated, and
 * loginGood is read after it closes. The tests cover layout and the fade-in timer, case handling
 * of typed text, the failure notice, recording of the program version, hashed stored passwords and
 * an installation without stored credentials.
 */
#include "ContextTest.h"
#include "NamedChild.h"
#include "app/LoginCheck.h"
#include "app/windows/TfPass.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The login window against a started context.
class LoginWindowTest : public ContextTest
{
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        startContext();
        dm->account.RemoteUser = QStringLiteral("DEMO");
        dm->account.RemotePass = QStringLiteral("SECRET");
        // Two insurance entries, which the window shows as the count 2 in Label7.
        dm->InsuranceList = {QStringLiteral("A=1"), QStringLiteral("B=2")};
    }

    // Opens the window, types, and closes it the way given.
    void login(const QString& user, const QString& pass, bool pressEnter)
    {
        // The callback counts how many failed logins ended the program.
        TfPass w(*dm, nullptr, [this] { ++terminated; });
        w.setProgramVersion(TDM::ProgramVersion());
        w.show();
        EXPECT_EQ(named<QLabel>(&w, "Label7")->text(), QStringLiteral("2"));
        QTest::keyClicks(named<QLineEdit>(&w, "eUser"), user);
        QTest::keyClicks(named<QLineEdit>(&w, "eKey"), pass);
        // Typed user text is turned to upper case as it is entered.
        EXPECT_EQ(named<QLineEdit>(&w, "eUser")->text(), user.toUpper());
        if (pressEnter)
            QTest::mouseClick(named<QPushButton>(&w, "AdvGlowButton1"), Qt::LeftButton);
        else
            w.close();
        // Read after closing, since both ways of closing run the credential check.
        good = w.loginGood();
    }

    int terminated = 0;
    bool good = false;
};

TEST_F(LoginWindowTest, WindowLayoutAndFadeIn)
{
    TfPass w(*dm, nullptr, [] {});
    EXPECT_EQ(w.size(), QSize(829, 579));
    EXPECT_EQ(named<QLabel>(&w, "Label6")->text(), QStringLiteral("Kestrova 10.3"));
    EXPECT_EQ(named<QLabel>(&w, "lbVersion")->text(), QStringLiteral("4.0"));
    EXPECT_FALSE(named<QLabel>(&w, "lbVersion")->isVisibleTo(&w));
    EXPECT_EQ(named<QLineEdit>(&w, "eKey")->echoMode(), QLineEdit::Password);
    const auto* fadeIn = named<QTimer>(&w, "Timer1");
    EXPECT_EQ(fadeIn->interval(), 100);
    EXPECT_TRUE(fadeIn->isActive());
    EXPECT_EQ(w.alphaLevel(), 0);
    // Each tick raises alpha by 20. Eleven ticks give 220 with the timer still running; the
    // twelfth reaches 240 and stops it.
    for (int i = 0; i < 11; ++i)
        w.Timer1Timer();
    EXPECT_EQ(w.alphaLevel(), 220);
    EXPECT_TRUE(fadeIn->isActive());
    w.Timer1Timer();
    EXPECT_EQ(w.alphaLevel(), 240);
    EXPECT_FALSE(fadeIn->isActive());
}

TEST_F(LoginWindowTest, LowerCaseTypingSucceedsAndRecordsTheVersion)
{
    login(QStringLiteral("demo"), QStringLiteral("secret"), true);
    EXPECT_TRUE(good);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(prompts.shown().isEmpty());
    // Closing with Enter records the program version under ProgramLocal.
    EXPECT_EQ(dm->config().GetConfig(Config::ProgramLocal), QStringLiteral("10.0"));
}

TEST_F(LoginWindowTest, FailureShowsTheNoticeAndEndsTheProgram)
{
    login(QStringLiteral("demo"), QStringLiteral("secret "), true); // trailing blank
    EXPECT_FALSE(good);
    EXPECT_EQ(terminated, 1);
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("notice")).size(), 1);
    EXPECT_EQ(prompts.shown().first().first, QStringLiteral("User/Pass Fail"));
    EXPECT_EQ(prompts.shown().first().second, QStringLiteral("Application will close"));
    // the version was recorded before the check
    EXPECT_EQ(dm->config().GetConfig(Config::ProgramLocal), QStringLiteral("10.0"));
}

TEST_F(LoginWindowTest, ClosingWithoutEnterChecksButRecordsNothing)
{
    login(QStringLiteral("demo"), QStringLiteral("secret"), false);
    EXPECT_TRUE(good);
    // Closing without Enter still runs the check but records no version.
    EXPECT_EQ(dm->config().GetConfig(Config::ProgramLocal), QString());
    login(QStringLiteral("x"), QStringLiteral("y"), false);
    EXPECT_FALSE(good);
    // A failed check on close also ends the program.
    EXPECT_EQ(terminated, 1);
}

TEST_F(LoginWindowTest, AHashedStoredPasswordIsAccepted)
{
    // A stored hash, upper-cased and trimmed, accepts the matching typed password and refuses
    // another.
    dm->account.RemotePass = MakePasswordHash(QStringLiteral("secret"), 1000).toUpper().trimmed();
    login(QStringLiteral("demo"), QStringLiteral("secret"), true);
    EXPECT_TRUE(good);
    login(QStringLiteral("demo"), QStringLiteral("SECRET2"), true);
    EXPECT_FALSE(good);
}

TEST_F(LoginWindowTest, AFreshInstallationLetsOnlyAnEmptyLoginIn)
{
    // no USER.REMOTE_USER or USER.REMOTE_PASS before the first synchronisation
    dm->account = Account::read(dm->config(), QString());
    ASSERT_TRUE(dm->account.RemoteUser.isEmpty());
    ASSERT_TRUE(dm->account.RemotePass.isEmpty());
    // With nothing stored, only an empty user with an empty password passes. Each of the two other
    // attempts fails and ends the program, giving 2.
    login(QString(), QString(), true);
    EXPECT_TRUE(good);
    EXPECT_EQ(terminated, 0);
    login(QStringLiteral("demo"), QString(), true);
    EXPECT_FALSE(good);
    login(QString(), QStringLiteral("demo2026"), true);
    EXPECT_FALSE(good);
    EXPECT_EQ(terminated, 2);
}
