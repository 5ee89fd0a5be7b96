/*
 * Checks that start-up replaces a clear-text remote password in the configuration with a hash, and
 * keeps a stored hash or an absent password as it is.
 */
#include "ContextTest.h"
#include "app/LoginCheck.h"

// The account's login password is kept only as a salted hash.
class RemotePassword : public ContextTest
{
protected:
    // Reads the USER.REMOTE_PASS row straight from the configuration, so it shows what start-up
    // wrote back.
    QString stored() { return dm->config().GetConfig(QStringLiteral("USER.REMOTE_PASS")); }
};

TEST_F(RemotePassword, AClearTextPasswordIsHashedAtStart)
{
    setConfig(QStringLiteral("USER.REMOTE_USER"), QStringLiteral("DEMO"));
    // The stored password has blanks and capitals, yet LoginMatches accepts it trimmed and in
    // lowercase, so neither counts in the comparison.
    setConfig(QStringLiteral("USER.REMOTE_PASS"), QStringLiteral(" DEMO2026 "));
    startContext();
    const QString hash = stored();
    EXPECT_TRUE(IsPasswordHash(hash)) << hash.toStdString();
    EXPECT_EQ(dm->account.RemotePass, hash);
    EXPECT_TRUE(LoginMatches(QStringLiteral("demo"), QStringLiteral("demo2026"),
                             dm->account.RemoteUser, dm->account.RemotePass));
    EXPECT_FALSE(LoginMatches(QStringLiteral("demo"), QStringLiteral("demo2027"),
                              dm->account.RemoteUser, dm->account.RemotePass));

    // a stored hash is kept as it is
    startContext();
    EXPECT_EQ(stored(), hash);
}

TEST_F(RemotePassword, NoPasswordStaysNone)
{
    startContext();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(dm->account.RemotePass.isEmpty());
}
