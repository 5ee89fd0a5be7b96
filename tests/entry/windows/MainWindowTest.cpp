/*
 * Drives the `TfRemoteForm` main window with Qt Test clicks and key events over the fixture
 * database, then checks both the widgets and what lands in the database. `SetUp` builds the window
 * with a label printer that only counts, runs `FormCreate`, then shows and activates the window so
 * focus and key events reach its entry boxes. `TearDown` destroys the window before comparing the
 * error prompts shown with `expectedErrors`, so every test that expects an error dialog must list
 * its text. Page `p1` holds demographics and `p2` holds procedures. `Panel1`, `pSearch` and
 * `pnProxy` are overlay panels; while any of them is open, the `focus` highlighter is paused.
 */
#include "../EntryFixture.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/DemographicsPage.h"
#include "entry/windows/ImportPage.h"
#include "entry/windows/ProceduresPage.h"
#include "entry/windows/ProxyPanel.h"
#include "entry/windows/SearchPanel.h"
#include "entry/windows/SelectionPanel.h"
#include "entry/windows/TfRemoteForm.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/DatasetNavigator.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FocusHighlighter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

// The main window on a real database, as a person uses it.
class MainWindowTest : public EntryFixture
{
protected:
    // Order matters: the label printer is set before `FormCreate`, and the window is shown and
    // active before any test types into it.
    void SetUp() override
    {
        EntryFixture::SetUp();
        w = std::make_unique<TfRemoteForm>(*dm);
        // Swaps label printing for a counter, so tests can assert how many times printing was
        // asked for.
        w->setPatientLabelPrinter([this] { ++labelsPrinted; });
        w->FormCreate();
        w->show();
        // Without an active window, `QTest` key clicks and focus changes would not reach the entry
        // boxes.
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Flushes events queued by showing the window so that each test starts from a settled
        // state.
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        // The window goes first, so any error raised while it closes is also compared.
        w.reset();
        QStringList errors; // texts the error box showed
        // Only the first text of each shown error is compared.
        for (const ScriptedPrompts::Shown& shown : prompts.shownOfKind(QStringLiteral("error")))
            errors << shown.first;
        EXPECT_EQ(errors, expectedErrors);
    }

    void type(QLineEdit* box, const QString& text)
    {
        // Focus is set first because several boxes act on focus changes and on keys only while
        // focused.
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    int patientCountStored()
    {
        // Counts rows in the database rather than in `tbPats`, so a record still being inserted is
        // not counted.
        return dm->ibdb.select(QStringLiteral("select count(*) from patfile")).rows[0][0].toInt();
    }

    // the windows show their errors with the test's prompts
    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<TfRemoteForm> w;
    int labelsPrinted = 0;
    QStringList expectedErrors; // texts a test expects the error box to show
};

TEST_F(MainWindowTest, FrameCaptionsAndPendingButtons)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VeltranSystems Kestrova"));
    // These dimensions, 968 by 680, are also the ones used to check that the proxy panel is
    // centred.
    EXPECT_EQ(w->size(), QSize(968, 680));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(w->p2->tabs->tabText(2), QStringLiteral("by Code"));
    EXPECT_EQ(w->lbVersion->text(), QStringLiteral("<<>>"));
    EXPECT_EQ(w->pSearch->pos(), QPoint(120, 150));
    EXPECT_EQ(w->pnProxy->pos(),
              QPoint((968 - w->pnProxy->width()) / 2, (680 - w->pnProxy->height()) / 2));
    // Every button in the list starts disabled.
    for (QPushButton* b : {w->btOrders, w->btSendBatch, w->btNewBatch, w->btOrderBC, w->btSampleBag,
                           w->brBarcode, w->brPrinter, w->btHelp, w->btCorrect})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(w->btSendBatch->text(), QStringLiteral(" Send Final List"));
    EXPECT_FALSE(w->btnPrices->isVisible());
    EXPECT_EQ(w->p1->InsCombo->count(), 2); // BCBS, MCR
    for (QWidget* panel : {static_cast<QWidget*>(w->Panel1), static_cast<QWidget*>(w->pSearch),
                           static_cast<QWidget*>(w->pnProxy), static_cast<QWidget*>(w->ComPanel)})
        EXPECT_FALSE(panel->isVisible());
    // `Timer1` is a single-shot five-second timer that is running once the window is up.
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 5000);
    EXPECT_TRUE(w->Timer1->isSingleShot());
}

