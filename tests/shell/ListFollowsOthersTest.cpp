// The window's patient list follows what another connection to the database
// (another workstation, an import) stores, while the person at the window
// goes on typing.
#include "MainWindowFixture.h"

TEST_F(MainWindowTest, ListShowsOthersPatientsAndKeepsWhatIsBeingTyped)
{
    addCompletePatient(QStringLiteral("ADAMS"));
    QTest::mouseClick(button("btDemo"), Qt::LeftButton);
    // a first name typed whole, a birth date begun: neither saved yet
    box("eName")->selectAll();
    type(box("eName"), QStringLiteral("JOAN"));
    box("eBDate")->setFocus();
    box("eBDate")->setCursorPosition(0);
    QTest::keyClicks(box("eBDate"), QStringLiteral("0620"));
    const QString typedDate = box("eBDate")->text();

    // another workstation stores two patients, one before ADAMS in the list
    execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME) "
                           "VALUES (0, 900001, 'BROWN', 'BOB')"));
    execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME) "
                           "VALUES (2000000000, 900002, 'CLARK', 'CY')"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return dm->tbPats.recordCount() == 3; }, 2000));

    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Edit);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("ADAMS"));
    EXPECT_EQ(box("eName")->text(), QStringLiteral("JOAN"));
    EXPECT_EQ(box("eBDate")->text(), typedDate);
    EXPECT_EQ(QApplication::focusWidget(), box("eBDate"));

    // the search panel's list holds all three, on the patient being typed
    auto* list = find<QTableView>("DBAdvGrid1");
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->currentIndex().row(), dm->tbPats.currentRow());
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("PLAST")), QStringLiteral("ADAMS"));

    // the date typed to its end, both changes are saved
    QTest::keyClicks(box("eBDate"), QStringLiteral("1980"));
    QTest::mouseClick(button("btSavePat"), Qt::LeftButton);
    EXPECT_EQ(patientCountStored(), 3);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("SELECT PNAME FROM PATFILE WHERE PLAST = 'ADAMS'"))
                  .rows[0][0]
                  .toString(),
              QStringLiteral("JOAN"));
}
