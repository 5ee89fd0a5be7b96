// Statements prepared once through Firebird's client library and run in one
// transaction after another, on a real embedded database.
#include "platform/db/DirectStatement.h"

#include "CommittedRows.h"
#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/DirectTransaction.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

namespace {

// Each test gets its own file with table T and a procedure NEXT_ID that returns the highest ID
// plus 1 (1 on an empty table) together with a fixed name.
class DirectStatementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.file(QStringLiteral("direct.fdb"));
        Database::create(path, testDatabaseUser(), testDatabasePassword());
        openTestDatabase(db, path);
        db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, "
                                  "NAME VARCHAR(20) NOT NULL)"));
        db.execute(QStringLiteral("CREATE PROCEDURE NEXT_ID RETURNS (ID INTEGER, NAME "
                                  "VARCHAR(20)) AS BEGIN SELECT COALESCE(MAX(ID), 0) + 1 FROM T "
                                  "INTO :ID; NAME = 'next'; END"));
    }

    // What a second connection sees: only committed rows.
    QStringList committedNames()
    {
        return CommittedValues(path, QStringLiteral("SELECT NAME FROM T ORDER BY ID"));
    }

    TestFolder folder;
    QString path;
    Database db;
};

TEST_F(DirectStatementTest, PreparedOnceRunsInOneTransactionAfterAnother)
{
    // Statements are prepared inside one transaction that is then committed, and the loop runs
    // them in later transactions.
    DirectTransaction prepare(db);
    DirectStatement insert(prepare, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"));
    DirectStatement count(prepare, QStringLiteral("SELECT COUNT(*) AS N FROM T WHERE ID < ?"));
    DirectStatement next(prepare, QStringLiteral("EXECUTE PROCEDURE NEXT_ID"));
    prepare.commit();

    for (int id = 1; id <= 3; ++id) {
        DirectTransaction work(db);
        // Worked numbers: run 1 sees an empty table and gets 1; run 2 gets 2; run 2's row is
        // rolled back, so run 3 again sees highest ID 1 and gets 2. The count of rows below 100
        // follows the same pattern.
        EXPECT_EQ(next.run(work).value(0, QStringLiteral("ID")).toInt(), id == 3 ? 2 : id);
        insert.run(work, {id, QStringLiteral("file %1").arg(id)});
        // the transaction sees its own row, the open cursor of the last run
        // was closed
        EXPECT_EQ(count.run(work, {100}).value(0, QStringLiteral("N")).toInt(), id == 3 ? 2 : id);
        // Running the same select a second time shows that it can be rerun in the same
        // transaction.
        EXPECT_EQ(count.run(work, {100}).value(0, QStringLiteral("N")).toInt(), id == 3 ? 2 : id);
        if (id == 2) {
            work.rollback(); // undone: the third file takes its place
            EXPECT_EQ(committedNames(), QStringList{QStringLiteral("file 1")});
        } else {
            work.commit();
        }
    }
    EXPECT_EQ(committedNames(), (QStringList{QStringLiteral("file 1"), QStringLiteral("file 3")}));

    // a transaction left without commit is undone
    {
        DirectTransaction work(db);
        // The transaction object goes out of scope without commit, and the row is undone.
        insert.run(work, {9, QStringLiteral("left")});
    }
    EXPECT_EQ(committedNames(), (QStringList{QStringLiteral("file 1"), QStringLiteral("file 3")}));
}

TEST_F(DirectStatementTest, ValuesComeBackAsTheyWereSent)
{
    db.execute(QStringLiteral("CREATE TABLE V (ID INTEGER, I INTEGER, B BIGINT, N NUMERIC(9,2), "
                              "D DOUBLE PRECISION, S VARCHAR(40), C CHAR(4), DT DATE, "
                              "TS TIMESTAMP, TM TIME, X BLOB SUB_TYPE TEXT, F BOOLEAN)"));
    const QString longText = QStringLiteral("Zeile äöü €\r\n").repeated(8000); // many segments
    struct Case
    {
        const char* name;
        QVariantList sent;
        // The table V has ID plus eleven columns, so each list holds eleven values and ID is put
        // in front at insert time.
        QVariantList back; // empty: every value comes back NULL
    };
    const QDateTime when(QDate(2024, 1, 15), QTime(8, 30, 5, 250));
    const QVariant noInt(QMetaType(QMetaType::Int));
    // a CHAR comes padded to its length in bytes (four UTF-8 characters of
    // up to four bytes), as Qt's driver reads it
    const auto padded = [](const char* text) {
        return QString::fromLatin1(text).leftJustified(16);
    };
    // In the third case, texts and numbers are converted to the column types: "-3" becomes a
    // BIGINT, the integer 3 becomes the double 3.0, 123 becomes the text "123", date texts are
    // parsed, and an empty text stays empty rather than NULL.
    const Case cases[] = {
        {"values",
         {42, qint64(1) << 40, 12.5, 0.25, QStringLiteral("Müller ÆØÅ"), QStringLiteral("AB"),
          QDate(1980, 6, 20), when, QTime(23, 59, 58), longText, true},
         {42, qint64(1) << 40, 12.5, 0.25, QStringLiteral("Müller ÆØÅ"), padded("AB"),
          QDate(1980, 6, 20), when, QTime(23, 59, 58), longText, true}},
        {"nulls",
         {noInt, QVariant(QMetaType(QMetaType::LongLong)), QVariant(), QVariant(), QString(),
          QString(), QDate(), QDateTime(), QTime(), QString(),
          QVariant(QMetaType(QMetaType::Bool))},
         {}},
        {"texts for numbers and dates",
         {QStringLiteral("7"), QStringLiteral("-3"), QStringLiteral("1.25"), 3, 123, 5,
          QStringLiteral("2024-02-29"), QStringLiteral("2024-02-29 10:00:00"),
          QStringLiteral("10:00:00"), QStringLiteral(""), false},
         {7, qint64(-3), 1.25, 3.0, QStringLiteral("123"), padded("5"), QDate(2024, 2, 29),
          QDateTime(QDate(2024, 2, 29), QTime(10, 0)), QTime(10, 0), QString(QLatin1String("")),
          false}},
    };
    // Everything runs in one transaction, so each row is read back before commit by the same
    // transaction that wrote it.
    DirectTransaction work(db);
    DirectStatement insert(work, QStringLiteral("INSERT INTO V VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    DirectStatement read(work, QStringLiteral("SELECT I, B, N, D, S, C, DT, TS, TM, X, F FROM V "
                                              "WHERE ID = ?"));
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        insert.run(work, QVariantList{k} + c.sent);
        const ResultRows r = read.run(work, {k});
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.columns.value(0), QStringLiteral("I"));
        for (int i = 0; i < c.sent.size(); ++i) {
            SCOPED_TRACE(r.columns.value(i).toStdString());
            const QVariant got = r.rows[0][i];
            if (c.back.isEmpty()) {
                EXPECT_TRUE(got.isNull());
                // A NULL value still carries the column's type, as given in r.types.
                EXPECT_EQ(got.metaType(), r.types[i]);
            } else {
                EXPECT_EQ(got, c.back[i]) << got.toString().left(80).toStdString();
            }
        }
    }
    work.commit();
    // Qt's driver reads the same values
    const ResultRows qt =
        db.select(QStringLiteral("SELECT I, B, N, S, C, DT, TS, X FROM V WHERE ID = 0"));
    EXPECT_EQ(qt.rows[0], (QVariantList{42, qint64(1) << 40, 12.5, QStringLiteral("Müller ÆØÅ"),
                                        padded("AB"), QDate(1980, 6, 20), when, longText}));
}