TEST_F(MainWindowTest, APersonsPathThroughTheDemographicsPage)
{
    QTest::mouseClick(w->p1->btNewPat, Qt::LeftButton);
    // Pressing New Patient stores a patient row at once, before anything is typed.
    EXPECT_EQ(patientCountStored(), 1); // stored at once, still empty
    EXPECT_EQ(QApplication::focusWidget(), w->p1->eLast);
    // A specimen id eight characters long is shown as soon as the patient exists.
    EXPECT_EQ(w->p1->lbRLABID->text().size(), 8);

    type(w->p1->eLast, QStringLiteral("doe"));
    // The accented letter is sent as a raw key event carrying only text. The box turns it into
    // `_`, and the earlier letters come out in upper case.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"));
    QApplication::sendEvent(w->p1->eLast, &accented);
    EXPECT_EQ(w->p1->eLast->text(), QStringLiteral("DOE_"));
    type(w->p1->eName, QStringLiteral("jane"));
    EXPECT_EQ(w->p1->eName->text(), QStringLiteral("JANE"));
    w->p1->eBDate->setFocus();
    w->p1->eBDate->setCursorPosition(0);
    // Digits are typed from position 0 as month, day, year, so "01142000" becomes 14 January 2000.
    QTest::keyClicks(w->p1->eBDate, QStringLiteral("01142000"));
    QTest::keyClick(w->p1->eBDate, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // Leaving the birth date fills the age (24, unit Y) and moves focus on to `eSex`.
    EXPECT_EQ(w->p1->eAge->text(), QStringLiteral("24"));
    EXPECT_EQ(w->p1->eAU->text(), QStringLiteral("Y"));
    EXPECT_EQ(QApplication::focusWidget(), w->p1->eSex);
    type(w->p1->eSex, QStringLiteral("f"));
    w->p1->InsCombo->setCurrentIndex(w->p1->InsCombo->findText(QStringLiteral("MCR")));
    // `setCurrentIndex` does not emit `activated`, so the signal is emitted by hand to run the
    // window's insurance handler.
    Q_EMIT w->p1->InsCombo->activated(w->p1->InsCombo->currentIndex());

    // Enter in an entry box adds the catalogue's current procedure
    dm->tbProcs.locate(QStringLiteral("GENERICCODE"), QStringLiteral("GLU"));
    w->p1->eName->setFocus();
    // Return in the first-name box adds GLU, the catalogue's current procedure, and the page's
    // line grid shows it.
    QTest::keyClick(w->p1->eName, Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("GLU")});
    EXPECT_EQ(w->p1->grProcs->model()->rowCount(), 1);
    // ... but not in the last name
    QTest::keyClick(w->p1->eLast, Qt::Key_Return);
    // After Return in the last-name box there is still one line.
    EXPECT_EQ(lineCodes().size(), 1);

    // What was typed has already been stored: the last name, the birth date, and a payer id taken
    // from the MCR choice.
    const ResultRows r = dm->ibdb.select(QStringLiteral("select * from patfile"));
    EXPECT_EQ(r.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE_"));
    EXPECT_EQ(r.value(0, QStringLiteral("BDATE")).toDate(), QDate(2000, 1, 14));
    EXPECT_EQ(r.value(0, QStringLiteral("PAYERID")).toString(), QStringLiteral("12345"));

    // the parameter grid: a refused number goes back, yes/no are normalised
    w->p1->Params->item(0, 1)->setText(QStringLiteral("12a"));
    // Setting "12a" on row 0 leaves the cell empty.
    EXPECT_EQ(w->p1->Params->item(0, 1)->text(), QString());
    w->p1->Params->item(5, 1)->setText(QStringLiteral("yes"));
    // On row 5, "yes" is turned into "YES".
    EXPECT_EQ(w->p1->Params->item(5, 1)->text(), QStringLiteral("YES"));

    // switching pages saves the patient being edited
    type(w->p1->eRoom, QStringLiteral("12b"));
    // Typing into the room box puts the patient into Edit.
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Edit);
    // Clicking the Procedures button posts the edit before the page changes, which is why the
    // state reads Browse afterwards.
    QTest::mouseClick(w->btProcs, Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(w->Notebook->currentIndex(), 1);
    // The room is stored upper-cased: "12b" becomes "12B".
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select ROOM, PARAMS from patfile"))
                  .value(0, QStringLiteral("ROOM"))
                  .toString(),
              QStringLiteral("12B"));
    // The parameter from grid row 5 is stored as `P6=YES` inside the `PARAMS` text.
    EXPECT_TRUE(dm->ibdb.select(QStringLiteral("select PARAMS from patfile"))
                    .value(0, QStringLiteral("PARAMS"))
                    .toString()
                    .contains(QStringLiteral("P6=YES")));
    // The procedures page shows the patient as "LAST, FIRST".
    EXPECT_EQ(w->p2->lbPatName->text(), QStringLiteral("DOE_, JANE"));
}

