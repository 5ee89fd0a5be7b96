// Two connections that change the same row at the same moment, on a real
// embedded database: the later one's transaction meets the conflict, and
// RetryOnConflict runs its work again in a new transaction.
#include "platform/db/ConflictRetry.h"

#include "TestFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"

#include <QSemaphore>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ConflictRetryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.file(QStringLiteral("conflict.fdb"));
        Database::create(path, testDatabaseUser(), testDatabasePassword());
        Database db;
        openTestDatabase(db, path);
        db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, "
                                  "NAME VARCHAR(20))"));
        db.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (1, 'first')"));
    }

    // Connection A changes the row and commits only once connection B's
    // transaction has begun, so B's first change of the row conflicts.
    // Returns how many times B's work ran, what B's retries heard and what
    // B's RetryOnConflict threw; the row's name afterwards in `name`.
    struct Outcome
    {
        int runs = 0;
        int retries = 0;
        bool conflictThrown = false;
    };
    Outcome collide(int attempts, QString& name)
    {
        Database a;
        openTestDatabase(a, path);
        Transaction first(a);
        a.execute(QStringLiteral("UPDATE T SET NAME='a' WHERE ID=1"));

        QSemaphore begun;
        Outcome out;
        std::thread b([&] {
            Database db;
            openTestDatabase(db, path);
            try {
                RetryOnConflict(
                    [&] {
                        Transaction work(db);
                        if (++out.runs == 1)
                            begun.release();
                        db.execute(QStringLiteral("UPDATE T SET NAME='b' WHERE ID=1"));
                        work.commit();
                    },
                    attempts, [&](int, const UpdateConflict&) { ++out.retries; });
            } catch (const UpdateConflict&) {
                out.conflictThrown = true;
            }
            db.close();
        });
        begun.acquire();
        first.commit();
        b.join();
        name = a.select(QStringLiteral("SELECT NAME FROM T WHERE ID=1")).rows[0][0].toString();
        return out;
    }

    TestFolder folder;
    QString path;
};

} // namespace

TEST_F(ConflictRetryTest, ASecondAttemptStoresTheChange)
{
    QString name;
    const Outcome out = collide(3, name);
    EXPECT_EQ(out.runs, 2);
    EXPECT_EQ(out.retries, 1);
    EXPECT_FALSE(out.conflictThrown);
    EXPECT_EQ(name, QStringLiteral("b"));
}

TEST_F(ConflictRetryTest, TheLastConflictIsThrownOnAndOtherErrorsAtOnce)
{
    QString name;
    const Outcome out = collide(1, name);
    EXPECT_EQ(out.runs, 1);
    EXPECT_EQ(out.retries, 0);
    EXPECT_TRUE(out.conflictThrown);
    EXPECT_EQ(name, QStringLiteral("a"));

    Database db;
    openTestDatabase(db, path);
    int runs = 0;
    EXPECT_THROW(RetryOnConflict(
                     [&] {
                         ++runs;
                         db.execute(QStringLiteral("UPDATE NO_SUCH_TABLE SET X=1"));
                     },
                     5),
                 KestrovaError);
    EXPECT_EQ(runs, 1);
}
