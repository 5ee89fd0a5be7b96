// Explicit transactions and values written into SQL texts, on a real
// embedded database.
#include "platform/db/Transaction.h"

#include "CommittedRows.h"
#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a new database file holding table T, a procedure ADD_T that inserts one row into
// T, and one row (1, 'kept'), so every test starts from that single committed row.
class TransactionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.file(QStringLiteral("tx.fdb"));
        Database::create(path, testDatabaseUser(), testDatabasePassword());
        openTestDatabase(db, path);
        db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, "
                                  "NAME VARCHAR(20))"));
        db.execute(QStringLiteral("CREATE PROCEDURE ADD_T (ID INTEGER, NAME VARCHAR(20)) AS "
                                  "BEGIN INSERT INTO T (ID, NAME) VALUES (:ID, :NAME); END"));
        // No Transaction is open yet, so this row is committed at once; it is the starting list
        // that committedNames() returns in every test.
        db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'kept')"));
    }

    // What a second connection sees: only committed rows.
    QStringList committedNames()
    {
        // Ordering by ID makes the list comparable. For example, after the commit test the list
        // reads 'two' (ID 2) then 'three' (ID 3).
        return CommittedValues(path, QStringLiteral("SELECT NAME FROM T ORDER BY ID"));
    }

    TestFolder folder;
    QString path;
    Database db;
};

// Three kinds of change share one transaction: a statement with bound parameters, a procedure call
// and a delete. All three become visible to other connections together, and only at commit.
TEST_F(TransactionTest, CommitKeepsStatementsAndProcedureCallsTogether)
{
    {
        Transaction work(db);
        EXPECT_TRUE(db.inTransaction());
        db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"),
                   {2, QStringLiteral("two")});
        db.executeProcedure(QStringLiteral("ADD_T"), {3, QStringLiteral("three")});
        db.execute(QStringLiteral("DELETE FROM T WHERE ID = 1"));
        // the connection sees its own changes; others do not yet
        EXPECT_EQ(db.select(QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].toInt(), 2);
        // Inside the transaction this connection counts 2 rows (2 and 3, with 1 deleted), while
        // the second connection still sees only 'kept'.
        EXPECT_EQ(committedNames(), QStringList{QStringLiteral("kept")});
        work.commit();
        // commit ends the transaction on the connection itself, before the Transaction object
        // leaves its scope.
        EXPECT_FALSE(db.inTransaction());
    }
    // 'kept' is gone because the DELETE of ID 1 was committed together with the two inserts.
    EXPECT_EQ(committedNames(), (QStringList{QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_F(TransactionTest, LeavingWithoutCommitRollsBack)
{
    // The insert of key 2 fails after ADD_T has already used that key, so it throws before commit
    // is reached. The Transaction is then destroyed while still active.
    const auto failingWork = [this] {
        Transaction work(db);
        db.execute(QStringLiteral("DELETE FROM T"));
        db.executeProcedure(QStringLiteral("ADD_T"), {2, QStringLiteral("two")});
        db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'twice')")); // key taken
        work.commit();
    };
    EXPECT_THROW(failingWork(), KestrovaError);
    // After the throw the connection has left the transaction, and both the DELETE and the
    // procedure's insert are undone.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committedNames(), QStringList{QStringLiteral("kept")});

    {
        Transaction work(db);
        db.execute(QStringLiteral("DELETE FROM T"));
        // An explicit rollback gives the same result as leaving the scope without commit.
        work.rollback();
    }
    EXPECT_EQ(committedNames(), QStringList{QStringLiteral("kept")});
}

TEST_F(TransactionTest, OutsideAScopeEveryStatementIsCommittedAtOnce)
{
    {
        // No commit is called here, so leaving the block undoes row 2 'undone'.
        Transaction work(db);
        db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'undone')"));
    }
    // Once the scope is left, each statement commits by itself. Row 3 stays even though the next
    // insert of key 3 fails, and the failed insert leaves nothing behind.
    db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (3, 'auto')"));
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (3, 'again')")),
                 KestrovaError);
    db.executeProcedure(QStringLiteral("ADD_T"), {4, QStringLiteral("procedure")});
    EXPECT_EQ(committedNames(), (QStringList{QStringLiteral("kept"), QStringLiteral("auto"),
                                             QStringLiteral("procedure")}));
}

TEST_F(TransactionTest, DoesNotNestAndNeedsAnOpenConnection)
{
    {
        Transaction work(db);
        // While one Transaction is open, a second one on the same connection throws, and the
        // failed construction leaves the outer one active and usable.
        EXPECT_THROW(Transaction{db}, KestrovaError);
        EXPECT_TRUE(work.isActive());
        db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'outer')"));
        work.commit();
    }
    EXPECT_EQ(committedNames(), (QStringList{QStringLiteral("kept"), QStringLiteral("outer")}));
    // A Transaction also needs an open connection: after close, construction throws.
    db.close();
    EXPECT_THROW(Transaction{db}, KestrovaError);
}

// SqlString wraps text in single quotes and doubles each quote inside, and a null QString becomes
// ''. SqlWholeNumber trims surrounding spaces but keeps leading zeros and a minus sign.
TEST(SqlText, StringsAreQuotedAndNumbersChecked)
{
    EXPECT_EQ(SqlString(QStringLiteral("O'BRIEN")), QStringLiteral("'O''BRIEN'"));
    EXPECT_EQ(SqlString(QString()), QStringLiteral("''"));
    // Doubling every quote keeps the whole text inside one literal, so the OR part stays data.
    EXPECT_EQ(SqlString(QStringLiteral("x' OR '1'='1")), QStringLiteral("'x'' OR ''1''=''1'"));

    const std::pair<const char*, const char*> numbers[] = {
        {"1234", "1234"}, {" 42 ", "42"}, {"-7", "-7"}, {"0012", "0012"}};
    for (const auto& [text, sql] : numbers)
        EXPECT_EQ(SqlWholeNumber(QString::fromLatin1(text)), QString::fromLatin1(sql)) << text;
    // Refused inputs are empty text, a lone minus, fractions, exponents, trailing words, a plus
    // sign and characters outside ASCII.
    for (const char* bad : {"", "-", "1.5", "1e3", "12 OR 1=1", "+3", "١٢"})
        EXPECT_THROW(SqlWholeNumber(QString::fromUtf8(bad)), KestrovaError) << bad;
    EXPECT_EQ(SqlWholeNumber(qint64(-15)), QStringLiteral("-15"));
}

TEST_F(TransactionTest, QuotedTextsRoundTripThroughTheDatabase)
{
    const QString name = QStringLiteral("it's 'quoted'");
    // Values are spliced into the SQL text rather than bound. The quoted name must survive both
    // the INSERT and the WHERE comparison to come back equal.
    db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (%1, %2)")
                   .arg(SqlWholeNumber(QStringLiteral("9")), SqlString(name)));
    EXPECT_EQ(db.select(QStringLiteral("SELECT NAME FROM T WHERE NAME = %1").arg(SqlString(name)))
                  .rows.value(0)
                  .value(0)
                  .toString(),
              name);
}

} // namespace