TEST_F(MainWindowTest, SelectionPanelAddsTwoAndPrintsLabelsOnce)
{
    // With no complete patient, the panel stays closed and one notice is shown instead.
    QTest::mouseClick(w->p1->btSelect, Qt::LeftButton); // no patient: incomplete
    EXPECT_FALSE(w->Panel1->isVisible());
    EXPECT_EQ(prompts.shownOfKind(QStringLiteral("notice")).size(), 1);

    addCompletePatient();
    QTest::mouseClick(w->p1->btSelect, Qt::LeftButton);
    ASSERT_TRUE(w->Panel1->isVisible());
    // Opening the panel pauses the focus frame.
    EXPECT_FALSE(w->focus->isActive());
    // The saved sort is "F" while the panel lists items in its first order.
    EXPECT_EQ(dm->config().GetConfig(Config::ProceduresSort), QStringLiteral("F"));
    // Three items are shown, one for each used procedure in the fixture.
    ASSERT_EQ(w->Panel1->chkProcs->count(), 3);
    EXPECT_EQ(w->Panel1->chkProcs->item(0)->text(), QStringLiteral("CBC-BLOOD COUNT"));
    // Ticking "by description" rebuilds the list and saves "T" as the sort setting.
    QTest::mouseClick(w->Panel1->cbByDesc, Qt::LeftButton); // rebuilt by description
    EXPECT_EQ(w->Panel1->chkProcs->item(0)->text(), QStringLiteral("ABC-1-ALBUMIN"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProceduresSort), QStringLiteral("T"));
    // In description order the rows are ALBUMIN, BLOOD COUNT, GLUCOSE, so rows 1 and 2 are CBC and
    // GLU.
    w->Panel1->chkProcs->item(1)->setCheckState(Qt::Checked); // CBC
    w->Panel1->chkProcs->item(2)->setCheckState(Qt::Checked); // GLU
    // Switching to page 1 first lets the test show that adding returns the window to page 0.
    w->Notebook->setCurrentIndex(1);
    QTest::mouseClick(w->Panel1->btAddProcs, Qt::LeftButton);
    EXPECT_FALSE(w->Panel1->isVisible());
    EXPECT_TRUE(w->focus->isActive());
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    // Two ticked codes added to a patient with no lines print labels once.
    EXPECT_EQ(labelsPrinted, 1);

    QTest::mouseClick(w->p1->btSelect, Qt::LeftButton);
    w->Panel1->chkProcs->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(w->Panel1->btAddProcs, Qt::LeftButton);
    // The patient already had lines, so the count stays at 1.
    EXPECT_EQ(labelsPrinted, 1); // the patient had lines already

    QTest::mouseClick(w->p1->btSelect, Qt::LeftButton);
    // This button closes the panel without adding and resumes the focus frame.
    QTest::mouseClick(w->Panel1->AdvGlowButton9, Qt::LeftButton);
    EXPECT_FALSE(w->Panel1->isVisible());
    EXPECT_TRUE(w->focus->isActive());
}

