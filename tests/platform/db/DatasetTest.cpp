/*
 * Exercises Dataset against a real embedded database. The fixture builds a PEOPLE table from a
 * script and gives the dataset select, insert, update, delete and refresh statements with named
 * parameters. It also adds a calculated "label" field and a hook that fills ID from a generator.
 * Tests move through rows, edit, insert, post, cancel and delete, then compare what the dataset
 * shows with counts read straight through the Database. Hooks and signals are checked for when
 * they fire, BoundStatement's parsing of named parameters is tested alone, and reloadRows is
 * tested against a second connection's changes made between the user's action and the reload.
 */
#include "platform/db/Dataset.h"

#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/ScriptRunner.h"

#include <QDate>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A small table with a generator, a column filled by the server (STAMP) so
// that read-back after post can be seen, a blob and a date.
const char* const kSchema = R"(
CREATE TABLE PEOPLE (
  ID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(20),
  BORN DATE,
  AGE INTEGER,
  NOTES BLOB SUB_TYPE 0,
  STAMP VARCHAR(10)
);
CREATE GENERATOR GEN_PEOPLE;
SET TERM ^ ;
CREATE TRIGGER PEOPLE_STAMP FOR PEOPLE BEFORE INSERT OR UPDATE AS
BEGIN
  NEW.STAMP = 'S' || NEW.ID;
END^
SET TERM ; ^
INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (1, 'Brown', 40);
INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (2, 'adams', 31);
INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (3, 'Clark', 25);
)";

class DatasetTest : public ::testing::Test
{
protected:
    // Order matters: the file must exist and be open, and the schema must have run, before the
    // dataset is built and given its statements; nothing is opened here, so each test calls open
    // itself.
    void SetUp() override
    {
        const QString path = folder.file(QStringLiteral("t.fdb"));
        Database::create(path, testDatabaseUser(), testDatabasePassword());
        openTestDatabase(db, path);
        // The schema's SET TERM lines switch the statement terminator, so the semicolon inside the
        // trigger body does not end the CREATE TRIGGER statement early.
        ScriptRunner(db).run(QString::fromUtf8(kSchema));

        ds = std::make_unique<Dataset>(db);
        ds->setSelectSql(QStringLiteral("select * from people order by id"));
        // STAMP is left out on purpose: the trigger fills it, so its value can only reach the
        // dataset through the refresh statement after post.
        ds->setInsertSql(QStringLiteral("insert into people (ID, NAME, BORN, AGE, NOTES) values "
                                        "(:ID, :NAME, :BORN, :AGE, :NOTES)"));
        // The row is found by :OLD_ID, the key as it was before the edit, while ID itself may be
        // set to a new value; UpdateAddressesTheRowByItsOldKey changes 2 to 20 and relies on this.
        ds->setUpdateSql(QStringLiteral("update people set ID = :ID, NAME = :NAME, BORN = :BORN, "
                                        "AGE = :AGE, NOTES = :NOTES where ID = :OLD_ID"));
        // The mixed-case name still matches OLD_ID, because parsing upper-cases parameter names
        // (old_b becomes OLD_B in the BoundStatement test).
        ds->setDeleteSql(QStringLiteral("delete from people where ID = :Old_ID"));
        // Run after post with the row's current ID, which is how the trigger-set STAMP, for
        // example "S101", becomes visible.
        ds->setRefreshSql(QStringLiteral("select * from people where ID = :ID"));
        ds->addCalculatedField(QStringLiteral("label"), 30);
        // Recomputed from the texts of NAME and AGE, so row 1 shows "Brown/40"; the tests expect
        // it to follow every setValue, cancel and reload.
        ds->setCalcFieldsHook([](DatasetRecord& r) {
            r.setValue(QStringLiteral("label"),
                       QString(r.text(QStringLiteral("name")) + QStringLiteral("/") +
                               r.text(QStringLiteral("age"))));
        });
        // A fresh generator's first value is 1, so the first appended row gets ID 101.
        ds->setNewRecordHook([this](Dataset& d) {
            d.setValue(QStringLiteral("ID"),
                       db.nextGeneratorValue(QStringLiteral("GEN_PEOPLE")) + 100);
        });
    }

