/*
 * Drives the main window from MainWindowTest's fixture with mouse clicks, key presses and direct
 * widget calls, then checks both what the controls show and what patfile holds. Each test reads
 * the in-memory patient through dm->tbPats and the stored rows through dm->ibdb.select, so a
 * difference between the two shows whether an edit was posted. Controls are reached by object name
 * through find, box and button. Any error box text a test provokes must be put in expectedErrors,
 * because the fixture's TearDown compares every shown error against that list after the window is
 * destroyed.
 */
#include "MainWindowFixture.h"

// Checks the window as FormCreate leaves it, before any input: captions, geometry, which buttons
// are enabled and that every floating panel starts hidden.
TEST_F(MainWindowTest, FrameCaptionsAndPendingButtons)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VeltranSystems Kestrova"));
    EXPECT_EQ(w->size(), QSize(968, 680));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(find<QStackedWidget>("Notebook")->currentIndex(), 0);
    EXPECT_EQ(find<QTabBar>("tabs")->tabText(2), QStringLiteral("by Code"));
    EXPECT_EQ(find<QLabel>("lbVersion")->text(), QStringLiteral("<<>>"));
    EXPECT_EQ(find<SearchPanel>("pSearch")->pos(), QPoint(120, 150));
    const auto* proxy = find<ProxyPanel>("pnProxy");
    // The proxy panel is centred in the 968 by 680 frame, so a panel 400 wide would sit at x =
    // (968 - 400) / 2 = 284.
    EXPECT_EQ(proxy->pos(), QPoint((968 - proxy->width()) / 2, (680 - proxy->height()) / 2));
    for (QPushButton* b :
         {button("brBarcode"), button("brPrinter"), button("btHelp"), button("btCorrect")})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton* b : {button("btSendBatch"), button("btNewBatch"), button("btSampleBag")})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(button("btSendBatch")->text(), QStringLiteral(" Send Final List"));
    EXPECT_FALSE(button("btnPrices")->isVisible());
    EXPECT_EQ(find<QComboBox>("InsCombo")->count(), 2); // BCBS, MCR
    for (QWidget* panel : {static_cast<QWidget*>(find<SelectionPanel>("Panel1")),
                           static_cast<QWidget*>(find<SearchPanel>("pSearch")),
                           static_cast<QWidget*>(find<ProxyPanel>("pnProxy")),
                           static_cast<QWidget*>(find<RoundedPanel>("ComPanel"))})
        EXPECT_FALSE(panel->isVisible());
    // Only the startup timer's settings are checked; the test ends long before its 5000 ms would
    // fire.
    const auto* startup = find<QTimer>("Timer1");
    EXPECT_TRUE(startup->isActive());
    EXPECT_EQ(startup->interval(), 5000);
    EXPECT_TRUE(startup->isSingleShot());
}

