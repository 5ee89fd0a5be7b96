/*
 * Checks widgets bound to a Dataset over a test database created fresh in a temporary folder.
 * Covered are a table view and model that follow the current row both ways, field links that edit
 * and post values, navigator buttons and prompts, and the notice dialog. SetUp creates and opens
 * the database, fills table T with three rows, then gives the dataset its select, insert, update
 * and delete SQL and a new-record hook before opening it. stored reads a column back with a
 * separate query, so the checks see what was written to the table.
 */
#include "TestFolder.h"
#include "platform/core/ScriptedPrompts.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/ScriptRunner.h"
#include "platform/widgets/DatasetNavigator.h"
#include "platform/widgets/DatasetTableModel.h"
#include "platform/widgets/ErrorBox.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/NoticeDialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DataBoundWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = folder.file(QStringLiteral("w.fdb"));
        Database::create(path, testDatabaseUser(), testDatabasePassword());
        openTestDatabase(db, path);
        ScriptRunner(db).run(QStringLiteral(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10), BORN DATE, "
            "NOTES BLOB SUB_TYPE 1);"
            "INSERT INTO T (ID, NAME) VALUES (1, 'ONE');"
            "INSERT INTO T (ID, NAME) VALUES (2, 'TWO');"
            "INSERT INTO T (ID, NAME) VALUES (3, 'THREE');"));
        ds = std::make_unique<Dataset>(db);
        ds->setSelectSql(QStringLiteral("select * from t order by id"));
        ds->setInsertSql(QStringLiteral(
            "insert into t (ID, NAME, BORN, NOTES) values (:ID, :NAME, :BORN, :NOTES)"));
        ds->setUpdateSql(QStringLiteral(
            "update t set NAME = :NAME, BORN = :BORN, NOTES = :NOTES where ID = :OLD_ID"));
        ds->setDeleteSql(QStringLiteral("delete from t where ID = :OLD_ID"));
        // New rows get the ID 10 + recordCount, which is at least 10 and so stays clear of the IDs
        // 1 to 3.
        ds->setNewRecordHook(
            [](Dataset& d) { d.setValue(QStringLiteral("ID"), 10 + d.recordCount()); });
        ds->open();
    }

    QString stored(int id, const char* column)
    {
        // The column name is put into the SQL text and the id is bound as a parameter; the value
        // comes back as a string.
        return db
            .select(QStringLiteral("select %1 from t where id = ?").arg(QLatin1String(column)),
                    {id})
            .value(0, QLatin1String(column))
            .toString();
    }

    // Members are destroyed in reverse order, so the dataset goes before the database and the
    // database before its folder.
    TestFolder folder;
    Database db;
    std::unique_ptr<Dataset> ds;
};

TEST_F(DataBoundWidgetsTest, GridFollowsTheDatasetBothWays)
{
    QTableView view;
    // The model shows only the listed fields, in the given order, with the given headers.
    DatasetTableModel model(ds.get(), {{QStringLiteral("NAME"), QStringLiteral("Name")},
                                       {QStringLiteral("ID"), QStringLiteral("Id")}});
    view.setModel(&model);
    // Binds the view's current row and the dataset's current record, each following the other.
    ViewLink::bind(&view, ds.get());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(view.currentIndex().row(), 0);

    ds->last();
    EXPECT_EQ(view.currentIndex().row(), 2);
    view.setCurrentIndex(model.index(1, 0));
    EXPECT_EQ(ds->currentRow(), 1);

    // Appending adds a fourth row and moves the view to it; cancel removes the row again.
    ds->append();
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(view.currentIndex().row(), 3);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("FOUR"));
    EXPECT_EQ(model.index(3, 0).data().toString(), QStringLiteral("FOUR"));
    ds->cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(DataBoundWidgetsTest, TypingEditsTheFieldAndPostStoresIt)
{
    QWidget form;
    auto* name = new QLineEdit(&form);
    auto* born = new QLineEdit(&form);
    born->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* notes = new QPlainTextEdit(&form);
    // The field name is given in lower case and still binds to NAME. In this test the typed text
    // comes out in capitals, cut to 6 characters, with "#" replaced by "_": "ab#cdefgh" becomes
    // "AB_CDE".
    FieldLink::bind(name, ds.get(), QStringLiteral("name"),
                    {true, 6, [](const QString& t) {
                         return QString(t).replace(QLatin1Char('#'), QLatin1Char('_'));
                     }});
    FieldLink::bind(born, ds.get(), QStringLiteral("BORN"));
    FieldLink::bind(notes, ds.get(), QStringLiteral("NOTES"));
    EXPECT_EQ(name->text(), QStringLiteral("ONE"));
    EXPECT_EQ(name->maxLength(), 6);

    name->clear();
    QTest::keyClicks(name, QStringLiteral("ab#cdefgh"));
    EXPECT_EQ(name->text(), QStringLiteral("AB_CDE"));
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_EQ(ds->text(QStringLiteral("NAME")), QStringLiteral("AB_CDE"));

    born->setFocus();
    born->setCursorPosition(0);
    // Fills the mask as 02/29/2000, a leap day.
    QTest::keyClicks(born, QStringLiteral("02292000"));
    EXPECT_TRUE(ds->isNull(QStringLiteral("BORN"))); // dates are taken when posting or leaving
    notes->setPlainText(QStringLiteral("a\nb"));
    ds->post();
    EXPECT_EQ(stored(1, "NAME"), QStringLiteral("AB_CDE"));
    EXPECT_EQ(ds->text(QStringLiteral("BORN")), QStringLiteral("02/29/2000"));
    // A line feed in the notes is stored as CR LF.
    EXPECT_EQ(stored(1, "NOTES"), QStringLiteral("a\r\nb"));

    ds->next();
    EXPECT_EQ(name->text(), QStringLiteral("TWO"));
    // A null date shows only the mask's separators.
    EXPECT_EQ(born->text(), QStringLiteral("//"));
    EXPECT_TRUE(notes->toPlainText().isEmpty());
}

