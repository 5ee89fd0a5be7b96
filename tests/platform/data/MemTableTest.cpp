/*
 * Exercises MemTable's in-memory rows: filters that hide rows without removing them, refusal of
 * bad filters, column lookup in any case, appending from another table by column name, and
 * conversion of stored text to the column's type. Most tests start from a four-row catalogue in
 * which one row has only a code. They read the visible rows by walking first, eof and next.
 */
#include "platform/data/MemTable.h"

#include "platform/core/Error.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {
// "cmp" is lower case, so the filters show whether matching ignores case. LIP's other columns are
// null, so comparisons on them leave LIP out.
MemTable catalogue()
{
    MemTable t;
    t.addField(MemField::text(QStringLiteral("GCODE"), 10));
    t.addField(MemField::text(QStringLiteral("DESCRIPTION"), 50));
    t.addField(MemField::of(QStringLiteral("MODIFIED"), FieldType::Date));
    t.addField(MemField::of(QStringLiteral("PRICE"), FieldType::Double));
    t.appendRow(
        {QStringLiteral("CBC"), QStringLiteral("Complete Blood Count"), QDate(2024, 3, 1), 12.5});
    t.appendRow({QStringLiteral("cmp"), QStringLiteral("Comprehensive Metabolic Panel"),
                 QDate(2024, 1, 5), 30.0});
    t.appendRow({QStringLiteral("TSH"), QStringLiteral("Thyroid Stimulating Hormone"),
                 QDate(2023, 12, 31), 9.0});
    t.appendRow({QStringLiteral("LIP"), QVariant(), QVariant(), QVariant()});
    return t;
}

// Collects the code of each visible row from the first. It moves the cursor, which is at eof
// afterwards.
QStringList codes(MemTable& t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next())
        out << t.asText(QStringLiteral("gcode"));
    return out;
}
} // namespace

// Dates are taken in month/day/year or year-month-day form and compared as dates, and numbers are
// compared as numbers. In like, % matches any run of characters and _ matches one character. Both
// = and like ignore case, so MODIFIED>='01/05/2024' keeps 2024-03-01 and 2024-01-05 but not
// 2023-12-31.
TEST(MemTable, FiltersIgnoreCaseAndCompareByType)
{
    const struct
    {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"MODIFIED>='01/05/2024'", {QStringLiteral("CBC"), QStringLiteral("cmp")}},
        {"modified < '2024-01-05'", {QStringLiteral("TSH")}},
        {"GCODE like 'c%'", {QStringLiteral("CBC"), QStringLiteral("cmp")}},
        {"gcode like 'CM%'", {QStringLiteral("cmp")}},
        {"description like '%PANEL%'", {QStringLiteral("cmp")}},
        {"DESCRIPTION like '%blood c%'", {QStringLiteral("CBC")}},
        {"GCODE='tsh'", {QStringLiteral("TSH")}},
        {"GCODE<>'tsh'", {QStringLiteral("CBC"), QStringLiteral("cmp"), QStringLiteral("LIP")}},
        {"PRICE>=12.5", {QStringLiteral("CBC"), QStringLiteral("cmp")}},
        {"PRICE<10", {QStringLiteral("TSH")}},
        {"GCODE like 'C_C'", {QStringLiteral("CBC")}},
        {"GCODE like '%'",
         {QStringLiteral("CBC"), QStringLiteral("cmp"), QStringLiteral("TSH"),
          QStringLiteral("LIP")}},
    };
    for (const auto& c : cases) {
        MemTable t = catalogue();
        t.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(codes(t), c.expected) << c.filter;
        EXPECT_EQ(t.recordCount(), c.expected.size()) << c.filter;
        EXPECT_EQ(t.rowCount(), 4) << "the filter hides rows, it does not remove them";
    }
    MemTable t = catalogue();
    t.setFilter(QStringLiteral("GCODE like 'T%'"));
    // Clearing the filter shows every row again.
    t.clearFilter();
    EXPECT_EQ(t.recordCount(), 4);
}