TEST_F(MainWindowTest, APersonsPathThroughTheDemographicsPage)
{
    QTest::mouseClick(button("btNewPat"), Qt::LeftButton);
    EXPECT_EQ(patientCountStored(), 0); // nothing typed yet: nothing stored
    EXPECT_EQ(QApplication::focusWidget(), box("eLast"));
    // Only the length of the new lab id is checked, not its value.
    EXPECT_EQ(find<QLabel>("lbRLABID")->text().size(), 8);

    type(box("eLast"), QStringLiteral("doe"));
    // A key event with no key code but an accented character as its text; the last name box turns
    // it into "_", and the lower-case typing is upper-cased, so "doe" plus the accent reads
    // "DOE_".
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"));
    QApplication::sendEvent(box("eLast"), &accented);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("DOE_"));
    type(box("eName"), QStringLiteral("jane"));
    EXPECT_EQ(box("eName")->text(), QStringLiteral("JANE"));
    box("eBDate")->setFocus();
    // With the cursor at the start, the eight digits fill the date box from its first place, and
    // BDATE is later stored as 2000-01-14, month first.
    box("eBDate")->setCursorPosition(0);
    QTest::keyClicks(box("eBDate"), QStringLiteral("01142000"));
    // Leaving the birth date fills the age and its unit and moves the focus on; processEvents lets
    // queued handlers run before the checks.
    QTest::keyClick(box("eBDate"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(box("eAge")->text(), QStringLiteral("24"));
    EXPECT_EQ(box("eAU")->text(), QStringLiteral("Y"));
    EXPECT_EQ(QApplication::focusWidget(), box("eSex"));
    type(box("eSex"), QStringLiteral("f"));
    auto* insurance = find<QComboBox>("InsCombo");
    insurance->setCurrentIndex(insurance->findText(QStringLiteral("MCR")));
    // setCurrentIndex alone does not emit activated, so the signal is sent by hand as the user's
    // choice would send it; the PAYERID checked at 466 follows from choosing MCR.
    Q_EMIT insurance->activated(insurance->currentIndex());

    // Enter in an entry box adds the procedure the user chose in the catalogue
    chooseProcedure(QStringLiteral("glu"));
    box("eName")->setFocus();
    QTest::keyClick(box("eName"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("GLU")});
    EXPECT_EQ(find<QTableView>("grProcs")->model()->rowCount(), 1);
    // ... but not in the last name
    QTest::keyClick(box("eLast"), Qt::Key_Return);
    EXPECT_EQ(lineCodes().size(), 1);

    // By here the patient is in patfile even though Save was never clicked.
    const ResultRows r = dm->ibdb.select(QStringLiteral("select * from patfile"));
    EXPECT_EQ(r.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE_"));
    EXPECT_EQ(r.value(0, QStringLiteral("BDATE")).toDate(), QDate(2000, 1, 14));
    EXPECT_EQ(r.value(0, QStringLiteral("PAYERID")).toString(), QStringLiteral("12345"));

    // the parameter grid: a refused number goes back, yes/no are normalised
    auto* params = find<QTableWidget>("Params");
    // Row 0 holds a number, so "12a" is refused and the cell goes back to empty.
    params->item(0, 1)->setText(QStringLiteral("12a"));
    EXPECT_EQ(params->item(0, 1)->text(), QString());
    params->item(5, 1)->setText(QStringLiteral("yes"));
    EXPECT_EQ(params->item(5, 1)->text(), QStringLiteral("YES"));

    // switching pages saves the patient being edited
    type(box("eRoom"), QStringLiteral("12b"));
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Edit);
    QTest::mouseClick(button("btProcs"), Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(find<QStackedWidget>("Notebook")->currentIndex(), 1);
    // The room typed as "12b" is stored upper-cased.
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select ROOM, PARAMS from patfile"))
                  .value(0, QStringLiteral("ROOM"))
                  .toString(),
              QStringLiteral("12B"));
    // Grid row 5 is stored as P6 in PARAMS, so the YES set at 472 appears there as P6=YES.
    EXPECT_TRUE(dm->ibdb.select(QStringLiteral("select PARAMS from patfile"))
                    .value(0, QStringLiteral("PARAMS"))
                    .toString()
                    .contains(QStringLiteral("P6=YES")));
    // The name label shows last name, a comma and the first name.
    EXPECT_EQ(find<QLabel>("lbPatName")->text(), QStringLiteral("DOE_, JANE"));
}

TEST_F(MainWindowTest, SelectionPanelAddsTwoAndPrintsLabelsOnce)
{
    // A description with double quotes checks that list texts keep them as stored.
    dm->ibdb.execute(QStringLiteral(
        "UPDATE PROCEDURES SET DESCRIPTION='ALBUMIN \"S\"' WHERE GENERICCODE='ABC-1'"));
    QTest::mouseClick(button("btSelect"), Qt::LeftButton); // no patient: incomplete
    EXPECT_FALSE(find<SelectionPanel>("Panel1")->isVisible());
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("notice")).size(), 1);

    addCompletePatient();
    QTest::mouseClick(button("btSelect"), Qt::LeftButton);
    ASSERT_TRUE(find<SelectionPanel>("Panel1")->isVisible());
    // While the selection panel is open the focus frame is paused; it resumes once the panel
    // closes.
    EXPECT_FALSE(find<FocusHighlighter>("focus")->isActive());
    EXPECT_EQ(dm->config().GetConfig(Config::ProceduresSort), QStringLiteral("F"));
    ASSERT_EQ(find<QListWidget>("chkProcs")->count(), 3);
    EXPECT_EQ(find<QListWidget>("chkProcs")->item(0)->text(), QStringLiteral("CBC-BLOOD COUNT"));
    // Each item reads code-description; ordered by description the list becomes ALBUMIN, BLOOD
    // COUNT, GLUCOSE, which is why rows 1 and 2 are CBC and GLU below.
    QTest::mouseClick(find<QCheckBox>("cbByDesc"), Qt::LeftButton); // rebuilt by description
    EXPECT_EQ(find<QListWidget>("chkProcs")->item(0)->text(),
              QStringLiteral("ABC-1-ALBUMIN \"S\""));
    EXPECT_EQ(dm->config().GetConfig(Config::ProceduresSort), QStringLiteral("T"));
    find<QListWidget>("chkProcs")->item(1)->setCheckState(Qt::Checked); // CBC
    find<QListWidget>("chkProcs")->item(2)->setCheckState(Qt::Checked); // GLU
    // The procedures page is shown first so that 517 proves adding returns to the demographics
    // page.
    find<QStackedWidget>("Notebook")->setCurrentIndex(1);
    QTest::mouseClick(button("btAddProcs"), Qt::LeftButton);
    EXPECT_FALSE(find<SelectionPanel>("Panel1")->isVisible());
    EXPECT_TRUE(find<FocusHighlighter>("focus")->isActive());
    EXPECT_EQ(find<QStackedWidget>("Notebook")->currentIndex(), 0);
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    // labelsPrinted counts calls of the printer callback that SetUp installs in place of a real
    // label printer.
    EXPECT_EQ(labelsPrinted, 1);

    // Reopened, the list keeps the description order, since the T stored at 510 persists.
    QTest::mouseClick(button("btSelect"), Qt::LeftButton);
    ASSERT_EQ(find<QListWidget>("chkProcs")->item(0)->text(),
              QStringLiteral("ABC-1-ALBUMIN \"S\""));
    find<QListWidget>("chkProcs")->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(button("btAddProcs"), Qt::LeftButton);
    EXPECT_EQ(labelsPrinted, 1); // the patient had lines already
    // the ticked item's own code, "-" included
    EXPECT_EQ(lineCodes(),
              (QStringList{QStringLiteral("ABC-1"), QStringLiteral("CBC"), QStringLiteral("GLU")}));

    QTest::mouseClick(button("btSelect"), Qt::LeftButton);
    // This button closes the panel; the focus frame is active again afterwards.
    QTest::mouseClick(button("AdvGlowButton9"), Qt::LeftButton);
    EXPECT_FALSE(find<SelectionPanel>("Panel1")->isVisible());
    EXPECT_TRUE(find<FocusHighlighter>("focus")->isActive());
}