TEST_F(MainWindowTest, CatalogueSearchTabsAndDeletes)
{
    addCompletePatient();
    QTest::mouseClick(w->btProcs, Qt::LeftButton);
    type(w->p2->Edit1, QStringLiteral("blo"));
    // The search box upper-cases what is typed.
    EXPECT_EQ(w->p2->Edit1->text(), QStringLiteral("BLO"));
    // "BLO" lands on CBC, whose description is BLOOD COUNT.
    EXPECT_EQ(w->p2->lbCode->text(), QStringLiteral("CBC"));
    // The catalogue grid's current row follows the dataset's current row.
    EXPECT_EQ(w->p2->DBAdvGrid2->currentIndex().row(), dm->tbProcs.currentRow());
    QTest::keyClick(w->p2->Edit1, Qt::Key_Return);
    EXPECT_EQ(lineCodes(), QStringList{QStringLiteral("CBC")});
    // After Return adds the procedure, the search text stays selected, so the next typing replaces
    // it.
    EXPECT_EQ(w->p2->Edit1->selectedText(), QStringLiteral("BLO"));

    w->p2->tabs->setCurrentIndex(2); // by Code
    // Changing tab re-queries the catalogue with that tab's statement.
    EXPECT_EQ(dm->tbProcs.selectSql(), CatalogueStatement(2));
    w->p2->Edit1->clear();
    type(w->p2->Edit1, QStringLiteral("gl"));
    EXPECT_EQ(w->p2->lbCode->text(), QStringLiteral("GLU"));
    // Double-clicking a catalogue row adds the current procedure, just as Return does.
    Q_EMIT w->p2->DBAdvGrid2->doubleClicked(w->p2->DBAdvGrid2->currentIndex());
    EXPECT_EQ(lineCodes(), (QStringList{QStringLiteral("CBC"), QStringLiteral("GLU")}));
    // The patient's line grid on this page shows both lines.
    EXPECT_EQ(w->p2->DBAdvGrid3->model()->rowCount(), 2);

    // The two delete buttons act like the empty and "ALL" selectors: one line, then every line.
    QTest::mouseClick(w->p2->btDeleteOneP, Qt::LeftButton);
    EXPECT_EQ(lineCodes().size(), 1);
    QTest::mouseClick(w->p2->btDeleteAll, Qt::LeftButton);
    EXPECT_TRUE(lineCodes().isEmpty());
}

TEST_F(MainWindowTest, SearchPanelChoosesThePatient)
{
    for (const char* last : {"ADAMS", "BROWN", "CLARK"})
        addCompletePatient(QString::fromLatin1(last));
    QTest::mouseClick(w->btFind, Qt::LeftButton);
    ASSERT_TRUE(w->pSearch->isVisible());
    EXPECT_FALSE(w->focus->isActive());
    // The search grid lists all three patients, and column 1 is headed "Patient Name".
    EXPECT_EQ(w->pSearch->DBAdvGrid1->model()->rowCount(), 3);
    EXPECT_EQ(w->pSearch->DBAdvGrid1->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Patient Name"));

    type(w->pSearch->eFind, QStringLiteral("brown"));
    // Find Next makes the match the current patient, and the demographics page follows.
    QTest::mouseClick(w->pSearch->btFindNext, Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("PLAST")), QStringLiteral("BROWN"));
    EXPECT_EQ(w->p1->eLast->text(), QStringLiteral("BROWN"));
    w->pSearch->cbMatchCase->setChecked(true);
    // Checking Match Case makes the same search fail.
    EXPECT_FALSE(w->pSearch->findNext(true));
    w->pSearch->cbMatchCase->setChecked(false);
    w->pSearch->cbHighlight->setChecked(true);
    const QModelIndex name = w->pSearch->DBAdvGrid1->model()->index(1, 1);
    // With highlighting on, the matching name cell, BROWN in row 1, gets a background colour.
    EXPECT_TRUE(name.data(Qt::BackgroundRole).isValid());

    // choosing a row in the grid makes it current
    w->pSearch->DBAdvGrid1->setCurrentIndex(w->pSearch->DBAdvGrid1->model()->index(2, 0));
    // Setting the grid's current index moves `tbPats`, and the last-name box shows CLARK.
    EXPECT_EQ(w->p1->eLast->text(), QStringLiteral("CLARK"));
    QTest::mouseClick(w->pSearch->btCloseSearch, Qt::LeftButton);
    EXPECT_FALSE(w->pSearch->isVisible());
    // Closing the panel resumes the focus frame.
    EXPECT_TRUE(w->focus->isActive());
}

TEST_F(MainWindowTest, NavigatorMovesAndRefreshesTheLines)
{
    addCompletePatient(QStringLiteral("ADAMS"));
    AddProcedure(*dm, QStringLiteral("GLU"));
    addCompletePatient(QStringLiteral("BROWN"));
    // BROWN is current and has no lines, so the grid is empty.
    EXPECT_EQ(w->p1->grProcs->model()->rowCount(), 0);
    QTest::mouseClick(w->dbNav->button(DatasetNavigator::First), Qt::LeftButton);
    EXPECT_EQ(w->p1->eLast->text(), QStringLiteral("ADAMS"));
    // Moving back to ADAMS refreshes the line grid, which now shows its GLU line.
    EXPECT_EQ(w->p1->grProcs->model()->rowCount(), 1);
    QTest::mouseClick(w->dbNav->button(DatasetNavigator::Next), Qt::LeftButton);
    EXPECT_EQ(w->p1->eLast->text(), QStringLiteral("BROWN"));
    // The navigator's Insert starts a new record and empties the entry boxes.
    QTest::mouseClick(w->dbNav->button(DatasetNavigator::Insert), Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Insert);
    EXPECT_TRUE(w->p1->eLast->text().isEmpty());
    // The navigator's Search button opens the patient search panel.
    QTest::mouseClick(w->dbNav->button(DatasetNavigator::Search), Qt::LeftButton);
    EXPECT_TRUE(w->pSearch->isVisible());
}