    // Reads through db rather than the dataset, so it counts what was actually stored; the
    // condition is pasted into the SQL text, and the default 1=1 counts every row.
    int countRows(const QString& where = QStringLiteral("1=1"))
    {
        return db.select(QStringLiteral("select count(*) from people where ") + where)
            .rows[0][0]
            .toInt();
    }

    // Members are destroyed in reverse order: the dataset goes first, then the connection, and the
    // folder holding the file is removed last.
    TestFolder folder;
    Database db;
    std::unique_ptr<Dataset> ds;
};

TEST_F(DatasetTest, OpensAllRowsWithFieldsByNameWithoutRegardToCase)
{
    ds->open();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->currentRow(), 0);
    EXPECT_EQ(ds->value(QStringLiteral("name")).toString(), QStringLiteral("Brown"));
    EXPECT_EQ(ds->value(QStringLiteral("NaMe")).toString(), QStringLiteral("Brown"));
    // A BLOB SUB_TYPE 0 column is reported as Text, and a column with no value yet (BORN is NULL
    // in every row) still has its declared kind.
    EXPECT_EQ(ds->field(QStringLiteral("age")).kind, Dataset::Kind::Integer);
    EXPECT_EQ(ds->field(QStringLiteral("born")).kind, Dataset::Kind::Date);
    EXPECT_EQ(ds->field(QStringLiteral("notes")).kind, Dataset::Kind::Text);
    EXPECT_EQ(ds->field(QStringLiteral("name")).size, 20);
    EXPECT_EQ(ds->text(QStringLiteral("label")), QStringLiteral("Brown/40"));
    // An unknown field name throws rather than giving a null value.
    EXPECT_THROW(ds->value(QStringLiteral("nope")), KestrovaError);
}

// Rows ordered by the dataset come in the order the server's ORDER BY
// gives: case-sensitive texts, nulls first ascending and last descending,
// equal values in the statement's order.
TEST_F(DatasetTest, RowOrderMatchesTheServersOrder)
{
    // The extra rows create ties and nulls: ID 4 repeats "Brown" with a NULL age, ID 5 has a NULL
    // name, and ID 6 shares age 25 with Clark.
    db.execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (4, 'Brown', NULL)"));
    db.execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (5, NULL, 31)"));
    db.execute(QStringLiteral("INSERT INTO PEOPLE (ID, NAME, AGE) VALUES (6, 'Zed', 25)"));
    struct Case
    {
        const char* field;
        Qt::SortOrder order;
        // ID is added as the second key because the dataset's statement orders by ID, so rows with
        // equal values keep that order.
        const char* serverOrder;
    } cases[] = {
        {"NAME", Qt::AscendingOrder, "NAME ASC, ID"},
        {"name", Qt::DescendingOrder, "NAME DESC, ID"},
        {"AGE", Qt::AscendingOrder, "AGE ASC, ID"},
        {"AGE", Qt::DescendingOrder, "AGE DESC, ID"},
    };
    for (const Case& c : cases) {
        QList<int> expected;
        for (const QVariantList& row : db.select(QStringLiteral("select ID from people order by ") +
                                                 QString::fromLatin1(c.serverOrder))
                                           .rows)
            expected << row.value(0).toInt();
        // The order is changed between close and open, so the next open reads the rows in the new
        // order.
        ds->close();
        ds->setRowOrder(QString::fromLatin1(c.field), c.order);
        ds->open();
        QList<int> ids;
        for (int r = 0; r < ds->recordCount(); ++r)
            ids << ds->valueAt(r, ds->fieldIndex(QStringLiteral("ID"))).toInt();
        EXPECT_EQ(ids, expected) << c.serverOrder;
    }
    // no order: the statement's own
    ds->close();
    // An empty field name clears the order, so the first row is again ID 1 from "order by id".
    ds->setRowOrder(QString());
    ds->open();
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 1);
}

TEST_F(DatasetTest, NavigationSetsBofAndEof)
{
    ds->open();
    QStringList seen;
    // next() on the last row sets eof without moving, which is why currentRow is still 2 after the
    // loop.
    for (ds->first(); !ds->eof(); ds->next())
        seen << ds->text(QStringLiteral("NAME"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Brown"), QStringLiteral("adams"),
                                 QStringLiteral("Clark")}));
    EXPECT_EQ(ds->currentRow(), 2);
    ds->prior();
    EXPECT_FALSE(ds->bof());
    ds->prior();
    // This prior() starts on row 0 and cannot move, so bof is set and the row stays 0.
    ds->prior();
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->currentRow(), 0);
    // Unlike next(), last() sets eof at once, with no failed move needed.
    ds->last();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->currentRow(), 2);
}

