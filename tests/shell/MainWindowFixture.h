#pragma once

#include "EntryFixture.h"
#include "NamedChild.h"
#include "entry/ProcedureSelection.h"
#include "entry/windows/DemographicsPage.h"
#include "entry/windows/ProceduresPage.h"
#include "entry/windows/SearchPanel.h"
#include "entry/windows/SelectionPanel.h"
#include "entry/windows/Tfcollect.h"
#include "import/windows/ImportPage.h"
#include "platform/widgets/DatasetNavigator.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FocusHighlighter.h"
#include "platform/widgets/RoundedPanel.h"
#include "shell/ProxyPanel.h"
#include "shell/TfRemoteForm.h"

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
#include <functional>

// The main window on a real database, as a person uses it.
class MainWindowTest : public EntryFixture
{
protected:
    void SetUp() override
    {
        EntryFixture::SetUp();
        w = std::make_unique<TfRemoteForm>(*dm);
        w->setPatientLabelPrinter([this] { ++labelsPrinted; });
        w->FormCreate();
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        w.reset();
        QStringList errors; // texts the error box showed
        for (const ScriptedPrompts::Shown& shown : prompts.shownOfKind(QStringLiteral("error")))
            errors << shown.first;
        EXPECT_EQ(errors, expectedErrors);
    }

    void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    // the main window's control of that object name
    template <typename T> T* find(const char* name) { return named<T>(w.get(), name); }
    QLineEdit* box(const char* name) { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) { return find<QPushButton>(name); }

    // The user types into the search box of the procedures page, and comes
    // back to the demographics page.
    void chooseProcedure(const QString& typed)
    {
        QTest::mouseClick(button("btProcs"), Qt::LeftButton);
        box("Edit1")->clear();
        type(box("Edit1"), typed);
        QTest::mouseClick(button("btDemo"), Qt::LeftButton);
    }

    int patientCountStored()
    {
        return dm->ibdb.select(QStringLiteral("select count(*) from patfile")).rows[0][0].toInt();
    }

    // the windows show their errors with the test's prompts
    UseWindowPrompts windowPrompts{prompts};
    std::unique_ptr<TfRemoteForm> w;
    int labelsPrinted = 0;
    QStringList expectedErrors; // texts a test expects the error box to show
};