TEST_F(MainWindowTest, InsertKeyInTheLastNameAppendsAPatient)
{
    addCompletePatient();
    // Insert in the last-name box appends a second record in memory only.
    QTest::keyClick(w->p1->eLast, Qt::Key_Insert);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Insert);
    EXPECT_EQ(dm->tbPats.recordCount(), 2);
    EXPECT_EQ(patientCountStored(), 1); // not saved yet
}

TEST_F(MainWindowTest, ProxyPanelRoundTrip)
{
    // These are stored before the panel opens, so it has to load them.
    dm->config().AddConfig(Config::ProxyServer, QStringLiteral("proxy.local"));
    dm->config().AddConfig(Config::ProxyShow, QStringLiteral("T"));
    QTest::mouseClick(w->btSettings, Qt::LeftButton);
    ASSERT_TRUE(w->pnProxy->isVisible());
    EXPECT_EQ(w->pnProxy->eServer->text(), QStringLiteral("proxy.local"));
    // The port shows 8080 although none was stored.
    EXPECT_EQ(w->pnProxy->ePort->text(), QStringLiteral("8080"));
    // `ProxyShow` "T" shows the password in clear text; clicking `cbShow` hides it.
    EXPECT_EQ(w->pnProxy->ePass->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(w->pnProxy->cbShow, Qt::LeftButton);
    EXPECT_EQ(w->pnProxy->ePass->echoMode(), QLineEdit::Password);

    w->pnProxy->eUsername->setText(QStringLiteral("me"));
    w->pnProxy->ePass->setText(QStringLiteral("pw"));
    // "80a" is refused on close, and the stored port stays 8080.
    w->pnProxy->ePort->setText(QStringLiteral("80a"));
    w->pnProxy->cbProxy->setChecked(true);
    QTest::mouseClick(w->pnProxy->btnCloseProxy, Qt::LeftButton);
    EXPECT_FALSE(w->pnProxy->isVisible());
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyPort), QStringLiteral("8080"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyUser), QStringLiteral("me"));
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyUse), QStringLiteral("T"));
    // The toggled show setting is saved as "F".
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyShow), QStringLiteral("F"));
    // Closing the panel also applies the proxy to `web2`.
    EXPECT_TRUE(dm->web2.proxy().isSet());
    EXPECT_EQ(dm->web2.proxy().server, QStringLiteral("proxy.local"));

    // the button toggles: open, then closed again without saving
    QTest::mouseClick(w->btSettings, Qt::LeftButton);
    w->pnProxy->eServer->setText(QStringLiteral("other"));
    // A second click on Settings closes the panel without saving, so "other" never reaches the
    // config.
    QTest::mouseClick(w->btSettings, Qt::LeftButton);
    EXPECT_FALSE(w->pnProxy->isVisible());
    EXPECT_EQ(dm->config().GetConfig(Config::ProxyServer), QStringLiteral("proxy.local"));
}

