// The laboratory's catalogue merged into the local one on a real database:
// all or nothing, whether the catalogue is compared row by row or, when
// the rows lack a local column, replaced whole.
#include "server/sync/CatalogueMerge.h"

#include "CommittedRows.h"
#include "ProgramFolderTest.h"

namespace {

// offer builds the laboratory's side of a merge, and committed reads the result back through
// another connection.
class CatalogueMerge : public ProgramFolderTest
{
protected:
    // The laboratory's rows: every local column (the merge compares them)
    // or only code and description (the catalogue is replaced whole).
    MemTable offer(bool everyColumn, const QList<QStringList>& codesAndDescriptions)
    {
        MemTable rows;
        QStringList columns{QStringLiteral("GENERICCODE"), QStringLiteral("DESCRIPTION")};
        // With every column, the names are copied from the local PROCEDURES select, so the merge
        // finds each local column in the offer.
        if (everyColumn)
            columns = database().select(QStringLiteral("SELECT * FROM PROCEDURES")).columns;
        for (const QString& column : columns)
            rows.addField(column == QStringLiteral("COUNTER")
                              ? MemField::of(column, FieldType::Int32)
                              : MemField::text(column, 2000));
        rows.open();
        for (const QStringList& offered : codesAndDescriptions) {
            const int row = rows.appendRow();
            rows.setValue(row, QStringLiteral("GENERICCODE"), offered[0]);
            rows.setValue(row, QStringLiteral("DESCRIPTION"), offered[1]);
            // Only COUNTER gets a value beyond code and description; other local columns stay
            // unset.
            if (everyColumn)
                rows.setValue(row, QStringLiteral("COUNTER"), 0);
        }
        return rows;
    }

    // Code and description of every procedure, as another connection sees
    // them.
    QStringList committed()
    {
        // A separate connection to the file sees only committed rows. Each row reads
        // "CODE=DESCRIPTION", ordered by code.
        return CommittedValues(folder.file(QStringLiteral("WEBDAV_NEW.FDB")),
                               QStringLiteral("SELECT GENERICCODE || '=' || DESCRIPTION FROM "
                                              "PROCEDURES ORDER BY GENERICCODE"));
    }
};

TEST_F(CatalogueMerge, KeepsAllOrNothing)
{
    const QString tooLong(60, QLatin1Char('x')); // the column holds 50
    const struct
    {
        const char* name;
        bool everyColumn;
        // A case gives the offered rows, whether the merge succeeds, the stored and skipped
        // counts, and the committed catalogue afterwards.
        QList<QStringList> rows;
        bool ok;
        int stored;
        int skipped;
        QStringList after;
    } cases[] = {
        {"compared, every row refused",
         true,
         {{QStringLiteral("NEW1"), tooLong}, {QStringLiteral("KEEP"), tooLong}},
         false,
         0,
         2,
         {QStringLiteral("KEEP=Kept"), QStringLiteral("OLD1=One")}},
        {"replaced whole, every row refused",
         false,
         {{QStringLiteral("NEW1"), tooLong}, {QStringLiteral("KEEP"), tooLong}},
         false,
         0,
         2,
         {QStringLiteral("KEEP=Kept"), QStringLiteral("OLD1=One")}},
        {"compared: new, changed, withdrawn, refused, twice",
         true,
         {{QStringLiteral("NEW1"), QStringLiteral("New")},
          {QStringLiteral("KEEP"), QStringLiteral("Kept again")},
          {QStringLiteral("NEW2"), tooLong},
          {QStringLiteral("NEW1"), QStringLiteral("Second")}},
         true,
         2,
         2,
         {QStringLiteral("KEEP=Kept again"), QStringLiteral("NEW1=New")}},
        {"replaced whole: one refused, one twice",
         false,
         {{QStringLiteral("NEW1"), QStringLiteral("New")},
          {QStringLiteral("NEW2"), tooLong},
          {QStringLiteral("NEW1"), QStringLiteral("Second")}},
         true,
         1,
         2,
         {QStringLiteral("NEW1=New")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // the local catalogue before: OLD1 and KEEP
        execute(QStringLiteral("DELETE FROM PROCEDURES WHERE GENERICCODE NOT IN ('OLD1', 'KEEP')"));
        execute(QStringLiteral("UPDATE OR INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, "
                               "COUNTER) VALUES ('OLD1', 'One', 3)"));
        execute(QStringLiteral("UPDATE OR INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, "
                               "COUNTER) VALUES ('KEEP', 'Kept', 0)"));
        const SyncOutcome out = MergeCatalogue(database(), offer(c.everyColumn, c.rows));
        EXPECT_EQ(out.ok, c.ok) << out.error.toStdString();
        if (c.ok) {
            EXPECT_EQ(out.stored, c.stored);
            EXPECT_EQ(out.skipped, c.skipped);
        } else {
            // When nothing is stored, ok is false and the error names the skipped count, for
            // example 2. The committed catalogue must then equal the reset one.
            EXPECT_EQ(out.error, QStringLiteral("none of the %1 procedures could be stored; the "
                                                "catalogue is kept")
                                     .arg(c.skipped));
        }
        EXPECT_EQ(committed(), c.after);
        // the connection itself sees what was committed
        EXPECT_EQ(database()
                      .select(QStringLiteral("SELECT COUNT(*) FROM PROCEDURES"))
                      .rows.value(0)
                      .value(0)
                      .toInt(),
                  c.after.size());
    }
}

} // namespace