TEST_F(DataBoundWidgetsTest, NavigatorMovesInsertsAndDeletes)
{
    DatasetNavigator nav;
    nav.setDataset(ds.get());
    QList<DatasetNavigator::Button> pressed;
    QObject::connect(&nav, &DatasetNavigator::clicked,
                     [&](DatasetNavigator::Button b) { pressed << b; });
    // Prior is disabled on the first row and Next on the last.
    EXPECT_FALSE(nav.button(DatasetNavigator::Prior)->isEnabled());
    QTest::mouseClick(nav.button(DatasetNavigator::Last), Qt::LeftButton);
    EXPECT_EQ(ds->currentRow(), 2);
    EXPECT_FALSE(nav.button(DatasetNavigator::Next)->isEnabled());

    // Queued answers reply to okcancel prompts in order while windowPrompts is alive.
    ScriptedPrompts prompts;
    UseWindowPrompts windowPrompts(prompts);
    prompts.queueAnswer(false);
    nav.press(DatasetNavigator::Delete);
    EXPECT_EQ(ds->recordCount(), 3); // refused
    prompts.queueAnswer(true);
    nav.press(DatasetNavigator::Delete);
    ASSERT_EQ(prompts.shownOfKind(QStringLiteral("okcancel")).size(), 2);
    EXPECT_EQ(prompts.shown().first().second, QStringLiteral("Delete record?"));
    EXPECT_EQ(ds->recordCount(), 2);
    // The deleted record was the last row, ID 3, which reads back as an empty string.
    EXPECT_EQ(stored(3, "NAME"), QString());

    nav.press(DatasetNavigator::Insert);
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    // Moving while inserting posts the new row first.
    nav.press(DatasetNavigator::First); // posts the new row
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(db.select(QStringLiteral("select count(*) from t")).rows[0][0].toInt(), 3);
    // clicked is emitted for both mouse clicks and press() calls.
    EXPECT_EQ(pressed,
              (QList<DatasetNavigator::Button>{DatasetNavigator::Last, DatasetNavigator::Delete,
                                               DatasetNavigator::Insert, DatasetNavigator::First}));
}

TEST(NoticeDialogTest, ShowsTitleInstructionContentAndFooter)
{
    NoticeDialog dlg(QStringLiteral("User/Pass Fail"), QStringLiteral("Application will close"),
                     QStringLiteral("https://maker.example/"));
    // The window title is "Velmora" whatever the arguments, which fill the instruction, the
    // content and the footer in that order.
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(dlg.instruction(), QStringLiteral("User/Pass Fail"));
    EXPECT_EQ(dlg.content(), QStringLiteral("Application will close"));
    EXPECT_EQ(dlg.footer(), QStringLiteral("https://maker.example/"));
    EXPECT_TRUE(dlg.isModal());
}

} // namespace
