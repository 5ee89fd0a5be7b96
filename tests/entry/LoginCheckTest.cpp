#include "app/LoginCheck.h"

#include <gtest/gtest.h>

TEST(LoginCheckTest, PlainAndHashedStoredPasswords)
{
    const QString hash = MakePasswordHash(QStringLiteral("Secret1"), 1000);
    EXPECT_TRUE(IsPasswordHash(hash));
    EXPECT_EQ(hash, hash.toUpper()); // survives the upper-casing at start
    EXPECT_NE(hash, MakePasswordHash(QStringLiteral("Secret1"), 1000)); // salted
    struct Case
    {
        const char* user;
        const char* pass;
        QString storedPass;
        bool ok;
    } cases[] = {
        {"demo", "secret1", QStringLiteral("SECRET1"), true},
        {"DEMO", "SECRET1", QStringLiteral("SECRET1"), true},
        {"demo", "secret1 ", QStringLiteral("SECRET1"), false},
        {"demo ", "secret1", QStringLiteral("SECRET1"), false},
        {"other", "secret1", QStringLiteral("SECRET1"), false},
        {"demo", "secret1", hash, true},
        {"demo", "secret2", hash, false},
        {"demo", "", hash, false},
        {"demo", "x", QStringLiteral("PBKDF2-SHA256$broken"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoginMatches(QString::fromLatin1(c.user), QString::fromLatin1(c.pass),
                               QStringLiteral("DEMO"), c.storedPass),
                  c.ok)
            << c.user << "/" << c.pass;
}