TEST_F(DatasetTest, LocateHonoursCaseAndPartialKey)
{
    ds->open();
    struct Case
    {
        const char* field;
        QVariant value;
        int options;
        // Rows are 0 Brown/40, 1 adams/31 and 2 Clark/25.
        int row; // -1: not found, the current row stays
    } cases[] = {
        {"NAME", QStringLiteral("Cla"), Dataset::PartialKey, 2},
        {"NAME", QStringLiteral("ADA"), Dataset::PartialKey, -1},
        {"NAME", QStringLiteral("ADA"), Dataset::PartialKey | Dataset::CaseInsensitive, 1},
        {"NAME", QStringLiteral("adams"), Dataset::NoLocateOptions, 1},
        {"NAME", QStringLiteral("Adams"), Dataset::NoLocateOptions, -1},
        {"AGE", 25, Dataset::NoLocateOptions, 2},
        {"AGE", QStringLiteral("31"), Dataset::NoLocateOptions, 1},
        {"AGE", QStringLiteral("x"), Dataset::NoLocateOptions, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from row 0, so a miss must leave the current row at 0.
        ds->moveTo(0);
        const bool found = ds->locate(QString::fromLatin1(c.field), c.value, c.options);
        EXPECT_EQ(found, c.row >= 0) << c.field << " " << c.value.toString().toStdString();
        EXPECT_EQ(ds->currentRow(), c.row >= 0 ? c.row : 0);
    }
}

TEST_F(DatasetTest, AppendRunsNewRecordHookAndPostReadsTheRowBack)
{
    ds->open();
    ds->append();
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    // The appended row counts before it is posted and becomes the current, last row.
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->currentRow(), 3);
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 101);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Dörte"));
    // Dates are typed as month/day/year; 29 February 2000 is a valid leap day and is shown back in
    // the same form.
    ds->setValue(QStringLiteral("BORN"), QStringLiteral("02/29/2000"));
    ds->setValue(QStringLiteral("AGE"), QStringLiteral("24"));
    ds->setValue(QStringLiteral("NOTES"), QStringLiteral("line 1\r\nline 2 ü"));
    // The calculated field is already updated before post.
    EXPECT_EQ(ds->text(QStringLiteral("label")), QStringLiteral("Dörte/24"));
    ds->post();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    // STAMP is set by the server's trigger: only the read-back can know it
    EXPECT_EQ(ds->text(QStringLiteral("STAMP")), QStringLiteral("S101"));

    Dataset again(db);
    again.setSelectSql(QStringLiteral("select * from people where id = :ID"));
    // The parameter name is matched without regard to case, as with ":ID" in the statement.
    again.setParam(QStringLiteral("id"), 101);
    again.open();
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.text(QStringLiteral("NAME")), QStringLiteral("Dörte"));
    EXPECT_EQ(again.value(QStringLiteral("BORN")).toDate(), QDate(2000, 2, 29));
    EXPECT_EQ(again.text(QStringLiteral("BORN")), QStringLiteral("02/29/2000"));
    EXPECT_EQ(again.text(QStringLiteral("NOTES")), QStringLiteral("line 1\r\nline 2 ü"));
}

TEST_F(DatasetTest, UpdateAddressesTheRowByItsOldKey)
{
    ds->open();
    ds->moveTo(1);
    ds->edit();
    // Changing the key relies on the update's OLD_ID, which still holds 2.
    ds->setValue(QStringLiteral("ID"), 20);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Adams"));
    ds->post();
    EXPECT_EQ(countRows(QStringLiteral("ID = 2")), 0);
    EXPECT_EQ(countRows(QStringLiteral("ID = 20 and NAME = 'Adams'")), 1);
    EXPECT_EQ(ds->text(QStringLiteral("STAMP")), QStringLiteral("S20"));
    EXPECT_EQ(countRows(), 3);
}