TEST(MemTable, BadFiltersAreRefused)
{
    // setFilter must throw for an unknown column, a column with no comparison, a doubled operator
    // and an unclosed quote.
    for (const char* filter : {"NOPE='x'", "GCODE", "GCODE=='x'", "GCODE='unterminated"}) {
        MemTable t = catalogue();
        EXPECT_THROW(t.setFilter(QString::fromUtf8(filter)), KestrovaError) << filter;
    }
}

TEST(MemTable, ColumnsFoundWithoutRegardToCase)
{
    MemTable t;
    t.addField(MemField::text(QStringLiteral("seeprices"), 5));
    t.appendRow({QStringLiteral("T")});
    t.first();
    EXPECT_EQ(t.fieldIndex(QStringLiteral("SEEPRICES")), 0);
    EXPECT_EQ(t.asText(QStringLiteral("SeePrices")), QStringLiteral("T"));
    // An unknown column throws rather than giving a null.
    EXPECT_THROW(t.fieldValue(QStringLiteral("passkey")), KestrovaError);
}

// appendFrom copies only the rows the source filter shows, here CBC and cmp with their 2024 dates.
// Each value goes to the target column of the same name in any case, and target columns the source
// lacks stay null. Existing rows are kept, and the call returns the number of rows appended.
TEST(MemTable, AppendFromMatchesColumnsByNameAndHonoursTheSourceFilter)
{
    MemTable source = catalogue();
    source.setFilter(QStringLiteral("MODIFIED>='01/01/2024'"));

    MemTable target;
    target.addField(MemField::text(QStringLiteral("description"), 50));
    target.addField(MemField::of(QStringLiteral("Gcode"), FieldType::WideString));
    target.addField(MemField::of(QStringLiteral("COUNTER"), FieldType::Int32));
    target.appendRow({QStringLiteral("kept"), QStringLiteral("OLD"), 3});

    EXPECT_EQ(target.appendFrom(source), 2);
    ASSERT_EQ(target.rowCount(), 3);
    EXPECT_EQ(target.value(1, QStringLiteral("GCODE")).toString(), QStringLiteral("CBC"));
    EXPECT_EQ(target.value(2, QStringLiteral("description")).toString(),
              QStringLiteral("Comprehensive Metabolic Panel"));
    EXPECT_FALSE(target.value(2, QStringLiteral("COUNTER")).isValid());
    EXPECT_EQ(target.value(0, QStringLiteral("COUNTER")).toLongLong(), 3);
}

// Text stored in a typed column is converted. Blanks around a number are allowed and integers are
// held as qint64; text that cannot be converted is stored as null.
TEST(MemTable, ValuesTakeTheColumnType)
{
    MemTable t;
    t.addField(MemField::of(QStringLiteral("N"), FieldType::Int32));
    t.addField(MemField::of(QStringLiteral("D"), FieldType::Date));
    t.appendRow({QStringLiteral(" 42 "), QStringLiteral("02/29/2024")});
    EXPECT_EQ(t.value(0, 0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(t.value(0, 0).toLongLong(), 42);
    EXPECT_EQ(t.value(0, 1).toDate(), QDate(2024, 2, 29));
    t.setValue(0, QStringLiteral("n"), QStringLiteral("x"));
    EXPECT_FALSE(t.value(0, 0).isValid());
    // a whole number written with a fraction or an exponent; beyond 64 bits
    // it is no value rather than an undefined conversion
    const struct
    {
        const char* text;
        QVariant value;
    } numbers[] = {{"7.9", qint64(7)},  {"-2e3", qint64(-2000)},
                   {"1.22222e+67", {}}, {"-9.3e18", {}},
                   {"inf", {}},         {"nan", {}}};
    // The fraction is dropped (7.9 gives 7) and an exponent is applied (-2e3 gives -2000). Values
    // beyond the 64-bit range, infinity and NaN store null.
    for (const auto& n : numbers) {
        t.setValue(0, QStringLiteral("N"), QString::fromLatin1(n.text));
        EXPECT_EQ(t.value(0, 0), n.value) << n.text;
    }
    t.first();
    // asText writes a date back in month/day/year form.
    EXPECT_EQ(t.asText(QStringLiteral("D")), QStringLiteral("02/29/2024"));
}