TEST_F(MainWindowTest, CatalogueSearchTabsAndDeletes)
{
    addCompletePatient();
    QTest::mouseClick(button("btProcs"), Qt::LeftButton);
    // Typing is upper-cased and moves the catalogue to the first match: "BLO" finds BLOOD COUNT,
    // whose code CBC shows in lbCode.
    type(box("Edit1"), QStringLiteral("blo"));
    EXPECT_EQ(box("Edit1")->text(), QStringLiteral("BLO"));
    EXPECT_EQ(find<QLabel>("lbCode")->text(), QStringLiteral("CBC"));
    // The catalogue grid's current row follows the dataset's current row.
    EXPECT_EQ(find<QTableView>("DBAdvGrid2")->currentIndex().row(), dm->tbProcs.currentRow());
    QTest::keyClick(box("Edit1"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    // After Enter adds the line, the search text is left selected, so the next typing replaces it.
    EXPECT_EQ(box("Edit1")->selectedText(), QStringLiteral("BLO"));

    // The "by Code" tab reorders the catalogue, so "gl" now matches the code GLU.
    find<QTabBar>("tabs")->setCurrentIndex(2); // by Code
    EXPECT_EQ(dm->tbProcs.rowOrderField(), CatalogueOrderOf(2).field);
    box("Edit1")->clear();
    type(box("Edit1"), QStringLiteral("gl"));
    EXPECT_EQ(find<QLabel>("lbCode")->text(), QStringLiteral("GLU"));
    auto* catalogue = find<QTableView>("DBAdvGrid2");
    // The double click is emitted on the current cell directly, adding that procedure as a real
    // double click would.
    Q_EMIT catalogue->doubleClicked(catalogue->currentIndex());
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    EXPECT_EQ(find<QTableView>("DBAdvGrid3")->model()->rowCount(), 2);

    // Delete One removes one of the two lines; Delete All removes what remains.
    QTest::mouseClick(button("btDeleteOneP"), Qt::LeftButton);
    EXPECT_EQ(lineCodes().size(), 1);
    QTest::mouseClick(button("btDeleteAll"), Qt::LeftButton);
    EXPECT_TRUE(lineCodes().isEmpty());
}

TEST_F(MainWindowTest, SearchPanelChoosesThePatient)
{
    for (const char* last : {"ADAMS", "BROWN", "CLARK"})
        addCompletePatient(QString::fromLatin1(last));
    QTest::mouseClick(button("btFind"), Qt::LeftButton);
    ASSERT_TRUE(find<SearchPanel>("pSearch")->isVisible());
    EXPECT_FALSE(find<FocusHighlighter>("focus")->isActive());
    auto* patients = find<QTableView>("DBAdvGrid1");
    EXPECT_EQ(patients->model()->rowCount(), 3);
    EXPECT_EQ(patients->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Patient Name"));

    // The search is typed lower-case and still finds the stored "BROWN", so it matches without
    // regard to case.
    type(box("eFind"), QStringLiteral("brown"));
    QTest::mouseClick(button("btFindNext"), Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("PLAST")), QStringLiteral("BROWN"));
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("BROWN"));
    // With Match case on, no further match is found.
    find<QCheckBox>("cbMatchCase")->setChecked(true);
    EXPECT_FALSE(find<SearchPanel>("pSearch")->findNext(true));
    find<QCheckBox>("cbMatchCase")->setChecked(false);
    find<QCheckBox>("cbHighlight")->setChecked(true);
    // With Highlight on, row 1's name cell gets a background colour.
    const QModelIndex name = patients->model()->index(1, 1);
    EXPECT_TRUE(name.data(Qt::BackgroundRole).isValid());

    // choosing a row in the grid makes it current
    patients->setCurrentIndex(patients->model()->index(2, 0));
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("CLARK"));
    QTest::mouseClick(button("btCloseSearch"), Qt::LeftButton);
    EXPECT_FALSE(find<SearchPanel>("pSearch")->isVisible());
    EXPECT_TRUE(find<FocusHighlighter>("focus")->isActive());
}