TEST_F(DatasetTest, CancelRestoresEditsAndDropsNewRows)
{
    ds->open();
    ds->moveTo(2);
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Changed"));
    ds->cancel();
    // Both the stored value and the calculated field return to their values from before the edit.
    EXPECT_EQ(ds->text(QStringLiteral("NAME")), QStringLiteral("Clark"));
    EXPECT_EQ(ds->text(QStringLiteral("label")), QStringLiteral("Clark/25"));

    ds->moveTo(1);
    // insert() puts the new row at the current position, 1, where append() would add it at the
    // end.
    ds->insert();
    EXPECT_EQ(ds->currentRow(), 1);
    EXPECT_EQ(ds->recordCount(), 4);
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 3);
    // After the new row is dropped, row 1 is again "adams".
    EXPECT_EQ(ds->text(QStringLiteral("NAME")), QStringLiteral("adams"));
    EXPECT_EQ(countRows(), 3);
}

TEST_F(DatasetTest, MovingAwayPostsTheEditedRow)
{
    ds->open();
    ds->edit();
    ds->setValue(QStringLiteral("AGE"), 41);
    // Leaving an edited row posts it first; AGE 41 is stored without an explicit post.
    ds->next();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(countRows(QStringLiteral("ID = 1 and AGE = 41")), 1);
}

TEST_F(DatasetTest, DeleteRemovesTheRowAndKeepsThePosition)
{
    ds->open();
    ds->moveTo(1);
    // Removing row 1 of three makes Clark row 1; removing that last row then moves back to Brown,
    // and the third removal empties the list.
    ds->remove();
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->text(QStringLiteral("NAME")), QStringLiteral("Clark"));
    EXPECT_EQ(countRows(QStringLiteral("ID = 2")), 0);
    ds->remove();
    EXPECT_EQ(ds->text(QStringLiteral("NAME")), QStringLiteral("Brown"));
    ds->remove();
    EXPECT_TRUE(ds->isEmpty());
    // An empty dataset has no current row (-1), is at eof, and refuses a further remove.
    EXPECT_EQ(ds->currentRow(), -1);
    EXPECT_TRUE(ds->eof());
    EXPECT_THROW(ds->remove(), KestrovaError);
    EXPECT_EQ(countRows(), 0);
}

TEST_F(DatasetTest, FailingHooksLeaveNothingHalfDone)
{
    ds->open();
    ds->setBeforePostHook([](Dataset& d) {
        if (d.text(QStringLiteral("NAME")).isEmpty())
            throw KestrovaError(QStringLiteral("name missing"));
    });
    ds->append();
    // A before-post hook that throws leaves the row in Insert with its typing, and nothing is
    // stored, so the name can be added and post retried.
    EXPECT_THROW(ds->post(), KestrovaError);
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(countRows(), 3);
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("Ok"));
    ds->post();
    EXPECT_EQ(countRows(), 4);

    ds->setNewRecordHook([](Dataset&) { throw KestrovaError(QStringLiteral("no id")); });
    ds->moveTo(1);
    // A new-record hook that throws leaves no row behind: the count, state and position are as
    // they were before append.
    EXPECT_THROW(ds->append(), KestrovaError);
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(ds->currentRow(), 1);
}

TEST_F(DatasetTest, ServerRejectionKeepsTheEditOpen)
{
    ds->open();
    ds->edit();
    ds->setValue(QStringLiteral("ID"), 2); // duplicate key
    // ID 2 breaks the primary key; the server's refusal keeps the state at Edit so the user can
    // change or cancel.
    EXPECT_THROW(ds->post(), KestrovaError);
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    ds->cancel();
    EXPECT_EQ(ds->value(QStringLiteral("ID")).toInt(), 1);
}

TEST_F(DatasetTest, TextsAreConvertedToTheFieldKind)
{
    ds->open();
    ds->edit();
    // "12a" is not an integer and month 13, day 45 is not a date, so each throws instead of
    // storing.
    EXPECT_THROW(ds->setValue(QStringLiteral("AGE"), QStringLiteral("12a")), KestrovaError);
    EXPECT_THROW(ds->setValue(QStringLiteral("BORN"), QStringLiteral("13/45/2000")), KestrovaError);
    // A blank text for an integer field stores NULL.
    ds->setValue(QStringLiteral("AGE"), QStringLiteral(" "));
    EXPECT_TRUE(ds->isNull(QStringLiteral("AGE")));
    // Calculated fields cannot be set by hand; after cancel the dataset is in Browse, so any
    // setValue throws.
    EXPECT_THROW(ds->setValue(QStringLiteral("label"), QStringLiteral("x")), KestrovaError);
    ds->cancel();
    EXPECT_THROW(ds->setValue(QStringLiteral("NAME"), QStringLiteral("x")), KestrovaError);
}

