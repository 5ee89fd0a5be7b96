/*
 * Builds the program's windows on the rig's started context and drives them the way a person
 * would: clicks, typed keys, and answers given inside modal windows. Modal windows block the
 * caller, so the helpers that open one first arm `whenModal`, whose polling timer runs the answer
 * inside that window's own event loop. Print jobs come back through `capture`. Decoding turns them
 * into sorted barcode lists or PDF417 field lists that the tests compare. `SetUpOnRig` must run
 * before any helper, because every helper works through `main` and `dm`.
 */
#include "ClinicDayFixture.h"

#include "app/windows/TfPass.h"
#include "entry/PatientRecords.h"
#include "entry/windows/SelectionPanel.h"
#include "entry/windows/Tfcollect.h"
#include "help/windows/TfHelp.h"
#include "import/windows/ImportPage.h"
#include "platform/net/HttpClient.h"
#include "platform/print/Spooler.h"
#include "printing/windows/TfPrint.h"
#include "printing/windows/TftagwellNew.h"
#include "server/windows/LaboratoryControls.h"
#include "server/windows/TfCorrect.h"
#include "server/windows/TfPassKey.h"
#include "server/windows/Tfprices.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <utime.h>

// The clock and configuration are set before `start()`, so the context it makes reads them. Every
// later step needs `dm`, which exists only after `start()`.
void ClinicDay::SetUpOnRig()
{
    // a Monday morning at the clinic
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(8, 30)));
    // the site's name and the login it was given at installation (the
    // start-up check brings the login again)
    setConfig(QStringLiteral("USER.NAME"), QStringLiteral("RIVERSIDE FAMILY CLINIC"));
    setConfig(QStringLiteral("USER.REMOTE_USER"), QStringLiteral("DEMO"));
    setConfig(QStringLiteral("USER.REMOTE_PASS"), QStringLiteral("DEMO2026"));
    capture = std::make_unique<PrintCapture>();
    start();
    dm->setBrowserLauncher(&browser);
    Spooler::setCurrentPrinter(QString());
    // as the program does: the windows repaint while a call runs
    HttpClient::setWaitHook(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    // The main window is made first because every other window takes it as parent. Qt then deletes
    // them together when `main` is reset.
    main = std::make_unique<TfRemoteForm>(*dm);
    printSettings = new TfPrint(*dm, main.get());
    main->setPrinterSettingsWindow(printSettings);
    dm->LabelPrinter.setPreview(new TftagwellNew(Spooler(), main.get()));
    auto* help = new TfHelp(*dm, main.get());
    main->setServiceWindows({new TfPassKey(*dm, main.get()), new Tfprices(*dm, main.get()),
                             new TfCorrect(*dm, main.get()), help});
    collect = new Tfcollect(*dm, main.get());
    main->setCollectWindow(collect);
    // `TfPass` lives on the stack and `exec()` blocks until the login is answered. `loginEnded` is
    // set by its callback and `loginGood` is read after it closes, and `showAndLogIn` waits on
    // these two flags.
    main->setLoginRunner([this] {
        TfPass login(*dm, main.get(), [this] { loginEnded = true; });
        login.setProgramVersion(TDM::ProgramVersion());
        login.exec();
        loginGood = login.loginGood();
    });
    // These run only after all the windows are joined to the main window.
    main->FormCreate();
    printSettings->FormCreate();
    help->FormCreate();
}

void ClinicDay::TearDown()
{
    // The wait hook is cleared before the windows are destroyed, so a later HTTP call no longer
    // pumps their events.
    HttpClient::setWaitHook({});
    // The label printer keeps a pointer to the preview, which `main` owns. It is dropped before
    // `main.reset()` deletes that preview.
    if (dm)
        dm->LabelPrinter.setPreview(nullptr);
    main.reset();
    capture.reset();
    SyncTest::TearDown();
}

