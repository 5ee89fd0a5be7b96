// The validation library as the application context loads it: IMPORT.DAT
// written at start, rules read from and defaults written to IMPORT.INI
// through the program's profile helpers.
#include "ContextTest.h"

using ContextValidation = ContextTest;

TEST_F(ContextValidation, StartLoadsLibraryAndRulesUseImportIni)
{
    folder.write(QStringLiteral("import.ini"),
                 "[VALIDATION]\r\nVALID.SEX=InStr(\"MF\",x)>0 | x | \r\n"
                 "VALID.NAME=\r\n");
    startContext();

    EXPECT_TRUE(
        folder.read(QStringLiteral("IMPORT.DAT")).contains("Function valid(kind, Field, rule)"));
    EXPECT_EQ(dm->script.LibrarySource(), QStringLiteral("built-in"));

    const QString sexDefault = QStringLiteral("len(x)>0 and InStr(\"MFU\",x)>0| x |  ");
    // the site's rule wins over the default: U is refused
    EXPECT_EQ(dm->script.ApplyRule(QStringLiteral("VALIDATION"), QStringLiteral("VALID.SEX"),
                                   sexDefault, QLatin1Char('S'), QStringLiteral("U")),
              QString());
    // an empty key and a missing key get their defaults, written to the file
    EXPECT_EQ(dm->script.ApplyRule(QStringLiteral("VALIDATION"), QStringLiteral("VALID.NAME"),
                                   QStringLiteral("between(len(x),1,15) | x | mid(x,1,15)"),
                                   QLatin1Char('S'), QStringLiteral("ANNABELLE JOSEPHINE")),
              QStringLiteral("ANNABELLE JOSEP"));
    EXPECT_EQ(dm->ReadImportSetting(QStringLiteral("VALIDATION2"), QStringLiteral("VALID.AGE"),
                                    QStringLiteral("(x>0) and (x<150) | x | ")),
              QStringLiteral("(x>0) and (x<150) | x | "));
    EXPECT_EQ(dm->IniRead(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION"),
                          QStringLiteral("VALID.NAME")),
              QStringLiteral("between(len(x),1,15) | x | mid(x,1,15)"));
    EXPECT_EQ(dm->IniRead(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION2"),
                          QStringLiteral("VALID.AGE")),
              QStringLiteral("(x>0) and (x<150) | x |"));
    EXPECT_EQ(dm->IniRead(QStringLiteral("IMPORT"), QStringLiteral("VALIDATION"),
                          QStringLiteral("VALID.SEX")),
              QStringLiteral("InStr(\"MF\",x)>0 | x |"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}