TEST_F(DatasetTest, DataChangeAndSignalsFollowTheCurrentRow)
{
    QStringList changes;
    // An empty field name stands for a change of the whole row and is recorded as "*".
    ds->setDataChangeHook(
        [&](const QString& f) { changes << (f.isEmpty() ? QStringLiteral("*") : f); });
    ds->open();
    // The spies are made after open, so open's notification is in changes but not in their counts.
    QSignalSpy current(ds.get(), &Dataset::currentChanged);
    QSignalSpy changed(ds.get(), &Dataset::rowChanged);
    ds->next();
    ds->next();
    ds->next(); // at the end: no move, no notification
    ds->edit();
    ds->setValue(QStringLiteral("NAME"), QStringLiteral("X"));
    ds->post();
    // Expected in order: open, two successful moves, the NAME set, and the post; edit adds none.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"),
                                    QStringLiteral("NAME"), QStringLiteral("*")}));
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(changed.count(), 2);

    changes.clear();
    // While controls are disabled the hook is silent; enableControls sends one whole-row
    // notification for the moves made meanwhile.
    ds->disableControls();
    ds->first();
    ds->next();
    EXPECT_TRUE(changes.isEmpty());
    ds->enableControls();
    EXPECT_EQ(changes, QStringList{QStringLiteral("*")});
    EXPECT_EQ(ds->currentRow(), 1);
}

TEST_F(DatasetTest, EditOnAnEmptyListAppends)
{
    ds->setSelectSql(QStringLiteral("select * from people where id < 0"));
    ds->open();
    // With no row to edit, edit() appends a new one instead.
    ds->edit();
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(ds->recordCount(), 1);
}

TEST_F(DatasetTest, ReopenKeepsThePosition)
{
    ds->open();
    ds->moveTo(2);
    db.execute(QStringLiteral("update people set name = 'Z' where id = 3"));
    // The select runs again and the row index 2 is kept, so the change made directly through db
    // shows.
    ds->reopen();
    EXPECT_EQ(ds->currentRow(), 2);
    EXPECT_EQ(ds->text(QStringLiteral("NAME")), QStringLiteral("Z"));
}

TEST(BoundStatementTest, NamesOutsideQuotesAndCommentsBecomePlaceholders)
{
    struct Case
    {
        const char* in;
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a=:A and b = :old_b",
         "select * from t where a=? and b = ?",
         {QStringLiteral("A"), QStringLiteral("OLD_B")}},
        {"select ':x', \"a:b\" from t -- :c\n where d=:D",
         "select ':x', \"a:b\" from t -- :c\n where d=?",
         {QStringLiteral("D")}},
        {"select 'it''s :n' /* :m */ from t", "select 'it''s :n' /* :m */ from t", {}},
    };
    for (const Case& c : cases) {
        const BoundStatement b = BoundStatement::parse(QString::fromUtf8(c.in));
        EXPECT_EQ(b.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(b.names, c.names);
    }
}

} // namespace