TEST_F(MainWindowTest, NavigatorMovesAndRefreshesTheLines)
{
    addCompletePatient(QStringLiteral("ADAMS"));
    AddProcedure(*dm, QStringLiteral("GLU"));
    addCompletePatient(QStringLiteral("BROWN"));
    const auto* navigator = find<DatasetNavigator>("dbNav");
    // The current patient is BROWN, who has no lines; moving to ADAMS shows the GLU line added at
    // 599.
    EXPECT_EQ(find<QTableView>("grProcs")->model()->rowCount(), 0);
    QTest::mouseClick(navigator->button(DatasetNavigator::First), Qt::LeftButton);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("ADAMS"));
    EXPECT_EQ(find<QTableView>("grProcs")->model()->rowCount(), 1);
    QTest::mouseClick(navigator->button(DatasetNavigator::Next), Qt::LeftButton);
    EXPECT_EQ(box("eLast")->text(), QStringLiteral("BROWN"));
    // Insert starts a new record with empty boxes, before anything is stored.
    QTest::mouseClick(navigator->button(DatasetNavigator::Insert), Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Insert);
    EXPECT_TRUE(box("eLast")->text().isEmpty());
    QTest::mouseClick(navigator->button(DatasetNavigator::Search), Qt::LeftButton);
    EXPECT_TRUE(find<SearchPanel>("pSearch")->isVisible());
}

