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
    // from the last box of the hospital group into the grid and out again
    box("DBEdit3")->setFocus();
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), find<QTableWidget>("Params"));
    press(Qt::Key_Tab);
    EXPECT_NE(focused(), find<QTableWidget>("Params"));
    find<QTableWidget>("Params")->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), box("DBEdit3"));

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
