// The main window's reports as a person uses them: "Preliminary Order List"
// and "Barcode Order" open the report preview in the order-list panel,
// which pages, zooms, prints, saves and closes.
#include "EntryFixture.h"
#include "NamedChild.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "entry/windows/Tfcollect.h"
#include "platform/widgets/DocumentPageView.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FocusHighlighter.h"
#include "platform/widgets/RoundedPanel.h"
#include "printing/windows/ReportPreviewPanel.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// Each test gets a main window over a database seeded in SetUp, with every prompt the window
// raises answered from the script in prompts.
class ReportButtons : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        // Patient i gets LABID and PAT_IDX equal to i, the last name PATIENTi and an RLABID padded
        // to four digits, so patient 7 becomes 00WN0007; each patient gets one CBC procedure.
        for (int i = 1; i <= patients; ++i) {
            execute(QStringLiteral("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, SEX, AGE, "
                                   "AGEU, RLABID) VALUES (?, ?, ?, 'ANN', 'F', 40, 'Y', ?)"),
                    {i, i, QStringLiteral("PATIENT%1").arg(i),
                     QStringLiteral("00WN%1").arg(i, 4, 10, QLatin1Char('0'))});
            execute(QStringLiteral("EXECUTE PROCEDURE PROCEDURES_ADD(?, 'CBC')"), {i});
        }
        // This must be a whole number, because the barcode sheet refuses "7X" with an error box;
        // it is set before the window is created.
        dm->account.AccountNo = QStringLiteral("77");
        w = std::make_unique<TfRemoteForm>(*dm);
        w->FormCreate();
        w->show();
        // Making the window active and waiting until it is exposed lets the simulated clicks reach
        // its buttons.
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    void TearDown() override { w.reset(); }

    template <typename T> T* find(const char* name) { return named<T>(w.get(), name); }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    ReportPreviewPanel* preview() { return find<ReportPreviewPanel>("ReportPreview"); }
    // Only prompts of kind "error" count, and each contributes its first part, so an empty list
    // means no error box was raised.
    QStringList errorsShown() const
    {
        QStringList errors;
        for (const ScriptedPrompts::Shown& s : prompts.shownOfKind(QStringLiteral("error")))
            errors << s.first;
        return errors;
    }

    // SetUp reads this value before the test body runs, so changing it inside a test has no effect
    // on the seeded rows.
    int patients = 20; // two pages of the order list
    // It is declared before w, so it is built before the window and outlives it.
    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<TfRemoteForm> w;
};

} // namespace

TEST_F(ReportButtons, thePreliminaryListInThePreviewPanel)
{
    auto* panel = find<RoundedPanel>("oPanel");
    auto* highlight = find<FocusHighlighter>("focus");
    EXPECT_TRUE(find<QPushButton>("btOrders")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("btOrderBC")->isEnabled());
    // The preview panel starts hidden, so it becomes visible only because of the click.
    EXPECT_FALSE(panel->isVisible());

    click("btOrders");
    EXPECT_EQ(errorsShown(), QStringList());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), QPoint(120, 150));
    EXPECT_EQ(panel->title(), QStringLiteral(" Patient's Order List"));
    EXPECT_FALSE(highlight->isActive());
    EXPECT_FALSE(w->BarcodeSheetMode);
    const PageDocument& doc = preview()->document();
    // ASSERT stops the test here, so the paging checks below only run on a two-page document.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(find<QLabel>("lbPrinter")->text(), doc.printerCaption);

    // Prev and Next stay within the document
    auto* page = find<DocumentPageView>("Page");
    EXPECT_EQ(find<QLabel>("lbPage")->text(), QStringLiteral("Page 1 of 2"));
    // Prev on the first page stays on page 0; page() counts from zero while the label counts from
    // one.
    click("btPrev");
    EXPECT_EQ(page->page(), 0);
    click("btNext");
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(find<QLabel>("lbPage")->text(), QStringLiteral("Page 2 of 2"));
    // Next on the last page stays on page 1.
    click("btNext");
    EXPECT_EQ(page->page(), 1);
    click("btPrev");
    EXPECT_EQ(page->page(), 0);

    // zoom from 70 to 250 per cent, 90 to begin with
    auto* zoom = find<QSlider>("zoom");
    EXPECT_EQ(zoom->minimum(), 70);
    EXPECT_EQ(zoom->maximum(), 250);
    EXPECT_EQ(zoom->value(), 90);
    EXPECT_EQ(zoom->toolTip(), QStringLiteral("Preview Zoom Level"));
    EXPECT_EQ(page->zoom(), 90);
    const int width = page->width();
    zoom->setValue(180);
    EXPECT_EQ(page->zoom(), 180);
    // 180 is twice 90, so the page view widens about twofold; the 2-pixel tolerance absorbs
    // rounding, for example a width of 401 may become 801.
    EXPECT_NEAR(page->width(), 2 * width, 2);

    click("btClosePrn");
    EXPECT_FALSE(panel->isVisible());
    // Closing the preview reactivates the focus highlighter, which was off while the panel was
    // shown.
    EXPECT_TRUE(highlight->isActive());
}