TEST_F(MainWindowTest, InsertKeyInTheLastNameAppendsAPatient)
{
    addCompletePatient();
    // The dataset counts the unsaved new record, while patfile still holds only one patient.
    QTest::keyClick(box("eLast"), Qt::Key_Insert);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Insert);
    EXPECT_EQ(dm->tbPats.recordCount(), 2);
    EXPECT_EQ(patientCountStored(), 1); // not saved yet
}

TEST_F(MainWindowTest, ProxyPanelRoundTrip)
{
    // Both settings are stored before the panel opens, so it loads them: ProxyShow T shows the
    // password as plain text.
    dm->config().AddConfig(Config::ProxyServer, QStringLiteral("proxy.local"));
    dm->config().AddConfig(Config::ProxyShow, QStringLiteral("T"));
    QTest::mouseClick(button("btSettings"), Qt::LeftButton);
    ASSERT_TRUE(find<ProxyPanel>("pnProxy")->isVisible());
    EXPECT_EQ(box("eServer")->text(), QStringLiteral("proxy.local"));
    // No port was configured, so the panel shows 8080.
    EXPECT_EQ(box("ePort")->text(), QStringLiteral("8080"));
    EXPECT_EQ(box("ePass")->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(find<QCheckBox>("cbShow"), Qt::LeftButton);
    EXPECT_EQ(box("ePass")->echoMode(), QLineEdit::Password);

    box("eUsername")->setText(QStringLiteral("me"));
    box("ePass")->setText(QStringLiteral("pw"));
    // The port "80a" is refused on closing, and the stored port stays 8080.
    box("ePort")->setText(QStringLiteral("80a"));
    find<QCheckBox>("cbProxy")->setChecked(true);
    QTest::mouseClick(button("btnCloseProxy"), Qt::LeftButton);
    EXPECT_FALSE(find<ProxyPanel>("pnProxy")->isVisible());
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyPort), QStringLiteral("8080"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyUser), QStringLiteral("me"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyUse), QStringLiteral("T"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyShow), QStringLiteral("F"));
    // Closing the panel also applies the proxy to dm->web2, not just to the configuration.
    EXPECT_TRUE(dm->web2.proxy().isSet());
    EXPECT_EQ(dm->web2.proxy().server, QStringLiteral("proxy.local"));

    // the button toggles: open, then closed again without saving
    QTest::mouseClick(button("btSettings"), Qt::LeftButton);
    box("eServer")->setText(QStringLiteral("other"));
    QTest::mouseClick(button("btSettings"), Qt::LeftButton);
    EXPECT_FALSE(find<ProxyPanel>("pnProxy")->isVisible());
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyServer), QStringLiteral("proxy.local"));
}

