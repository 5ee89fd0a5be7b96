#include "app/LoginCheck.h"

#include <gtest/gtest.h>

TEST(LoginCheckTest, StoredHashesAreSaltedAndSurviveUpperCasing)
{
    const QString hash = MakePasswordHash(QStringLiteral("Secret1"), 1000);
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_EQ(hash, hash.toUpper()); // survives the upper-casing at start
    EXPECT_NE(hash, MakePasswordHash(QStringLiteral("Secret1"), 1000)); // salted
    EXPECT_FALSE(IsPasswordHash(QStringLiteral("SECRET1")));
}

// The typed user and password are upper-cased (not trimmed) and compared
// with the stored login, which the start upper-cased and trimmed; the
// stored password is the password itself or a salted hash of it.
TEST(LoginCheckTest, EveryRowOfTheCheck)
{
    const QString hash = MakePasswordHash(QStringLiteral("secret1"), 1000);
    const QString plain = QStringLiteral("SECRET1");
    struct Case
    {
        const char* row;
        const char* user;
        const char* pass; // null: the stored value itself
        QString storedUser;
        QString storedPass;
        bool ok;
    } cases[] = {
        {"plain: right login", "DEMO", "SECRET1", QStringLiteral("DEMO"), plain, true},
        {"plain: typed in lower case", "demo", "secret1", QStringLiteral("DEMO"), plain, true},
        {"plain: mixed case", "DeMo", "SeCrEt1", QStringLiteral("DEMO"), plain, true},
        {"plain: wrong user, right password", "intruder", "secret1", QStringLiteral("DEMO"), plain,
         false},
        {"plain: right user, wrong password", "demo", "secret2", QStringLiteral("DEMO"), plain,
         false},
        {"plain: trailing blank after the password", "demo", "secret1 ", QStringLiteral("DEMO"),
         plain, false},
        {"plain: trailing blank after the user", "demo ", "secret1", QStringLiteral("DEMO"), plain,
         false},
        {"plain: empty password", "demo", "", QStringLiteral("DEMO"), plain, false},
        {"hash: right login", "DEMO", "SECRET1", QStringLiteral("DEMO"), hash, true},
        {"hash: typed in lower case", "demo", "secret1", QStringLiteral("DEMO"), hash, true},
        {"hash: wrong user, right password", "intruder", "secret1", QStringLiteral("DEMO"), hash,
         false},
        {"hash: empty user, right password", "", "secret1", QStringLiteral("DEMO"), hash, false},
        {"hash: right user, wrong password", "demo", "secret2", QStringLiteral("DEMO"), hash,
         false},
        {"hash: trailing blank after the password", "demo", "secret1 ", QStringLiteral("DEMO"),
         hash, false},
        {"hash: empty password", "demo", "", QStringLiteral("DEMO"), hash, false},
        {"hash: the stored hash typed as the password", "demo", nullptr, QStringLiteral("DEMO"),
         hash, false},
        {"hash: broken stored hash", "demo", "x", QStringLiteral("DEMO"),
         QStringLiteral("PBKDF2-SHA256$broken"), false},
        // A fresh installation holds no login until its first
        // synchronisation brings the account's: then only an empty user
        // with an empty password gets in, which is how the first start
        // reaches that synchronisation.
        {"fresh: empty user and password", "", "", QString(), QString(), true},
        {"fresh: any user", "demo", "", QString(), QString(), false},
        {"fresh: any password", "", "secret1", QString(), QString(), false},
        {"fresh: a blank", " ", "", QString(), QString(), false},
    };
    for (const Case& c : cases) {
        const QString pass = c.pass ? QString::fromLatin1(c.pass) : c.storedPass;
        EXPECT_EQ(LoginMatches(QString::fromLatin1(c.user), pass, c.storedUser, c.storedPass), c.ok)
            << c.row;
    }
}
