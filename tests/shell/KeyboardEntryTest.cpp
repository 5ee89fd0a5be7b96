// A patient entered from the keyboard alone, as the README tells it.
#include "MainWindowFixture.h"

namespace {
QWidget* focused()
{
    // keys with no box focused go to the active window
    QWidget* box = QApplication::focusWidget();
    return box ? box : QApplication::activeWindow();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(focused(), Qt::Key(key), modifiers);
    // a button's shortcut clicks it as the mouse would, a moment later
    QTest::qWait(modifiers & Qt::ControlModifier ? 250 : 0);
    QCoreApplication::processEvents();
}

void typeHere(const QString& text)
{
    QTest::keyClicks(focused(), text);
}
} // namespace

TEST_F(MainWindowTest, APatientWithThreeProceduresWithoutTheMouse)
{
    press(Qt::Key_N, Qt::ControlModifier); // New Patient
    ASSERT_EQ(focused(), box("eLast")) << (focused() ? focused()->objectName().toStdString() : "");
    typeHere(QStringLiteral("doe"));
    press(Qt::Key_Tab);
    typeHere(QStringLiteral("jane"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), box("eBDate"));
    typeHere(QStringLiteral("01142000"));
    press(Qt::Key_Tab); // the age follows, and the cursor goes to the gender
    ASSERT_EQ(focused(), box("eSex"));
    typeHere(QStringLiteral("f"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), box("eDR"));
    typeHere(QStringLiteral("smith"));
    press(Qt::Key_Return); // nothing chosen: on to the next box, nothing ordered
    EXPECT_EQ(focused(), box("eLoc"));

    press(Qt::Key_L, Qt::ControlModifier); // Select: the panel takes the keys
    ASSERT_TRUE(find<SelectionPanel>("Panel1")->isVisible());
    auto* list = find<QListWidget>("chkProcs");
    ASSERT_EQ(focused(), list);
    ASSERT_EQ(list->count(), 3);
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    press(Qt::Key_Return); // Add Selected Procedures
    EXPECT_FALSE(find<SelectionPanel>("Panel1")->isVisible());
    EXPECT_EQ(lineCodes(),
              (QStringList{QStringLiteral("ABC-1"), QStringLiteral("CBC"), QStringLiteral("GLU")}));
    EXPECT_EQ(labelsPrinted, 1); // the first procedures print the patient's labels

    const ResultRows stored = dm->ibdb.select(
        QStringLiteral("select PLAST, PNAME, BDATE, SEX, AGE, AGEU, PHYSICIAN from patfile"));
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_EQ(stored.value(0, QStringLiteral("PLAST")).toString(), QStringLiteral("DOE"));
    EXPECT_EQ(stored.value(0, QStringLiteral("SEX")).toString(), QStringLiteral("F"));
    EXPECT_EQ(stored.value(0, QStringLiteral("AGE")).toInt(), 24);
    EXPECT_EQ(stored.value(0, QStringLiteral("PHYSICIAN")).toString(), QStringLiteral("SMITH"));
}

TEST_F(MainWindowTest, TabLeavesTheParameterGridAndButtonsNameTheirKeys)
{
    addCompletePatient();
    auto* grid = find<QTableWidget>("Params");
    // from the last box of the hospital group into the grid
    box("DBEdit3")->setFocus();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), grid);
    // and out again, forwards or backwards, also from a value being typed
    const struct
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool forwards;
    } leaves[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, true},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false},
    };
    for (const auto& leave : leaves) {
        for (const bool typing : {false, true}) {
            SCOPED_TRACE(std::string(leave.name) + (typing ? " while a value is typed" : ""));
            grid->setFocus();
            grid->setCurrentCell(5, 1); // a yes/no parameter
            grid->item(5, 1)->setText(QString());
            if (typing) {
                grid->editItem(grid->item(5, 1));
                QCoreApplication::processEvents();
                auto* editor = qobject_cast<QLineEdit*>(focused());
                ASSERT_TRUE(editor && grid->isAncestorOf(editor))
                    << "the cell's editor has the keys";
                typeHere(QStringLiteral("yes"));
            }
            press(leave.key, leave.modifiers);
            QWidget* now = focused();
            EXPECT_TRUE(now != grid && !grid->isAncestorOf(now))
                << (now ? now->objectName().toStdString() : "no widget");
            if (!leave.forwards) {
                EXPECT_EQ(now, box("DBEdit3"));
            }
            // the value typed is stored as the grid stores it
            EXPECT_EQ(grid->item(5, 1)->text(), typing ? QStringLiteral("YES") : QString());
        }
    }

    const struct
    {
        const char* button;
        QKeySequence keys;
    } shortcuts[] = {
        {"btSavePat", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"btNewPat", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"btSelect", QKeySequence(Qt::CTRL | Qt::Key_L)},
        {"btPrintAll", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"btPrintAllP", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"btSendBatch", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    };
    for (const auto& s : shortcuts) {
        EXPECT_EQ(button(s.button)->shortcut(), s.keys) << s.button;
        EXPECT_TRUE(button(s.button)->toolTip().contains(s.keys.toString(QKeySequence::NativeText)))
            << s.button << " " << button(s.button)->toolTip().toStdString();
    }
}