// Rows read again while the user works: what another connection changed
// shows, the current record stays current and unsaved typing stays as typed.
TEST_F(DatasetTest, ReloadKeepsTheCurrentRecordAndItsTyping)
{
    // For each case the user acts first, then another connection changes the table, and then the
    // rows are reloaded. currentChanges is the expected number of currentChanged signals from the
    // reload alone.
    struct Case
    {
        const char* name;
        std::function<void(Dataset&)> userDoes;
        const char* otherConnectionRuns;
        QStringList namesAfter;
        const char* currentName;
        Dataset::State state;
        int currentChanges;
    };
    // Row index 1 is ID 2, "adams".
    const auto browseOn2 = [](Dataset& d) { d.moveTo(1); };
    const auto typeInto2 = [](Dataset& d) {
        d.moveTo(1);
        d.edit();
        d.setValue(QStringLiteral("NAME"), QStringLiteral("Typed"));
    };
    const auto typeNew = [](Dataset& d) {
        d.append();
        d.setValue(QStringLiteral("NAME"), QStringLiteral("New"));
    };
    const auto names = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* n : list)
            out << QString::fromLatin1(n);
        return out;
    };
    // For example, removing the current row ID 2 makes Clark current with one currentChanged;
    // removing it while it is being edited keeps it shown with its typing and leaves the state at
    // Edit.
    const QList<Case> cases = {
        {"a row added before the current one", browseOn2,
         "insert into people (ID, NAME) values (0, 'Early')",
         names({"Early", "Brown", "adams", "Clark"}), "adams", Dataset::State::Browse, 0},
        {"a stored change of the current row", browseOn2,
         "update people set NAME = 'Adams' where ID = 2", names({"Brown", "Adams", "Clark"}),
         "Adams", Dataset::State::Browse, 0},
        {"the current row removed", browseOn2, "delete from people where ID = 2",
         names({"Brown", "Clark"}), "Clark", Dataset::State::Browse, 1},
        {"another row removed while typing", typeInto2, "delete from people where ID = 1",
         names({"Typed", "Clark"}), "Typed", Dataset::State::Edit, 0},
        {"the edited row changed elsewhere", typeInto2,
         "update people set NAME = 'Other', AGE = 99 where ID = 2",
         names({"Brown", "Typed", "Clark"}), "Typed", Dataset::State::Edit, 0},
        {"the edited row removed elsewhere", typeInto2, "delete from people where ID = 2",
         names({"Brown", "Typed", "Clark"}), "Typed", Dataset::State::Edit, 0},
        {"a row added while a new one is typed", typeNew,
         "insert into people (ID, NAME) values (50, 'Fifty')",
         names({"Brown", "adams", "Clark", "New", "Fifty"}), "New", Dataset::State::Insert, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database other;
        // A separate connection to the same file makes a change the dataset has not seen yet.
        openTestDatabase(other, folder.file(QStringLiteral("t.fdb")));
        ds->open();
        c.userDoes(*ds);
        // Made after userDoes, so only the reload's signals are counted.
        QSignalSpy current(ds.get(), &Dataset::currentChanged);
        other.execute(QString::fromLatin1(c.otherConnectionRuns));
        // Rows are matched by their ID values between the old and new reads.
        ds->reloadRows(QStringLiteral("ID"));
        QStringList shown;
        for (int r = 0; r < ds->recordCount(); ++r)
            shown << ds->textAt(r, QStringLiteral("NAME"));
        EXPECT_EQ(shown, c.namesAfter);
        EXPECT_EQ(ds->text(QStringLiteral("NAME")), QString::fromLatin1(c.currentName));
        EXPECT_EQ(ds->state(), c.state);
        EXPECT_EQ(current.count(), c.currentChanges);
        // the calculated fields follow the rows read
        EXPECT_EQ(ds->text(QStringLiteral("label")), ds->text(QStringLiteral("NAME")) +
                                                         QLatin1Char('/') +
                                                         ds->text(QStringLiteral("AGE")));
        // what was typed is stored by the next post, as it would have been
        // (a row removed elsewhere has nothing left to update)
        if (ds->isEditing() && countRows(QStringLiteral("ID = 2")) == 1) {
            // For the new-row case, post inserts "New" with a generator ID, so the count by name
            // finds one row too.
            ds->post();
            EXPECT_EQ(countRows(QStringLiteral("NAME = '") + QString::fromLatin1(c.currentName) +
                                QLatin1Char('\'')),
                      1);
        }
        // The three starting rows are written again so each case begins from the same table; the
        // generator is not reset, which only changes the IDs of new rows.
        ds->close();
        db.execute(QStringLiteral("delete from people"));
        for (const char* row : {"(1, 'Brown', 40)", "(2, 'adams', 31)", "(3, 'Clark', 25)"})
            db.execute(QStringLiteral("insert into people (ID, NAME, AGE) values ") +
                       QString::fromLatin1(row));
    }
}

TEST_F(DatasetTest, ReloadOfUnchangedRowsTellsNobody)
{
    ds->open();
    ds->moveTo(2);
    QSignalSpy reloaded(ds.get(), &Dataset::rowsReloaded);
    QSignalSpy changed(ds.get(), &Dataset::rowChanged);
    // Rows identical to the ones shown produce neither a reload nor a row-change signal, and the
    // position stays at 2.
    ds->reloadRows(QStringLiteral("ID"));
    EXPECT_EQ(reloaded.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ds->currentRow(), 2);
}