TEST_F(ReportButtons, theFinalListWhileTheSendPrintsItsPapers)
{
    find<QLabel>("lbVersion")->setText(QStringLiteral("Vs 10.0-WS-12"));
    dm->order.OrderId = QStringLiteral("00WN0001");
    w->FinalList = true;
    w->btOrdersClick();
    // The document is copied, so it still holds the final list after FinalList and the order id
    // are reset just below.
    const PageDocument doc = preview()->document();
    w->FinalList = false;
    dm->order.OrderId = QStringLiteral("0000");
    const QString text = pdfText(doc.toPdf());
    // The heading joins the version label, "FINAL PATIENT LIST" and the order id, each separated
    // by " - ".
    EXPECT_TRUE(text.contains(QStringLiteral("Vs 10.0-WS-12 - FINAL PATIENT LIST - 00WN0001")))
        << text.toStdString();
}

TEST_F(ReportButtons, printAndSaveAsPdfFromThePreview)
{
    click("btOrders");
    const QString path = folder.file(QStringLiteral("list.pdf"));
    // The queued path answers the save-file prompt.
    prompts.queueAnswer(path);
    click("btSavePdf");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfText(saved.readAll()).contains(QStringLiteral("PATIENT20, ANN")));
    // a cancelled choice saves nothing and says nothing
    click("btSavePdf");
    EXPECT_EQ(errorsShown(), QStringList());

    // Everything after this line runs only where a print rig is present.
    SKIP_WITHOUT_PRINT_RIG();
    PrintCapture capture;
    click("btPrint");
    const QByteArray job = capture.nextJob(QStringLiteral("Office_Laser"));
    EXPECT_TRUE(pdfText(job).contains(QStringLiteral("PATIENT1, ANN")));
    EXPECT_EQ(errorsShown(), QStringList());
}

TEST_F(ReportButtons, theBarcodeOrderSheetAndItsModeOnEveryPath)
{
    click("btOrderBC");
    EXPECT_EQ(errorsShown(), QStringList());
    EXPECT_TRUE(find<RoundedPanel>("oPanel")->isVisible());
    EXPECT_EQ(preview()->document().pageCount(), 2); // 20 patients, 18 a page
    EXPECT_FALSE(w->BarcodeSheetMode);
    click("btClosePrn");

    // an account number that is not a whole number: the error box, no sheet
    dm->account.AccountNo = QStringLiteral("7X");
    click("btOrderBC");
    // Exactly one error box is expected, and the preview panel stays hidden.
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_FALSE(w->BarcodeSheetMode);
    EXPECT_FALSE(find<RoundedPanel>("oPanel")->isVisible());
}