void ClinicDay::click(QWidget* in, const char* name)
{
    auto* button = named<QPushButton>(in, name);
    // `EXPECT_TRUE` does not stop the test, so a disabled button is still clicked after the
    // failure is recorded.
    EXPECT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClinicDay::activateMain()
{
    // It returns at once when the main window is already active; otherwise it waits up to five
    // seconds for activation.
    if (QApplication::activeWindow() == main.get())
        return;
    main->activateWindow();
    QApplication::setActiveWindow(main.get());
    QTRY_VERIFY_WITH_TIMEOUT(main->isActiveWindow(), 5000);
}

void ClinicDay::click(const char* name)
{
    activateMain();
    auto* button = find<QPushButton>(name);
    EXPECT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClinicDay::whenModal(std::function<void(QWidget*)> answer)
{
    // The timer is owned by `main` and checks every 10 ms. It handles only the first visible modal
    // window, then stops and deletes itself. It must be armed before the action that opens the
    // window, because `exec()` blocks that action while the timer keeps firing inside the modal
    // loop.
    auto* poll = new QTimer(main.get());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

QStringList ClinicDay::errorsShown() const
{
    QStringList errors;
    // Only the first text of each prompt shown with kind "error" is kept.
    for (const ScriptedPrompts::Shown& s : prompts.shownOfKind(QStringLiteral("error")))
        errors << s.first;
    return errors;
}

QVariant ClinicDay::labValue(const QString& sql)
{
    const MemTable t = labQuery(sql);
    // An empty result gives an invalid `QVariant` rather than failing.
    return t.rowCount() > 0 ? t.value(0, 0) : QVariant();
}

void ClinicDay::showAndLogIn(const QString& user, const QString& password)
{
    // The answer is armed before `show()`, because the login opens modally during the first
    // showing and would otherwise block here.
    whenModal([user, password](QWidget* login) {
        EXPECT_EQ(login->objectName(), QStringLiteral("TfPass"));
        QTest::keyClicks(named<QLineEdit>(login, "eUser"), user);
        QTest::keyClicks(named<QLineEdit>(login, "eKey"), password);
        QTest::mouseClick(named<QPushButton>(login, "AdvGlowButton1"), Qt::LeftButton);
    });
    main->show();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // the login runs behind the first showing, modally
    QTRY_VERIFY_WITH_TIMEOUT(loginGood || loginEnded, 20000);
}

void ClinicDay::waitForStartupCheck()
{
    // It takes the first `LaboratoryControls` found under the main window, and waits up to a
    // minute for its check.
    auto* laboratory = main->findChild<LaboratoryControls*>();
    ASSERT_NE(laboratory, nullptr);
    // the start-up timer fires five seconds after the login
    QTRY_VERIFY_WITH_TIMEOUT(laboratory->startupCheckDone(), 60000);
}

void ClinicDay::choosePrinters()
{
    // `chosen` is set inside the modal loop that runs during `click("brBarcode")`. If that window
    // never opened, the assertion after the click fails. An `ASSERT` inside the lambda only leaves
    // the lambda.
    bool chosen = false;
    whenModal([this, &chosen](QWidget* window) {
        auto* settings = qobject_cast<TfPrint*>(window);
        ASSERT_NE(settings, nullptr);
        settings->clickPrinter(named<QButtonGroup>(settings, "rgPrinters1"),
                               QStringLiteral("LABELS"));
        settings->clickPrinter(named<QButtonGroup>(settings, "rgPrinters2"),
                               QStringLiteral("Office_Laser"));
        auto* graphic = named<QCheckBox>(settings, "cbGraph");
        if (!graphic->isChecked())
            QTest::mouseClick(graphic, Qt::LeftButton);
        chosen = true;
        QTest::mouseClick(named<QPushButton>(settings, "btClose"), Qt::LeftButton);
    });
    click("brBarcode");
    ASSERT_TRUE(chosen);
}

QString ClinicDay::typePatient(const TypedPatient& patient)
{
    click("btDemo");
    click("btNewPat");
    const auto type = [this](const char* box, const QString& text) {
        auto* edit = find<QLineEdit>(box);
        edit->setFocus();
        // In a masked box the cursor goes to the start so that the typed digits fill the mask from
        // its first place. Tab then moves the focus on, which fires the box's leave handling.
        if (!edit->inputMask().isEmpty())
            edit->setCursorPosition(0);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    type("eLast", patient.last);
    type("eName", patient.first);
    type("eBDate", patient.birthDate); // leaving it computes the age
    type("eSex", patient.sex);
    type("eDR", patient.physician);
    click("btSavePat");
    // The value is the `RLABID` of the current record right after the save.
    return dm->tbPats.text(QStringLiteral("RLABID"));
}

void ClinicDay::addInSelectionPanel(const QStringList& codes)
{
    click("btSelect");
    auto* panel = find<SelectionPanel>("Panel1");
    EXPECT_TRUE(panel->isVisible());
    auto* list = named<QListWidget>(panel, "chkProcs");
    for (const QString& code : codes) {
        bool ticked = false;
        for (int i = 0; i < list->count(); ++i) {
            // Every list item whose user data equals the code is ticked, so a code listed twice
            // ticks both items. A code with no item is reported but does not stop the loop.
            if (list->item(i)->data(Qt::UserRole).toString() == code) {
                list->item(i)->setCheckState(Qt::Checked);
                ticked = true;
            }
        }
        EXPECT_TRUE(ticked) << code.toStdString() << " is not in the selection panel";
    }
    click(panel, "btAddProcs");
    EXPECT_FALSE(panel->isVisible());
}

void ClinicDay::addOnProceduresPage(const QStringList& codes)
{
    click("btProcs");
    // The tab at index 2 is the one labelled "by Code".
    QTest::mouseClick(find<QTabBar>("tabs"), Qt::LeftButton, {},
                      find<QTabBar>("tabs")->tabRect(2).center()); // "by Code"
    auto* search = find<QLineEdit>("Edit1");
    for (const QString& code : codes) {
        search->setFocus();
        // Selecting all means each code replaces the previous one instead of adding to it. The
        // current procedure row must already follow the search before Return takes it.
        search->selectAll();
        QTest::keyClicks(search, code);
        EXPECT_EQ(dm->tbProcs.text(QStringLiteral("GENERICCODE")), code);
        QTest::keyClick(search, Qt::Key_Return);
    }
}

namespace {

const char kHl7Order[] =
    "MSH|^~\\&|CLINICEMR|RIVERSIDE|KESTROVA|LAB|20261214081000||ORM^O01|MSG0091|P|2.3\r"
    "PID|1||7781^^^CLINIC^MR||NAKAMURA^EMI^K||19720304|F|||4 OAK ST^^SPRINGFIELD^IL^62701"
    "||2175550199\r"
    "PV1|1|O|WARD^12^A||||1234^OKAFOR^SAMUEL\r"
    "IN1|1|BCBS|00781|BLUE CROSS||||||||||||||||||||||||||||||||MEM7781\r"
    "ORC|NW|ORD5001\r"
    "OBR|1|ORD5001||1191^CBC WITH DIFFERENTIAL^L|||20261214074500|||||||||1234^OKAFOR^SAMUEL\r"
    "ORC|NW|ORD5002\r"
    "OBR|2|ORD5002||1026^LIPID PANEL^L|||20261214074500|||||||||1234^OKAFOR^SAMUEL\r";

const char kCommaOrder[] =
    "ROSA,DIAZ,06/20/1980,46,Y,F,\"DR OKAFOR\",N,ER,12,O,A12,555,,,,,,,,,,WALK-IN,1203";

void writeAged(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // The file is closed before its times are changed, so nothing written afterwards can bump the
    // modification time back to now.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // Access and modification times both go back 60 seconds; with the clock at 1000 s since the
    // epoch, both become 940.
    const time_t when = time_t(QDateTime::currentSecsSinceEpoch() - 60);
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

} // namespace

void ClinicDay::dropOrderFiles(const QString& folderPath)
{
    ASSERT_TRUE(QDir().mkpath(folderPath));
    // The names are appended directly, so `folderPath` must end with a separator, as "inbox/"
    // does.
    writeAged(folderPath + QStringLiteral("orm_5001.hl7"), kHl7Order);
    writeAged(folderPath + QStringLiteral("walkin.txt"), kCommaOrder);
}

QString ClinicDay::importFolder(const QString& folderPath)
{
    click("btImport");
    auto* page = find<ImportPage>("p3");
    // the password of the day: the account number and the day of the month
    prompts.queueAnswer(QString(dm->account.AccountNo + today().toString(QStringLiteral("dd"))));
    prompts.queueAnswer(folderPath);
    click(page, "AdvGlowButton4");
    auto* autoPrint = named<QCheckBox>(page, "cbPrintLabels");
    if (!autoPrint->isChecked())
        QTest::mouseClick(autoPrint, Qt::LeftButton);
    // The spy is made before the click. When the run finishes during the click itself, the signal
    // is already recorded and there is no wait.
    QSignalSpy finished(page, &ImportPage::runFinished);
    click(page, "btReadFiles");
    if (finished.isEmpty()) {
        EXPECT_TRUE(finished.wait(60000));
    }
    return named<QPlainTextEdit>(page, "ValMemo")->toPlainText();
}

void ClinicDay::setCollectionTimes(const QStringList& codes, const QDateTime& when)
{
    click("btDemo");
    // `codes` is captured by reference. This holds only because `click("btCollect")` blocks inside
    // the modal loop until the window closes.
    whenModal([&codes, when](QWidget* window) {
        auto* list = named<QListWidget>(window, "CollList");
        for (int i = 0; i < list->count(); ++i) {
            // An item is matched on the text before " - ", trimmed.
            const QString code = list->item(i)->text().section(QStringLiteral(" - "), 0, 0);
            if (codes.contains(code.trimmed()))
                list->item(i)->setCheckState(Qt::Checked);
        }
        named<QDateEdit>(window, "dt")->setDate(when.date());
        named<QTimeEdit>(window, "tm")->setTime(when.time());
        QTest::mouseClick(named<QPushButton>(window, "btCorrect"), Qt::LeftButton);
        QTest::mouseClick(named<QPushButton>(window, "btClose"), Qt::LeftButton);
    });
    click("btCollect");
}

void ClinicDay::choosePatient(const QString& rlabid)
{
    click("btFind");
    auto* box = find<QLineEdit>("eFind");
    box->clear();
    QTest::keyClicks(box, rlabid);
    QTest::keyClick(box, Qt::Key_Return);
    click("btCloseSearch");
    // The search must leave the patient with that `RLABID` current once the panel is closed.
    EXPECT_EQ(dm->tbPats.text(QStringLiteral("RLABID")), rlabid);
}

QStringList ClinicDay::labelBarcodes(int count)
{
    QStringList barcodes;
    for (int i = 0; i < count; ++i) {
        // Each expected label job is fetched in turn, and a missing one is reported with its
        // position.
        const QByteArray job = capture->nextJob(QStringLiteral("LABELS"));
        EXPECT_FALSE(job.isEmpty()) << "label " << i + 1 << " of " << count << " did not come";
        barcodes += barcodesOf(job);
    }
    // The 300 ms wait leaves time for an extra label job to appear, so it is caught as unexpected.
    QTest::qWait(300); // time for a label too many
    EXPECT_EQ(capture->newJobFiles(QStringLiteral("LABELS")), QStringList());
    barcodes.sort();
    return barcodes;
}

QByteArray ClinicDay::reportJob()
{
    const QByteArray job = capture->nextJob(QStringLiteral("Office_Laser"));
    EXPECT_FALSE(job.isEmpty()) << "the report printer got nothing";
    return job;
}

QStringList ClinicDay::barcodesOf(const QByteArray& pdf)
{
    QStringList decoded = decodeBarcodesInPdf(pdf);
    // `decodeBarcodesInPdf`'s output is deduplicated and sorted, so two identical labels read as
    // one entry.
    decoded.removeDuplicates(); // the reader may report a symbol twice
    decoded.sort();
    return decoded;
}

QMap<QString, QStringList> ClinicDay::sheetSymbols(const QByteArray& pdf)
{
    QMap<QString, QStringList> symbols;
    for (const QString& found : barcodesOf(pdf)) {
        if (!found.startsWith(QStringLiteral("PDF417\t")))
            continue;
        // The 7 characters skipped are the "PDF417\t" prefix. "PDF417\tA1|X|Y" is keyed by "A1"
        // with fields ["A1","X","Y"]. A later symbol with the same first field replaces the
        // earlier one.
        const QStringList fields = found.mid(7).split(QLatin1Char('|'));
        symbols.insert(fields.value(0), fields);
    }
    return symbols;
}
