// The demographics page guards against what a quick typist could order,
// store or delete by mistake.
#include "MainWindowFixture.h"

TEST_F(MainWindowTest, EnterAddsOnlyAProcedureTheUserChose)
{
    addCompletePatient(QStringLiteral("ADAMS"));
    addCompletePatient(QStringLiteral("BROWN"));
    auto* added = find<QLabel>("lbAdded");

    // nothing chosen for this patient: Enter after the physician moves on
    type(box("eDR"), QStringLiteral("smith"));
    QTest::keyClick(box("eDR"), Qt::Key_Return);
    EXPECT_TRUE(lineCodes().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), box("eLoc"));
    EXPECT_TRUE(added->text().isEmpty());

    // a code typed on the "by Description" tab finds the code; Enter adds it and says so
    QTest::mouseClick(button("btProcs"), Qt::LeftButton);
    ASSERT_EQ(find<QTabBar>("tabs")->currentIndex(), 0);
    type(box("Edit1"), QStringLiteral("cbc"));
    EXPECT_EQ(find<QLabel>("lbCode")->text(), QStringLiteral("CBC"));
    QTest::keyClick(box("Edit1"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    EXPECT_EQ(added->text(), QStringLiteral("Added CBC \u2013 BLOOD COUNT"));
    EXPECT_EQ(find<QLabel>("lbAddedP")->text(), added->text());

    // the same code again, from the search box or a demographics box: not added twice
    QTest::keyClick(box("Edit1"), Qt::Key_Return);
    QTest::mouseClick(button("btDemo"), Qt::LeftButton);
    box("eName")->setFocus();
    QTest::keyClick(box("eName"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    EXPECT_EQ(added->text(), QStringLiteral("CBC \u2013 BLOOD COUNT already ordered"));

    // a search that finds nothing adds nothing, whatever row the list is on
    QTest::mouseClick(button("btProcs"), Qt::LeftButton);
    box("Edit1")->selectAll();
    type(box("Edit1"), QStringLiteral("xyz"));
    QTest::keyClick(box("Edit1"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    EXPECT_TRUE(added->text().startsWith(QStringLiteral("No procedure matches")))
        << added->text().toStdString();

    // the choice belongs to its patient: on the other patient Enter moves on
    box("Edit1")->selectAll();
    type(box("Edit1"), QStringLiteral("glu"));
    QTest::mouseClick(button("btDemo"), Qt::LeftButton);
    QTest::mouseClick(find<DatasetNavigator>("dbNav")->button(DatasetNavigator::First),
                      Qt::LeftButton);
    ASSERT_EQ(box("eLast")->text(), QStringLiteral("ADAMS"));
    EXPECT_TRUE(added->text().isEmpty());
    box("eRoom")->setFocus();
    QTest::keyClick(box("eRoom"), Qt::Key_Return);
    EXPECT_TRUE(lineCodes().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), box("eALID"));

    // a row clicked in the catalogue is a choice
    QTest::mouseClick(button("btProcs"), Qt::LeftButton);
    auto* catalogue = find<QTableView>("DBAdvGrid2");
    const QModelIndex glucose = catalogue->model()->index(2, 0); // ABC-1, CBC, GLU, ...
    ASSERT_EQ(glucose.data().toString(), QStringLiteral("GLU"));
    QTest::mouseClick(catalogue->viewport(), Qt::LeftButton, {},
                      catalogue->visualRect(glucose).center());
    EXPECT_EQ(find<QLabel>("lbCode")->text(), QStringLiteral("GLU"));
    QTest::mouseClick(button("btDemo"), Qt::LeftButton);
    box("eName")->setFocus();
    QTest::keyClick(box("eName"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("GLU")});
    EXPECT_EQ(added->text(), QStringLiteral("Added GLU \u2013 GLUCOSE"));
}

// A clinic's typist enters a new patient and presses Enter after the
// physician: the catalogue stands on a procedure nobody picked for this
// patient (its first row, or the one chosen for the patient before), and
// Enter must move on without ordering it.
TEST_F(MainWindowTest, EnterAfterThePhysicianOrdersNothingNobodyChose)
{
    // the demographics complete, typed from the keyboard as at the desk
    const auto newPatientThenEnterAfterThePhysician = [this](const QString& last) {
        QTest::mouseClick(button("btNewPat"), Qt::LeftButton);
        const auto typeThenTab = [](const QString& text) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        };
        box("eLast")->setFocus();
        typeThenTab(last);
        typeThenTab(QStringLiteral("jane"));
        typeThenTab(QStringLiteral("01142000")); // the age follows
        ASSERT_EQ(QApplication::focusWidget(), box("eSex"));
        typeThenTab(QStringLiteral("f"));
        ASSERT_EQ(QApplication::focusWidget(), box("eDR"));
        QTest::keyClicks(box("eDR"), QStringLiteral("smith"));
        ASSERT_TRUE(dm->tbProcs.isOpen());
        ASSERT_GE(dm->tbProcs.currentRow(), 0) << "the catalogue stands on a procedure";
        QTest::keyClick(box("eDR"), Qt::Key_Return);
        EXPECT_TRUE(lineCodes().isEmpty()) << lineCodes().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), box("eLoc"));
        EXPECT_TRUE(find<QLabel>("lbAdded")->text().isEmpty())
            << find<QLabel>("lbAdded")->text().toStdString();
    };
    {
        SCOPED_TRACE("the catalogue as it opened");
        newPatientThenEnterAfterThePhysician(QStringLiteral("doe"));
    }
    {
        SCOPED_TRACE("a procedure chosen for the patient before");
        chooseProcedure(QStringLiteral("glu"));
        ASSERT_EQ(find<QLabel>("lbCode")->text(), QStringLiteral("GLU"));
        newPatientThenEnterAfterThePhysician(QStringLiteral("roe"));
    }
    EXPECT_EQ(
        dm->ibdb.select(QStringLiteral("select count(*) from patfiledaily")).rows[0][0].toInt(), 0);
}

TEST_F(MainWindowTest, GenderAndAgeUnitTakeOnlyTheValuesTheLaboratoryKnows)
{
    addCompletePatient();
    const struct
    {
        const char* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"eSex", "a", ""}, {"eSex", "f", "F"}, {"eSex", "m", "M"}, {"eSex", "u", "U"},
        {"eSex", "x", ""}, {"eAU", "q", ""},   {"eAU", "y", "Y"},  {"eAU", "m", "M"},
        {"eAU", "w", "W"}, {"eAU", "d", "D"},  {"eAU", "h", "H"},  {"eAU", "5", ""},
    };
    for (const auto& c : cases) {
        QLineEdit* field = box(c.box);
        field->clear();
        type(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.box << " " << c.typed;
    }
}

TEST_F(MainWindowTest, DeleteNamesThePatientAndFindLeavesTheCurrentOneAlone)
{
    for (const char* last : {"ADAMS", "BROWN", "CLARK"})
        addCompletePatient(QString::fromLatin1(last));
    const QString clarkId = dm->tbPats.text(QStringLiteral("RLABID"));

    // Find: a row found but not picked is not made current
    QTest::mouseClick(button("btFind"), Qt::LeftButton);
    type(box("eFind"), QStringLiteral("brown"));
    QTest::mouseClick(button("btFindNext"), Qt::LeftButton);
    QTest::mouseClick(button("btCloseSearch"), Qt::LeftButton);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("CLARK"));

    // ... a row clicked is
    QTest::mouseClick(button("btFind"), Qt::LeftButton);
    auto* patients = find<QTableView>("DBAdvGrid1");
    QTest::mouseClick(patients->viewport(), Qt::LeftButton, {},
                      patients->visualRect(patients->model()->index(0, 1)).center());
    QTest::mouseClick(button("btCloseSearch"), Qt::LeftButton);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("ADAMS"));

    // delete asks with the name and the Lab ID of the patient it removes
    QTest::mouseClick(find<DatasetNavigator>("dbNav")->button(DatasetNavigator::Last),
                      Qt::LeftButton);
    prompts.queueAnswer(false);
    QTest::mouseClick(find<DatasetNavigator>("dbNav")->button(DatasetNavigator::Delete),
                      Qt::LeftButton);
    const QList<ScriptedPrompts::Shown> asked = prompts.shown();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().second.contains(QStringLiteral("CLARK, JANE")))
        << asked.last().second.toStdString();
    EXPECT_TRUE(asked.last().second.contains(clarkId)) << asked.last().second.toStdString();
    EXPECT_EQ(patientCountStored(), 3);
}

