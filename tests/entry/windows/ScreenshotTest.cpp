// Pictures of the entry windows for the documentation. Runs only when
// KESTROVA_SCREENSHOT_DIR names a folder, normally under Xvfb:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb KESTROVA_SCREENSHOT_DIR=docs/screenshots
//     build/tests/entry/windows/kestrova_entry_windows_tests --gtest_filter='Screenshot*'
#include "../EntryFixture.h"
#include "app/windows/TfPass.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/DemographicsPage.h"
#include "entry/windows/ProceduresPage.h"
#include "entry/windows/ProxyPanel.h"
#include "entry/windows/SearchPanel.h"
#include "entry/windows/SelectionPanel.h"
#include "entry/windows/TfRemoteForm.h"
#include "entry/windows/Tfcollect.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

class Screenshot : public EntryFixture
{
protected:
    // Pending events are processed first, so the changes made by the preceding clicks are laid out
    // and painted before grab() takes the picture. A save that fails, such as into a folder that
    // cannot be written, fails the test and names the file.
    void save(QWidget* w, const char* name)
    {
        QCoreApplication::processEvents();
        const QString file =
            dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
        EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
    }

    // Read once when the fixture is built. An empty value makes the test skip, so ordinary test
    // runs write no pictures.
    QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
};

TEST_F(Screenshot, EntryWindows)
{
    if (dir.isEmpty())
        GTEST_SKIP() << "KESTROVA_SCREENSHOT_DIR is not set";
    // mkpath creates any missing parent folders and also succeeds when the folder already exists.
    QDir().mkpath(dir);
    dm->account.AccountName = QStringLiteral("RIVERSIDE FAMILY CLINIC");
    for (const char* last : {"ADAMS", "BROWN"})
        addCompletePatient(QString::fromLatin1(last));
    AddProcedure(*dm, QStringLiteral("GLU"));
    AddProcedure(*dm, QStringLiteral("CBC"));
    // The patient table's current record is edited and then stored by SavePatient, so the
    // demographics page opens with its fields filled in.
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
    // Waits until the window is shown, so the grab sees a mapped window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.p1->eName->setFocus();
    save(&w, "demographics");

    w.btProcsClick();
    w.p2->Edit1->setText(QStringLiteral("BLO"));
    // The catalogue search is run directly with the same text the edit box shows, so the list and
    // the box agree in the picture.
    SearchCatalogue(*dm, 0, QStringLiteral("BLO"));
    save(&w, "procedures");

    w.btImportClick();
    save(&w, "import");

    w.btDemoClick();
    w.btSelectClick();
    // QListWidget::item returns null past the end, so the first entry is ticked only when the list
    // has one.
    if (w.Panel1->chkProcs->count() > 0)
        w.Panel1->chkProcs->item(0)->setCheckState(Qt::Checked);
    save(&w, "selection-panel");
    w.btClosePanel1Click();

    w.btFindClick();
    w.pSearch->eFind->setText(QStringLiteral("BROWN"));
    save(&w, "search-panel");
    w.btCloseSearchClick();

    w.btSettingsClick();
    save(&w, "proxy-panel");
    w.btSettingsClick();

    Tfcollect collect(*dm);
    collect.FormShow();
    collect.show();
    save(&collect, "collection-times");
    collect.hide();

    TfPass login(*dm, nullptr, [] {});
    // The timer handler is driven by hand twelve times rather than waiting for a running timer.
    for (int i = 0; i < 12; ++i)
        login.Timer1Timer();
    login.show();
    QTest::keyClicks(login.eUser, QStringLiteral("demo"));
    save(&login, "login");
    login.hide();
}
