// The pictures of the entry windows in docs/screenshots, taken under Xvfb by
// scripts/screenshots.sh (the test label kestrova_screenshots, left out of
// the default run). Each picture is checked against its window
// (ScreenshotFolder).
#include "EntryFixture.h"
#include "NamedChild.h"
#include "ScreenshotFolder.h"
#include "app/windows/TfPass.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/Tfcollect.h"
#include "shell/TfRemoteForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// Each picture is taken at a given window size and names the control it shows.
class Screenshot : public EntryFixture
{
protected:
    void take(QWidget* window, const char* name, QSize size, const char* shows)
    {
        pictures.take(window, name, size, shows);
    }

    ScreenshotFolder pictures;
};

TEST_F(Screenshot, EntryWindows)
{
    dm->account.AccountName = QStringLiteral("RIVERSIDE FAMILY CLINIC");
    for (const char* last : {"ADAMS", "BROWN"})
        addCompletePatient(QString::fromLatin1(last));
    AddProcedure(*dm, QStringLiteral("GLU"));
    AddProcedure(*dm, QStringLiteral("CBC"));
    // These fields go on the record current in tbPats. SavePatient stores them before the window
    // is built, so the demographics picture shows a filled-in patient.
    dm->tbPats.edit();
    dm->tbPats.setValue(QStringLiteral("BDATE"), QDate(1993, 7, 2));
    dm->tbPats.setValue(QStringLiteral("SEX"), QStringLiteral("F"));
    dm->tbPats.setValue(QStringLiteral("PHYSICIAN"), QStringLiteral("DR. MILLER"));
    dm->tbPats.setValue(QStringLiteral("LOCATION"), QStringLiteral("60614"));
    dm->tbPats.setValue(QStringLiteral("INSID"), QStringLiteral("MCR"));
    dm->tbPats.setValue(QStringLiteral("NOTES"), QStringLiteral("Fasting since 8 pm."));
    SetParamCell(*dm, 1, QStringLiteral("65"));
    SetParamCell(*dm, 2, QStringLiteral("140"));
    SetParamCell(*dm, 6, QStringLiteral("no"));
    SavePatient(*dm);

    TfRemoteForm w(*dm);
    w.FormCreate();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QSize mainSize(968, 680);
    named<QLineEdit>(&w, "eName")->setFocus();
    take(&w, "demographics", mainSize, "p1");

    w.btProcsClick();
    // The text is set and the search is run directly, so the procedures grid shows the matches for
    // "BLO" when the picture is taken.
    named<QLineEdit>(&w, "Edit1")->setText(QStringLiteral("BLO"));
    SearchCatalogue(*dm, 0, QStringLiteral("BLO"));
    take(&w, "procedures", mainSize, "p2");

    w.btImportClick();
    take(&w, "import", mainSize, "p3");

    w.btDemoClick();
    w.btSelectClick();
    auto* ticks = named<QListWidget>(&w, "chkProcs");
    // This makes sure item(0) exists before it is ticked.
    ASSERT_GT(ticks->count(), 0);
    ticks->item(0)->setCheckState(Qt::Checked);
    take(&w, "selection-panel", mainSize, "Panel1");
    w.btClosePanel1Click();

    w.btFindClick();
    named<QLineEdit>(&w, "eFind")->setText(QStringLiteral("BROWN"));
    take(&w, "search-panel", mainSize, "pSearch");
    w.btCloseSearchClick();

    w.btSettingsClick();
    take(&w, "proxy-panel", mainSize, "pnProxy");
    w.btSettingsClick();

    Tfcollect collect(*dm);
    collect.FormShow();
    collect.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&collect));
    take(&collect, "collection-times", QSize(876, 562), "CollList");
    collect.hide();

    // The login window gets no parent and an empty callback.
    TfPass login(*dm, nullptr, [] {});
    for (int i = 0; i < 12; ++i)
        login.Timer1Timer();
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    QTest::keyClicks(named<QLineEdit>(&login, "eUser"), QStringLiteral("demo"));
    take(&login, "login", QSize(829, 579), "eUser");
    login.hide();
}
