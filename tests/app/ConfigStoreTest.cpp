/*
 * Checks the configuration store on a started context: how stored values, blanks and defaults
 * combine when read, how boolean flags are written and recognised, and how the proxy settings are
 * split between the database and the deployment file. Each test begins with a started context, so
 * dm is live at once. Tests that need the start-up to see rows they have just written call
 * startContext again after writing them.
 */
#include "app/ConfigStore.h"

#include "ContextTest.h"

#include <QFile>

class ConfigStoreTest : public ContextTest
{
protected:
    // The base set-up runs first, and then one start, so dm->config() can be used at once. A test
    // that wants a fresh start calls startContext again.
    void SetUp() override
    {
        ContextTest::SetUp();
        startContext();
    }
};

TEST_F(ConfigStoreTest, ReadsDefaultsAndKeepsBlanks)
{
    // Each row stores one key, passes a default to GetConfig and names the value expected back. A
    // value of only blanks, or an empty one, reads as the default. Any value with other characters
    // comes back unchanged, including its blanks.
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
    ConfigStore& config = dm->config();
    // All rows are stored before any read, so no read depends on the order of the table. The key
    // with an apostrophe checks that such a key is stored and read back intact.
    for (const Case& c : cases)
        if (c.stored)
            config.AddConfig(QString::fromUtf8(c.key), QString::fromUtf8(c.stored));
    // The key is streamed after a failed comparison so the failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(config.GetConfig(QString::fromUtf8(c.key), QString::fromUtf8(c.defaultValue)),
                  QString::fromUtf8(c.read))
            << c.key;
    // The stored value with a leading blank was returned untrimmed above, and Flag does not trim
    // it either, so it reads false.
    EXPECT_FALSE(config.Flag(ConfigKey{"A.FLAG"}));
    // The three-argument AddConfig stores a multi-line text beside the value. GetConfigText
    // returns that text with its line break, and an unknown key gives a null QString.
    config.AddConfig(QStringLiteral("T.TEXT"), QStringLiteral("v"),
                     QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(config.GetConfigText(QStringLiteral("T.TEXT")), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(config.GetConfigText(QStringLiteral("T.NONE")), QString());
}

// Typed Config keys carry a catalogue default, so reading BarcodeSize with no row gives 2.25. An
// explicit default argument replaces the catalogue one, and a blank stored value falls back to the
// catalogue default again.
TEST_F(ConfigStoreTest, TypedKeysUseTheCatalogueDefaultsAndFlags)
{
    ConfigStore& config = dm->config();
    EXPECT_EQ(config.GetConfig(Config::BarcodeSize), QStringLiteral("2.25"));
    EXPECT_EQ(config.GetConfig(Config::WebService), QStringLiteral("/veltran/qrx80z.dll"));
    EXPECT_EQ(config.GetConfig(Config::BarcodePrinter, QString()), QString()) << "own default";
    config.AddConfig(Config::BarcodeSize, QStringLiteral("  "));
    EXPECT_EQ(config.GetConfig(Config::BarcodeSize), QStringLiteral("2.25")) << "blanks";

    // SetFlag writes T or F as plain text under the key's name, which the untyped read of
    // PROCEDURES.SORT confirms. Flag is true only for exactly T, so a lowercase t stored through
    // AddConfig reads false.
    EXPECT_FALSE(config.Flag(Config::ProceduresSort)) << "default F";
    config.SetFlag(Config::ProceduresSort, true);
    EXPECT_EQ(config.GetConfig(QStringLiteral("PROCEDURES.SORT")), QStringLiteral("T"));
    EXPECT_TRUE(config.Flag(Config::ProceduresSort));
    config.SetFlag(Config::ProceduresSort, false);
    EXPECT_EQ(config.GetConfig(QStringLiteral("PROCEDURES.SORT")), QStringLiteral("F"));
    config.AddConfig(Config::ProceduresSort, QStringLiteral("t"));
    EXPECT_FALSE(config.Flag(Config::ProceduresSort)) << "only \"T\" is true";
}

// Port text that cannot be parsed, given to ProxySettings::portFrom, ends up stored as 8080. The
// same save hands the proxy to web2, password included.
TEST_F(ConfigStoreTest, ProxySettingsRoundTrip)
{
    dm->SaveProxySettings({true, QStringLiteral("proxy.local"),
                           ProxySettings::portFrom(QStringLiteral("not a number")),
                           QStringLiteral("u"), QStringLiteral("secret"), false});
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyPort), QStringLiteral("8080"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyShow), QStringLiteral("F"));
    const ProxySettings& used = dm->web2.proxy();
    EXPECT_TRUE(used.isSet());
    EXPECT_EQ(used.server, QStringLiteral("proxy.local"));
    EXPECT_EQ(used.port, 8080);
    EXPECT_EQ(used.password, QStringLiteral("secret"));

    // switching it off keeps the proxy for this run; a new start has none
    dm->SaveProxySettings({false, QStringLiteral("other"), 3128, {}, {}, false});
    EXPECT_TRUE(dm->web2.proxy().isSet());
    EXPECT_EQ(dm->web2.proxy().server, QStringLiteral("proxy.local"));
    startContext();
    EXPECT_FALSE(dm->web2.proxy().isSet());
}

// A proxy password that an older version stored in the database leaves it
// at the next start for DEPLOYMENT.INI, readable by its owner alone, and
// the proxy goes on using it.
TEST_F(ConfigStoreTest, AStoredProxyPasswordMovesToTheDeploymentFile)
{
    setConfig(QStringLiteral("PROXY.USE"), QStringLiteral("T"));
    setConfig(QStringLiteral("PROXY.SERVER"), QStringLiteral("proxy.local"));
    setConfig(QStringLiteral("PROXY.PASS"), QStringLiteral("old*secret"));
    startContext();
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyPass), QString());
    EXPECT_EQ(dm->web2.proxy().password, QStringLiteral("old*secret"));
    const QString deployment = folder.file(QStringLiteral("DEPLOYMENT.INI"));
    EXPECT_TRUE(folder.read(QStringLiteral("DEPLOYMENT.INI")).contains("Password=old*secret"));
    // Masking with the group and other bits and comparing to an empty Permissions checks that
    // nobody but the owner may read or write the file.
    EXPECT_EQ(QFile::permissions(deployment) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // the panel's password goes there as well, never into the database
    dm->SaveProxySettings({true, QStringLiteral("proxy.local"), 3128, QStringLiteral("u"),
                           QStringLiteral("new*secret"), false});
    // A save after the move keeps ProxyPass empty in the database and replaces the password line
    // in the file. A further start reads the new password back from there.
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyPass), QString());
    EXPECT_TRUE(folder.read(QStringLiteral("DEPLOYMENT.INI")).contains("Password=new*secret"));
    startContext();
    EXPECT_EQ(dm->web2.proxy().password, QStringLiteral("new*secret"));
}
