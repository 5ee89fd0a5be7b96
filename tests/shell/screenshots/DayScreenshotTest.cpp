// The pictures of the windows met during a clinic's day, in docs/screenshots,
// taken on the program's real windows with the laboratory simulator's data
// (scripts/screenshots.sh starts the test rig for them): the communication,
// new-version and maintenance panels, the pass key, prices, corrections,
// help, printer settings, label preview, the import page after a run, the
// report preview with the order list and with the barcode order sheet, and
// the program's message boxes. Each picture is checked against its window
// (ScreenshotFolder).
#include "ClinicDayFixture.h"
#include "ScreenshotFolder.h"
#include "help/windows/HelpBrowser.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/WidgetPrompts.h"
#include "printing/windows/ReportPreviewPanel.h"
#include "printing/windows/TftagwellNew.h"
#include "server/windows/CommunicationPanel.h"
#include "shell/TfRemoteForm.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

class DayScreenshots : public ClinicDay
{
protected:
    void take(QWidget* window, const char* name, const char* shows, QSize size = {})
    {
        pictures.take(window, name, size, shows);
    }
    void takeMain(const char* name, const char* shows) { take(main.get(), name, shows, mainSize); }

    // The picture of the next modal window once `prepare` ran in it; then
    // the window closes with `close` (a button's name) or is accepted.
    void pictureOfModal(const char* name, const char* shows,
                        std::function<void(QWidget*)> prepare = {}, const char* close = nullptr)
    {
        whenModal([this, name, shows, prepare, close](QWidget* window) {
            if (prepare)
                prepare(window);
            take(window, name, shows);
            if (close)
                QTest::mouseClick(named<QPushButton>(window, close), Qt::LeftButton);
            else
                static_cast<QDialog*>(window)->accept();
        });
    }

    static void typeKey(QWidget* passKey)
    {
        QTest::keyClicks(named<QLineEdit>(passKey, "Edit1"), QStringLiteral("kv7731"));
    }
    static void enterKey(QWidget* passKey)
    {
        QTest::keyClick(named<QLineEdit>(passKey, "Edit1"), Qt::Key_Return);
    }

    ScreenshotFolder pictures;
    const QSize mainSize{968, 680};
};

TEST_F(DayScreenshots, WindowsOfTheDay)
{
    // the laboratory offers a newer version, so that the check shows it
    labScript(QStringLiteral("UPDATE CONFIG SET VARVALUE='10.1' WHERE VARNAME='PROGRAM.VERSION';"
                             "UPDATE CONFIG SET VARVALUE='https://lab.example/setup' WHERE "
                             "VARNAME='UPDATE.URL';"));
    // the communication panel while the catalogue comes
    auto* panel = find<CommunicationPanel>("ComPanel");
    bool busyTaken = false;
    HttpClient::setWaitHook([&] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!busyTaken && panel->isVisible() &&
            panel->status() == QStringLiteral("Updating Procedures...")) {
            busyTaken = true;
            takeMain("communication-panel", "ComPanel");
        }
    });
    showAndLogIn(QStringLiteral("DEMO"), QStringLiteral("DEMO2026"));
    waitForStartupCheck();
    HttpClient::setWaitHook(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    EXPECT_TRUE(busyTaken);

    auto* newVersion = find<QWidget>("NewVersion");
    ASSERT_TRUE(newVersion->isVisible());
    takeMain("new-version-panel", "NewVersion");
    click(newVersion, "btDownCancel");

    // the maintenance panel, behind the pass key (a double-click on the logo)
    whenModal([this](QWidget* key) {
        typeKey(key);
        take(key, "pass-key", "Edit1");
        enterKey(key);
    });
    auto* logo = find<QLabel>("LMDNImage1");
    QTest::mouseDClick(logo, Qt::LeftButton);
    ASSERT_TRUE(find<QWidget>("Panel2")->isVisible());
    takeMain("maintenance-panel", "Panel2");
    QTest::mouseDClick(logo, Qt::LeftButton);

    // the account's prices, behind the pass key
    whenModal([this](QWidget* key) {
        typeKey(key);
        pictureOfModal(
            "prices", "DBGrid1",
            [](QWidget* prices) {
                QTest::mouseClick(named<QPushButton>(prices, "btGetPrices"), Qt::LeftButton);
            },
            "btClose");
        enterKey(key);
    });
    click("btnPrices");

    // the orders the laboratory set aside for correction
    pictureOfModal(
        "corrections", "CRDBGrid1",
        [](QWidget* corrections) {
            QTest::mouseClick(named<QPushButton>(corrections, "btNewBatch"), Qt::LeftButton);
        },
        "btClose");
    click("btCorrect");

    // the help window with the first document shown
    pictureOfModal(
        "help", "wb",
        [](QWidget* help) {
            QTest::mouseClick(named<QLabel>(help, "lb1"), Qt::LeftButton);
            auto* document = named<HelpBrowser>(help, "wb");
            QTRY_VERIFY_WITH_TIMEOUT(!document->toPlainText().isEmpty(), 10000);
        },
        "btClose");
    click("btHelp");

    // the printer settings, with the label preview switched on
    choosePrinters();
    pictureOfModal(
        "printer-settings", "AdvSmoothPanel1",
        [](QWidget* settings) {
            auto* preview = named<QCheckBox>(settings, "cbPreview");
            if (!preview->isChecked())
                QTest::mouseClick(preview, Qt::LeftButton);
        },
        "btClose");
    click("brBarcode");

    // a patient's first procedures: the labels show in the label preview
    typePatient({QStringLiteral("halvorsen"), QStringLiteral("maren"), QStringLiteral("03151961"),
                 QStringLiteral("f"), QStringLiteral("dr okafor")});
    addInSelectionPanel({QStringLiteral("1003"), QStringLiteral("1026")});
    auto* labelPreview = main->findChild<TftagwellNew*>();
    ASSERT_NE(labelPreview, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(labelPreview->isVisible(), 5000);
    take(labelPreview, "label-preview", nullptr);
    labelPreview->hide();

    // the import page after a run over two order files
    const QString inbox = folder.file(QStringLiteral("inbox/"));
    dropOrderFiles(inbox);
    importFolder(inbox);
    takeMain("import-log", "ValMemo");

    // the order list and the barcode order sheet in the report preview
    auto* preview = find<ReportPreviewPanel>("ReportPreview");
    click("btOrders");
    takeMain("preview-order-list", "oPanel");
    click(preview, "btClosePrn");
    click("btOrderBC");
    takeMain("preview-barcode-sheet", "oPanel");
    click(preview, "btClosePrn");

    // the program's message boxes: a notice, a question, an error
    WidgetPrompts boxes(main.get());
    pictureOfModal("notice-box", "instruction");
    boxes.ShowNotice(QStringLiteral("Server unreachable"),
                     QStringLiteral("Check Internet Connection"));
    pictureOfModal("question-box", nullptr);
    boxes.AskYesNo(
        QStringLiteral("Confirm"),
        QStringLiteral("Send Patients Order List to VOSK\r\nALL DATA WILL BE CLEARED!!!"));
    pictureOfModal("error-box", nullptr);
    boxes.ShowError(QStringLiteral("The printer \"ZEBRA_GONE\" is not available."));
}