TEST_F(MainWindowTest, CollectionWindowAppliesAndStores)
{
    // a code holding "-" and a description holding a quote and a comma
    dm->ibdb.execute(QStringLiteral("UPDATE PROCEDURES SET DESCRIPTION='ALBUMIN \"S\", 24H' "
                                    "WHERE GENERICCODE='ABC-1'"));
    addCompletePatient();
    AddProcedure(*dm, QStringLiteral("GLU"));
    AddProcedure(*dm, QStringLiteral("CBC"));
    AddProcedure(*dm, QStringLiteral("ABC-1"));
    Tfcollect collect(*dm, w.get());
    // The collection window has its own size and title, independent of the main window.
    EXPECT_EQ(collect.size(), QSize(876, 562));
    EXPECT_EQ(collect.windowTitle(), QStringLiteral("fCollect"));
    collect.FormShow();
    auto* procedures = named<QListWidget>(&collect, "CollList");
    ASSERT_EQ(procedures->count(), 3);
    QStringList shown;
    for (int i = 0; i < procedures->count(); ++i)
        shown << procedures->item(i)->text();
    // Codes are right-aligned to eight characters: "GLU" gets five spaces and "ABC-1" three,
    // before the date in MM/dd/yyyy hh:mm:ss am/pm form and the description.
    EXPECT_TRUE(shown.contains(QStringLiteral("     GLU - 01/15/2024 02:05:00 pm - GLUCOSE")));
    // ABC-1's position in the list is not asserted, so it is looked up by text; CBC is known to be
    // item 2.
    const qsizetype albumin =
        shown.indexOf(QStringLiteral("   ABC-1 - 01/15/2024 02:05:00 pm - ALBUMIN \"S\", 24H"));
    ASSERT_GE(albumin, 0) << shown.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(procedures->item(2)->text(),
              QStringLiteral("     CBC - 01/15/2024 02:05:00 pm - BLOOD COUNT"));
    procedures->item(2)->setCheckState(Qt::Checked);
    procedures->item(int(albumin))->setCheckState(Qt::Checked);
    named<QDateEdit>(&collect, "dt")->setDate(QDate(2024, 5, 13));
    named<QTimeEdit>(&collect, "tm")->setTime(QTime(9, 30));
    // Correct sets the chosen date and time on every ticked item and then unticks them.
    QTest::mouseClick(named<QPushButton>(&collect, "btCorrect"), Qt::LeftButton);
    EXPECT_EQ(procedures->item(2)->text(),
              QStringLiteral("     CBC - 05/13/2024 09:30:00 am - BLOOD COUNT"));
    EXPECT_EQ(procedures->item(int(albumin))->text(),
              QStringLiteral("   ABC-1 - 05/13/2024 09:30:00 am - ALBUMIN \"S\", 24H"));
    EXPECT_EQ(procedures->item(2)->checkState(), Qt::Unchecked);
    // Closing writes XLIST as CODE=date-time lines, each ended by CR LF; GLU was not ticked and
    // keeps its first time.
    QTest::mouseClick(named<QPushButton>(&collect, "btClose"), Qt::LeftButton);
    QStringList stored = dm->ibdb.select(QStringLiteral("select XLIST from patfile"))
                             .value(0, QStringLiteral("XLIST"))
                             .toString()
                             .split(QStringLiteral("\r\n"));
    EXPECT_EQ(stored.takeLast(), QString()); // CR LF after the last line too
    // Sorted, because the order of the stored lines is not part of the check.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("ABC-1=05/13/2024 09:30:00 am"),
                                   QStringLiteral("CBC=05/13/2024 09:30:00 am"),
                                   QStringLiteral("GLU=01/15/2024 02:05:00 pm")}));
}

TEST_F(MainWindowTest, AnInvalidBirthDateIsReportedAndNothingIsLost)
{
    addCompletePatient();
    box("eBDate")->setFocus();
    box("eBDate")->setCursorPosition(0);
    // The digits read as 13/45/2000, not a date, so the age falls back to 0 years.
    QTest::keyClicks(box("eBDate"), QStringLiteral("13452000"));
    QTest::keyClick(box("eBDate"), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(box("eAge")->text(), QStringLiteral("0")); // not a date: 0 years
    EXPECT_EQ(box("eAU")->text(), QStringLiteral("Y"));
    QTest::mouseClick(button("btSavePat"), Qt::LeftButton);
    // The save reports the bad date twice; TearDown checks this list, so setting it after the
    // click is in time.
    expectedErrors = QStringList(2, QStringLiteral("'13/45/2000' is not a valid date"));
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Edit); // the typing is still there
    EXPECT_EQ(box("eBDate")->text(), QStringLiteral("13/45/2000"));
    // The corrected text is set directly, then one key is deleted and retyped so the change comes
    // from the keyboard; the result is still 12/05/2000, stored as 5 December 2000.
    box("eBDate")->setText(QStringLiteral("12/05/2000"));
    QTest::keyClick(box("eBDate"), Qt::Key_Backspace); // an edit by the user
    QTest::keyClicks(box("eBDate"), QStringLiteral("0"));
    QTest::mouseClick(button("btSavePat"), Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select BDATE from patfile"))
                  .value(0, QStringLiteral("BDATE"))
                  .toDate(),
              QDate(2000, 12, 5));
}

TEST_F(MainWindowTest, EnterRightAfterTypingTheAgeCountsTheAge)
{
    addCompletePatient();
    // The age is cleared and posted, so the patient has no stored age before the test types one.
    dm->tbPats.edit();
    dm->tbPats.setValue(QStringLiteral("AGE"), QVariant());
    dm->tbPats.post();
    chooseProcedure(QStringLiteral("cbc"));
    box("eAge")->setFocus();
    QTest::keyClicks(box("eAge"), QStringLiteral("41"));
    // Enter comes before the age box is left, yet the typed 41 counts: no notice about a missing
    // age, the line is added and AGE is stored.
    QTest::keyClick(box("eAge"), Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    EXPECT_TRUE(prompts.shownOfKind(QStringLiteral("notice")).isEmpty());
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select AGE from patfile"))
                  .value(0, QStringLiteral("AGE"))
                  .toInt(),
              41);
}

