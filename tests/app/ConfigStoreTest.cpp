#include "app/ConfigStore.h"

#include "TestFolder.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ScriptedPrompts.h"

#include <gtest/gtest.h>

class ConfigStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.installDatabase();
        dm.DataModuleCreate();
    }
    TestFolder folder;
    ScriptedPrompts prompts;
    SystemClock clock;
    TDM dm{prompts, clock};
};

TEST_F(ConfigStoreTest, ReadsDefaultsAndKeepsBlanks)
{
    struct Case
    {
        const char* key;
        const char* stored; // nullptr: no row
        const char* defaultValue;
        const char* read;
    } cases[] = {
        {"A.MISSING", nullptr, "dflt", "dflt"},
        {"A.BLANKS", "   ", "dflt", "dflt"},
        {"A.EMPTY", "", "F", "F"},
        {"A.FLAG", " T", "F", " T"}, // not the flag "T"
        {"A.PLAIN", "x ", "", "x "},
        {"O'NEIL.KEY", "quoted", "", "quoted"},
    };
    for (const Case& c : cases)
        if (c.stored)
            dm.AddConfig(QString::fromUtf8(c.key), QString::fromUtf8(c.stored));
    for (const Case& c : cases)
        EXPECT_EQ(dm.GetConfig(QString::fromUtf8(c.key), QString::fromUtf8(c.defaultValue)),
                  QString::fromUtf8(c.read))
            << c.key;
    EXPECT_FALSE(dm.config().Flag(QStringLiteral("A.FLAG")));
    dm.AddConfig(QStringLiteral("T.TEXT"), QStringLiteral("v"), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(dm.GetConfigText(QStringLiteral("T.TEXT")), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(dm.GetConfigText(QStringLiteral("T.NONE")), QString());
}

TEST_F(ConfigStoreTest, ProxySettingsRoundTrip)
{
    dm.SaveProxySettings(QStringLiteral("proxy.local"), QStringLiteral("u"), true, false,
                         QStringLiteral("not a number"), QStringLiteral("secret"));
    EXPECT_EQ(dm.GetConfig(QStringLiteral("PROXY.PORT")), QStringLiteral("8080"));
    EXPECT_EQ(dm.GetConfig(QStringLiteral("PROXY.SHOW")), QStringLiteral("F"));
    EXPECT_TRUE(dm.WebProxy.enabled);
    EXPECT_EQ(dm.WebProxy.server, QStringLiteral("proxy.local"));
    EXPECT_EQ(dm.WebProxy.port, 8080);
    EXPECT_EQ(dm.WebProxy.password, QStringLiteral("secret"));

    // switching it off keeps the proxy for this run; a new start has none
    dm.SaveProxySettings(QStringLiteral("other"), {}, false, false, QStringLiteral("3128"), {});
    EXPECT_TRUE(dm.WebProxy.enabled);
    EXPECT_EQ(dm.WebProxy.server, QStringLiteral("proxy.local"));
    TDM restarted(prompts, clock);
    restarted.DataModuleCreate();
    EXPECT_FALSE(restarted.WebProxy.enabled);
}