TEST_F(MainWindowTest, ANewPatientNobodyTypedIntoIsNeverStored)
{
    addCompletePatient(QStringLiteral("ADAMS"));
    addCompletePatient(QStringLiteral("CLARK"));
    // a double click on "New Patient", then away to another patient
    QTest::mouseClick(button("btNewPat"), Qt::LeftButton);
    QTest::mouseClick(button("btNewPat"), Qt::LeftButton);
    QTest::mouseClick(button("btSavePat"), Qt::LeftButton);
    QTest::mouseClick(button("btProcs"), Qt::LeftButton);
    EXPECT_EQ(patientCountStored(), 2);
    EXPECT_EQ(dm->tbPats.recordCount(), 2);

    // a blank inserted between two patients: moving on reaches the right one
    const auto* navigator = find<DatasetNavigator>("dbNav");
    QTest::mouseClick(navigator->button(DatasetNavigator::First), Qt::LeftButton);
    QTest::mouseClick(navigator->button(DatasetNavigator::Insert), Qt::LeftButton);
    ASSERT_EQ(dm->tbPats.state(), Dataset::State::Insert);
    QTest::mouseClick(navigator->button(DatasetNavigator::Next), Qt::LeftButton);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("ADAMS"));
    QTest::mouseClick(navigator->button(DatasetNavigator::Insert), Qt::LeftButton);
    auto* patients = find<QTableView>("DBAdvGrid1");
    patients->setCurrentIndex(patients->model()->index(2, 0)); // CLARK, below the blank
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("CLARK"));
    EXPECT_EQ(patientCountStored(), 2);

    // one typed letter makes it a patient that is kept
    QTest::mouseClick(button("btNewPat"), Qt::LeftButton);
    type(box("eLast"), QStringLiteral("d"));
    QTest::mouseClick(button("btSavePat"), Qt::LeftButton);
    EXPECT_EQ(patientCountStored(), 3);
}

TEST_F(MainWindowTest, ACollectionTimeTypedWholeIsThatTime)
{
    addCompletePatient();
    AddProcedure(*dm, QStringLiteral("GLU"));
    Tfcollect collect(*dm, w.get());
    collect.show();
    auto* time = named<QTimeEdit>(&collect, "tm");
    const struct
    {
        const char* typed;
        QTime expected;
    } cases[] = {
        {"08:15:00 AM", QTime(8, 15)},
        {"08:15:00 PM", QTime(20, 15)},
        {"11:59:30 am", QTime(11, 59, 30)},
        {"12:05:00 AM", QTime(0, 5)},
    };
    for (const auto& c : cases) {
        time->setTime(QTime(13, 15)); // another time shown before
        time->setFocus();
        time->selectAll();
        QTest::keyClicks(time, QString::fromLatin1(c.typed));
        EXPECT_EQ(time->time(), c.expected)
            << c.typed << " shown as " << time->text().toStdString();
    }
    collect.close();
}
