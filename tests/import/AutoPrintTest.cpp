// "Auto Print Labels": every patient a run stores is followed by its
// specimen labels, through the rig's LABELS queue; a printer that fails
// leaves a log line and the patient stored.
#include "ImportFixture.h"
#include "PrintCapture.h"
#include "PrintRigTest.h"
#include "platform/print/Spooler.h"

namespace {

class AutoPrint : public PrintRigTest<ImportFixture>
{
protected:
    void SetUpOnRig() override
    {
        dm->config().AddConfig(Config::BarcodePrinter, QStringLiteral("LABELS"));
    }

    QByteArray order(const QString& last)
    {
        return QStringLiteral(
                   "ANN,%1,06/20/1980,44,Y,F,SMITH,N,ER,12,O,A12,555,,,,,,,,,,NONE,CBC,GLU")
            .arg(last)
            .toUtf8();
    }
};

} // namespace

TEST_F(AutoPrint, EachImportedPatientGetsItsLabels)
{
    PrintCapture capture;
    drop(QStringLiteral("a.csv"), order(QStringLiteral("FIRSTPRINT")));
    drop(QStringLiteral("b.csv"), order(QStringLiteral("SECONDPRINT")));
    run(true);
    // one label per department group: chemistry and hematology
    QList<QByteArray> jobs;
    for (int i = 0; i < 4; ++i)
        jobs << capture.nextJob(QStringLiteral("LABELS"));
    for (const char* name : {"FIRSTPRINT, ANN", "SECONDPRINT, ANN"}) {
        const QByteArray quoted = QByteArray("\"") + name + "\"";
        EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(),
                                [&](const QByteArray& job) { return job.contains(quoted); }),
                  2)
            << name;
    }

    drop(QStringLiteral("c.csv"), order(QStringLiteral("NOPRINT")));
    run(false);
    EXPECT_TRUE(capture.nextJob(QStringLiteral("LABELS"), 2000).isEmpty());
}

TEST_F(AutoPrint, PrinterFailureIsLoggedAndThePatientStays)
{
    dm->config().AddConfig(Config::BarcodePrinter, QStringLiteral("NO-SUCH-QUEUE"));
    drop(QStringLiteral("a.csv"), order(QStringLiteral("UNPRINTED")));
    const QString log = run(true);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Patient imported : ANN UNPRINTED\r\nLabels not printed: ")))
        << log.toStdString();
    EXPECT_EQ(patientsNamed(QStringLiteral("UNPRINTED")), 1);
    EXPECT_EQ(inboxNames(), QStringList());
}