TEST_F(MainWindowTest, CollectionWindowAppliesAndStores)
{
    addCompletePatient();
    AddProcedure(*dm, QStringLiteral("GLU"));
    AddProcedure(*dm, QStringLiteral("CBC"));
    Tfcollect collect(*dm, w.get());
    EXPECT_EQ(collect.size(), QSize(876, 562));
    EXPECT_EQ(collect.windowTitle(), QStringLiteral("fCollect"));
    // `FormShow` fills the list with one item per procedure line of the patient.
    collect.FormShow();
    ASSERT_EQ(collect.CollList->count(), 2);
    // Each item is five spaces, then the code, the collection date and time (MM/dd/yyyy hh:mm:ss
    // am/pm), and the description.
    EXPECT_EQ(collect.CollList->item(0)->text(),
              QStringLiteral("     GLU - 01/15/2024 02:05:00 pm - GLUCOSE"));
    collect.CollList->item(1)->setCheckState(Qt::Checked);
    collect.dt->setDate(QDate(2024, 5, 13));
    collect.tm->setTime(QTime(9, 30));
    // Correct applies the chosen date and time to ticked items only, then unticks them.
    QTest::mouseClick(collect.btCorrect, Qt::LeftButton);
    EXPECT_EQ(collect.CollList->item(1)->text(),
              QStringLiteral("     CBC - 05/13/2024 09:30:00 am - BLOOD COUNT"));
    EXPECT_EQ(collect.CollList->item(1)->checkState(), Qt::Unchecked);
    // Closing stores every item as `CODE=datetime`, each ending in CRLF, in `XLIST`.
    QTest::mouseClick(collect.btClose, Qt::LeftButton);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select XLIST from patfile"))
                  .value(0, QStringLiteral("XLIST"))
                  .toString(),
              QStringLiteral("GLU=01/15/2024 02:05:00 pm\r\nCBC=05/13/2024 09:30:00 am\r\n"));
}

TEST_F(MainWindowTest, AnInvalidBirthDateIsReportedAndNothingIsLost)
{
    addCompletePatient();
    w->p1->eBDate->setFocus();
    w->p1->eBDate->setCursorPosition(0);
    // The digits give 13/45/2000, which is no date. The age box then shows 0 with unit Y.
    QTest::keyClicks(w->p1->eBDate, QStringLiteral("13452000"));
    QTest::keyClick(w->p1->eBDate, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->p1->eAge->text(), QStringLiteral("0")); // not a date: 0 years
    EXPECT_EQ(w->p1->eAU->text(), QStringLiteral("Y"));
    QTest::mouseClick(w->p1->btSavePat, Qt::LeftButton);
    // The same invalid-date message is expected twice; `TearDown` checks it.
    expectedErrors = QStringList(2, QStringLiteral("'13/45/2000' is not a valid date"));
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Edit); // the typing is still there
    EXPECT_EQ(w->p1->eBDate->text(), QStringLiteral("13/45/2000"));
    // `setText` alone is not a keyed edit. The Backspace and the retyped "0" restore "12/05/2000"
    // through real keys, and it is stored as 5 December 2000.
    w->p1->eBDate->setText(QStringLiteral("12/05/2000"));
    QTest::keyClick(w->p1->eBDate, Qt::Key_Backspace); // an edit by the user
    QTest::keyClicks(w->p1->eBDate, QStringLiteral("0"));
    QTest::mouseClick(w->p1->btSavePat, Qt::LeftButton);
    EXPECT_EQ(dm->tbPats.state(), Dataset::State::Browse);
    EXPECT_EQ(dm->ibdb.select(QStringLiteral("select BDATE from patfile"))
                  .value(0, QStringLiteral("BDATE"))
                  .toDate(),
              QDate(2000, 12, 5));
}

TEST_F(MainWindowTest, EnterRightAfterTypingTheAgeCountsTheAge)
{
    addCompletePatient();
    dm->tbPats.edit();
    // The stored patient loses its age, so only the age typed below can make the demographics
    // complete.
    dm->tbPats.setValue(QStringLiteral("AGE"), QVariant());
    dm->tbPats.post();
    dm->tbProcs.locate(QStringLiteral("GENERICCODE"), QStringLiteral("CBC"));
    w->p1->eAge->setFocus();
    QTest::keyClicks(w->p1->eAge, QStringLiteral("41"));
    // Return straight after typing still counts "41": CBC is added, no incomplete notice appears,
    // and AGE 41 is stored.
    QTest::keyClick(w->p1->eAge, Qt::Key_Return);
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
    w->p1->eName->setFocus();
    QCoreApplication::processEvents();
    // The frame follows the focused entry box.
    EXPECT_EQ(w->focus->framed(), w->p1->eName);
    QTest::mouseClick(w->btFind, Qt::LeftButton);
    // Opening the search panel removes the frame.
    EXPECT_EQ(w->focus->framed(), nullptr);
    QTest::mouseClick(w->pSearch->btCloseSearch, Qt::LeftButton);
    w->p1->eRoom->setFocus();
    QCoreApplication::processEvents();
    // Once the panel is closed, the frame follows focus again.
    EXPECT_EQ(w->focus->framed(), w->p1->eRoom);
}
