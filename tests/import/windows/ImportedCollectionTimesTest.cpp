// The collection times of an imported patient (one line per code, each
// ended by a carriage return alone) in the collection window: shown as
// imported, and kept when the window is closed.
#include "../ImportFixture.h"
#include "NamedChild.h"
#include "entry/windows/Tfcollect.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

TEST_F(ImportFixture, ImportedCollectionTimesSurviveTheCollectionWindow)
{
    Hl7Order order;
    order.codes = {QStringLiteral("CBC"), QStringLiteral("GLU")};
    order.collected = {QStringLiteral("202401150830"), QStringLiteral("202401141705")};
    drop(QStringLiteral("times.hl7"), order.bytes());
    run();
    ASSERT_TRUE(dm->tbPats.locate(QStringLiteral("PLAST"), QStringLiteral("DOE")));
    ASSERT_EQ(dm->tbPats.text(QStringLiteral("XLIST")),
              QStringLiteral("CBC=01/15/2024 08:30:00 am\rGLU=01/14/2024 05:05:00 pm\r"));

    Tfcollect collect(*dm);
    collect.FormShow();
    auto* items = named<QListWidget>(&collect, "CollList");
    ASSERT_EQ(items->count(), 2);
    // by department: chemistry, then hematology
    EXPECT_EQ(items->item(0)->text(),
              QStringLiteral("     GLU - 01/14/2024 05:05:00 pm - GLUCOSE"));
    EXPECT_EQ(items->item(1)->text(),
              QStringLiteral("     CBC - 01/15/2024 08:30:00 am - BLOOD COUNT"));
    QTest::mouseClick(named<QPushButton>(&collect, "btClose"), Qt::LeftButton);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("SELECT XLIST FROM PATFILE"))
                  .value(0, QStringLiteral("XLIST"))
                  .toString(),
              QStringLiteral("CBC=01/15/2024 08:30:00 am\r\nGLU=01/14/2024 05:05:00 pm\r\n"));
}