TEST_F(DirectStatementTest, NullTextForAColumnThatMayNotBeNullIsEmpty)
{
    // as Qt's driver sends it, so rows written either way look the same
    DirectTransaction work(db);
    // NAME is NOT NULL, so the insert works only because a null QString is sent as an empty text.
    DirectStatement upsert(work, QStringLiteral("UPDATE OR INSERT INTO T (ID, NAME) VALUES (?, ?) "
                                                "MATCHING (ID)"));
    upsert.run(work, {1, QString()});
    work.commit();
    EXPECT_EQ(db.select(QStringLiteral("SELECT NAME FROM T WHERE ID = 1")).rows[0][0],
              QVariant(QString(QLatin1String(""))));
}

TEST_F(DirectStatementTest, RefusalsAreThrownAndTheStatementStaysUsable)
{
    db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'one')"));
    {
        DirectTransaction prepare(db);
        try {
            // A statement that cannot be prepared throws at construction, and the message names
            // the unknown column.
            DirectStatement wrong(prepare, QStringLiteral("SELECT NOPE FROM T"));
            FAIL() << "a wrong text was prepared";
        } catch (const KestrovaError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("NOPE"))) << e.text().toStdString();
        }
    }
    DirectTransaction work(db);
    DirectStatement insert(work, QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"));
    EXPECT_THROW(insert.run(work, {1, QStringLiteral("again")}), KestrovaError); // key taken
    // 21 characters do not fit VARCHAR(20), and the next call gives one value for two
    // placeholders.
    EXPECT_THROW(insert.run(work, {2, QStringLiteral("x").repeated(21)}), KestrovaError);
    EXPECT_THROW(insert.run(work, {2}), KestrovaError); // a value missing
    // After three refusals the same prepared statement still inserts.
    insert.run(work, {2, QStringLiteral("two")});
    work.commit();
    // The transaction has ended with commit, so running in it throws.
    EXPECT_THROW(insert.run(work, {3, QStringLiteral("three")}), KestrovaError); // ended
    EXPECT_EQ(committedNames(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST_F(DirectStatementTest, ChangeOfARowAnotherConnectionChangedSinceIsAConflict)
{
    db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'one')"));
    DirectTransaction work(db);
    DirectStatement rename(work, QStringLiteral("UPDATE T SET NAME = ? WHERE ID = 1"));
    Database other;
    openTestDatabase(other, path);
    // The other connection changes the row after work began, so work's update of the same row is
    // refused as an UpdateConflict.
    other.execute(QStringLiteral("UPDATE T SET NAME = 'other' WHERE ID = 1"));
    EXPECT_THROW(rename.run(work, {QStringLiteral("mine")}), UpdateConflict);
    work.rollback();
    // After rollback, the same statement in a new transaction updates the row.
    DirectTransaction again(db);
    rename.run(again, {QStringLiteral("mine")});
    again.commit();
    EXPECT_EQ(committedNames(), QStringList{QStringLiteral("mine")});
}

} // namespace
