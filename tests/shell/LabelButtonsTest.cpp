// "Print All" and "Print One" on both entry pages, clicked in the main
// window with the context's own label printer, against the rig's CUPS
// server: the jobs the label printer gets, and the error box of a printer
// that is not there.
#include "EntryFixture.h"
#include "NamedChild.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/Tfcollect.h"
#include "platform/print/Spooler.h"
#include "platform/widgets/ErrorBox.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>

class LabelButtonsTest : public PrintRigTest<EntryFixture>
{
protected:
    void SetUpOnRig() override
    {
        dm->config().AddConfig(Config::BarcodePrinter, QStringLiteral("LABELS"));
        w = std::make_unique<TfRemoteForm>(*dm);
        w->FormCreate();
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // a patient with a chemistry line (GLU) and a hematology line (CBC)
        addCompletePatient();
        AddProcedure(*dm, QStringLiteral("GLU"));
        AddProcedure(*dm, QStringLiteral("CBC"));
        rlabid = dm->tbPats.text(QStringLiteral("RLABID"));
    }

    void TearDown() override { w.reset(); }

    void click(const char* name)
    {
        QTest::mouseClick(named<QPushButton>(w.get(), name), Qt::LeftButton);
    }

    // The barcodes of the jobs that arrived, sorted; waits for `count`.
    QStringList barcodesOf(PrintCapture& capture, int count)
    {
        QStringList barcodes;
        for (int i = 0; i < count; ++i) {
            const QByteArray job = capture.nextJob(QStringLiteral("LABELS"));
            const qsizetype at = job.indexOf("\nB50,40,0,3,2,4,80,N,\"");
            barcodes << (at < 0 ? QString::fromUtf8(job)
                                : QString::fromUtf8(
                                      job.mid(at + 22, job.indexOf('"', at + 22) - at - 22)));
        }
        QThread::msleep(300); // time for a job too many
        barcodes << capture.newJobFiles(QStringLiteral("LABELS"));
        barcodes.sort();
        return barcodes;
    }

    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<TfRemoteForm> w;
    QString rlabid;
};

TEST_F(LabelButtonsTest, PrintAllAndPrintOneOnBothPages)
{
    const QStringList both{rlabid + QLatin1Char('C'), rlabid + QLatin1Char('H')};
    auto* status = named<QLabel>(w.get(), "lbStatus");
    for (const char* printAll : {"btPrintAll", "btPrintAllP"}) {
        PrintCapture capture;
        status->clear();
        click(printAll);
        EXPECT_EQ(barcodesOf(capture, 2), both) << printAll;
        EXPECT_EQ(status->text(), QStringLiteral("Print All: 2 label(s) of %1 printed").arg(rlabid))
            << printAll;
    }
    // "Print One": the group of the current line only
    for (const char* printOne : {"btPrintOne", "btPrintOneP"}) {
        for (int line = 0; line < 2; ++line) {
            dm->tbPatProcs.first();
            if (line == 1)
                dm->tbPatProcs.next();
            const QString code = dm->tbPatProcs.text(QStringLiteral("PVT_CODE"));
            PrintCapture capture;
            click(printOne);
            EXPECT_EQ(barcodesOf(capture, 1), QStringList{rlabid + code}) << printOne;
        }
    }
    EXPECT_TRUE(prompts.shown().isEmpty());

    // a patient without procedures: nothing printed, and the status line says why
    addCompletePatient(QStringLiteral("NOLINES"));
    PrintCapture capture;
    click("btPrintAll");
    EXPECT_EQ(status->text(), QStringLiteral("Print All: the patient has no procedures to label"));
    QThread::msleep(300);
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}

TEST_F(LabelButtonsTest, AMissingPrinterIsShownInTheErrorBoxAndPrintsNothing)
{
    dm->config().AddConfig(Config::BarcodePrinter, QStringLiteral("ZEBRA_GONE"));
    PrintCapture capture;
    for (const char* button : {"btPrintAll", "btPrintOne", "btPrintAllP", "btPrintOneP"})
        click(button);
    QStringList errors;
    for (const ScriptedPrompts::Shown& shown : prompts.shownOfKind(QStringLiteral("error")))
        errors << shown.first;
    EXPECT_EQ(errors,
              QStringList(4, QStringLiteral("The printer \"ZEBRA_GONE\" is not available.")));
    QThread::msleep(300);
    EXPECT_TRUE(capture.newJobFiles(QStringLiteral("LABELS")).isEmpty());
}
