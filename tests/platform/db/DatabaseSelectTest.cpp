// Reading rows on a real embedded database.
#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

// A row that fails while it is fetched (here a division by zero in the
// third) is an error of the whole read, never a shorter result: a caller
// would otherwise miss rows without knowing (labels, an order list).
TEST(DatabaseSelect, ARowThatCannotBeFetchedFailsTheRead)
{
    TestFolder folder;
    Database db;
    const QString path = folder.file(QStringLiteral("select.fdb"));
    Database::create(path, testDatabaseUser(), testDatabasePassword());
    openTestDatabase(db, path);
    db.execute(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    for (int n : {1, 2, 3, 4})
        db.execute(QStringLiteral("INSERT INTO T (N) VALUES (?)"), {n});

    EXPECT_EQ(db.select(QStringLiteral("SELECT 12 / (5 - N) AS Q FROM T ORDER BY N")).rows.size(),
              4);
    try {
        const ResultRows r =
            db.select(QStringLiteral("SELECT 12 / (3 - N) AS Q FROM T ORDER BY N"));
        ADD_FAILURE() << "read " << r.rows.size() << " rows without an error";
    } catch (const KestrovaError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("divide by zero"), Qt::CaseInsensitive))
            << e.text().toStdString();
    }
}

// A table read from the database holds thousands of BLOB values (notes,
// parameters, collection times): each must keep its own bytes, not the
// driver's read buffer, or a day's list takes hundreds of megabytes.
TEST(DatabaseSelect, BlobValuesOfATableKeepOnlyTheirBytes)
{
    TestFolder folder;
    Database db;
    const QString path = folder.file(QStringLiteral("blobs.fdb"));
    Database::create(path, testDatabaseUser(), testDatabasePassword());
    openTestDatabase(db, path);
    db.execute(QStringLiteral("CREATE TABLE T (N INTEGER, TEXTBLOB BLOB SUB_TYPE 0)"));
    const QByteArray note("FASTING SINCE 8 PM\r\nRIGHT ARM");
    db.execute(QStringLiteral("INSERT INTO T (N, TEXTBLOB) VALUES (1, ?)"), {note});
    db.execute(QStringLiteral("INSERT INTO T (N, TEXTBLOB) VALUES (2, NULL)"));

    const MemTable table = db.selectTable(QStringLiteral("SELECT N, TEXTBLOB FROM T ORDER BY N"));
    ASSERT_EQ(table.rowCount(), 2);
    const QVariant value = table.value(0, 1);
    EXPECT_EQ(value.toByteArray(), note);
    // the value's storage is about its own size, never the read buffer's
    const QByteArray kept = value.toByteArray();
    EXPECT_LT(kept.capacity(), 4 * note.size()) << "capacity " << kept.capacity();
    EXPECT_TRUE(table.value(1, 1).isNull());
}
