#include "platform/print/Printers.h"

#include "PrintRigTest.h"

#include <gtest/gtest.h>

// Runs against the private CUPS server of the test rig.
TEST(Printers, NamesComeFromCups)
{
    SKIP_WITHOUT_PRINT_RIG();
    const QStringList printers = InstalledPrinters();
    ASSERT_FALSE(printers.isEmpty());
    EXPECT_EQ(PrinterDisplayName(0), printers[0]);
    EXPECT_EQ(PrinterDisplayName(printers.size()), QStringLiteral("Not available"));
    EXPECT_EQ(PrinterDisplayName(-2), QStringLiteral("Not available"));
    // the default printer: name, driver and device address
    const QString def = PrinterDisplayName(-1);
    EXPECT_EQ(def, DefaultPrinterName());
    const QStringList parts = def.split(QLatin1Char(','));
    ASSERT_GE(parts.size(), 3) << def.toStdString();
    EXPECT_TRUE(printers.contains(parts[0]));
    EXPECT_TRUE(parts.last().startsWith(QStringLiteral("socket://"))) << def.toStdString();
}