TEST_F(MainWindowTest, FocusFrameFollowsTheFocusAndPausesForPanels)
{
    addCompletePatient();
    box("eName")->setFocus();
    QCoreApplication::processEvents();
    // The focus frame surrounds the box that has the focus, drops it while the search panel is
    // open and takes it up again after.
    EXPECT_EQ(find<FocusHighlighter>("focus")->framed(), box("eName"));
    QTest::mouseClick(button("btFind"), Qt::LeftButton);
    EXPECT_EQ(find<FocusHighlighter>("focus")->framed(), nullptr);
    QTest::mouseClick(button("btCloseSearch"), Qt::LeftButton);
    box("eRoom")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(find<FocusHighlighter>("focus")->framed(), box("eRoom"));
}

TEST_F(MainWindowTest, EveryWayOfClosingStoresTheTyping)
{
    const struct
    {
        const char* way;
        std::function<void()> close;
    } ways[] = {
        {"Close", [this] { QTest::mouseClick(button("btClose"), Qt::LeftButton); }},
        {"the x", [this] { QTest::mouseClick(find<QLabel>("Label11"), Qt::LeftButton); }},
        {"the window manager", [this] { w->close(); }},
    };
    int stored = 0;
    for (const auto& c : ways) {
        // Each way of closing hides the window, so it is shown again before the next patient is
        // typed.
        w->show();
        QTest::mouseClick(button("btNewPat"), Qt::LeftButton);
        type(box("eLast"), QStringLiteral("doe"));
        type(box("eName"), QStringLiteral("jane"));
        ASSERT_TRUE(dm->tbPats.isEditing()) << c.way;
        c.close();
        EXPECT_FALSE(w->isVisible()) << c.way;
        EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse) << c.way;
        // Sorted by LABID descending, row 0 is the patient just typed, and the row count grows by
        // one for each way of closing.
        const ResultRows rows =
            dm->ibdb.select(QStringLiteral("select PLAST, PNAME from patfile order by LABID desc"));
        ASSERT_EQ(rows.rows.size(), ++stored) << c.way;
        EXPECT_EQ(rows.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE"))
            << c.way;
        EXPECT_EQ(rows.value(0, QStringLiteral("PNAME")).toString(), QStringLiteral("JANE"))
            << c.way;
    }
    // Closing with storable typing saves silently: no prompt of any kind appears.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(MainWindowTest, ClosingWithTypingThatCannotBeStoredAsksFirst)
{
    addCompletePatient();
    box("eBDate")->setFocus();
    box("eBDate")->setCursorPosition(0);
    QTest::keyClicks(box("eBDate"), QStringLiteral("13452000"));
    // The invalid date cannot be stored, so this name change cannot be posted either.
    type(box("eName"), QStringLiteral("x"));
    expectedErrors = QStringList(1, QStringLiteral("'13/45/2000' is not a valid date"));

    // The first close is answered No: the window stays and the edit is kept, and the single error
    // expected at 799 comes from this attempt.
    prompts.queueAnswer(false); // stay
    QTest::mouseClick(button("btClose"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Edit); // the typing is still there
    const auto asked = prompts.shownOfKind(QStringLiteral("yesno"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, QStringLiteral("Close Kestrova"));
    EXPECT_TRUE(asked[0].second.contains(QStringLiteral("'13/45/2000' is not a valid date")))
        << asked[0].second.toStdString();

    // Answered Yes the window closes and the edit is dropped, so the stored first name is still
    // the one stored before the test began typing.
    prompts.queueAnswer(true); // close anyway
    QTest::mouseClick(button("btClose"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select PNAME from patfile"))
                  .value(0, QStringLiteral("PNAME"))
                  .toString(),
              QStringLiteral("JANE"));
}
