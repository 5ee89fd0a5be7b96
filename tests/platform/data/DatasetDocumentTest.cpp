#include "TestFolder.h"
#include "platform/core/Error.h"
#include "platform/data/MemTable.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Reads the shared sample from the test data. If the file cannot be opened, the EXPECT fails the
// test and the function returns empty bytes.
QByteArray sample()
{
    QFile f(testDataPath(QStringLiteral("datasets/ado_sample.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// One column of every type with a value and a null, written and read back.
struct TypedValue
{
    FieldType type;
    QVariant value;
    const char* written; // the attribute text in the document
};

// Each entry gives one column's type, its stored value and the exact attribute text expected. The
// string entry shows that apostrophe, less-than sign and ampersand are escaped while the
// greater-than sign and double quote stay as they are. Dates carry a zero time, and bytes become
// upper-case hex, so 0x01 0xab 0xff is "01ABFF".
const TypedValue kTypedValues[] = {
    {FieldType::String, QStringLiteral("Smith, O'Neil <x> & \"y\""),
     "Smith, O&apos;Neil &lt;x> &amp; \"y\""},
    {FieldType::WideString, QStringLiteral("Zoë"), "Zoë"},
    {FieldType::Int8, qint64(-5), "-5"},
    {FieldType::Int16, qint64(300), "300"},
    {FieldType::Int32, qint64(123456), "123456"},
    {FieldType::Int64, qint64(9000000000LL), "9000000000"},
    {FieldType::UInt16, qint64(65000), "65000"},
    {FieldType::UInt32, qint64(4000000000LL), "4000000000"},
    {FieldType::Float, 1.5, "1.5"},
    {FieldType::Double, 1234.0625, "1234.0625"},
    {FieldType::Currency, 19.99, "19.99"},
    {FieldType::Boolean, true, "True"},
    {FieldType::Date, QDate(2024, 2, 29), "2024-02-29T00:00:00"},
    {FieldType::Time, QTime(7, 5, 9), "07:05:09"},
    {FieldType::DateTime, QDateTime(QDate(2023, 12, 1), QTime(23, 59, 1)), "2023-12-01T23:59:01"},
    {FieldType::Binary, QByteArray("\x01\xab\xff", 3), "01ABFF"},
    {FieldType::Guid, QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
     "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
};
} // namespace

TEST(DatasetDocument, EveryTypeRoundTripsAndIsWrittenAsText)
{
    MemTable t;
    for (const TypedValue& tv : kTypedValues)
        t.addField(MemField::of(QStringLiteral("F%1").arg(t.fieldCount()), tv.type));
    QVariantList values;
    for (const TypedValue& tv : kTypedValues)
        values.append(tv.value);
    t.appendRow(values);
    // The row gets no values, so its check below covers a null in every type.
    t.appendRow(); // all null

    const QByteArray doc = t.toDocument();
    for (int i = 0; i < int(std::size(kTypedValues)); ++i) {
        // For the Int32 entry this builds F4='123456'; values sit in single quotes.
        const QByteArray attr = QByteArray("F") + QByteArray::number(i) + "='" +
                                QByteArray(kTypedValues[i].written) + "'";
        EXPECT_TRUE(doc.contains(attr)) << attr.constData();
    }

    // the text is read in place: the caller's own text, escapes and all,
    // stays as it was
    const QByteArray unread(doc.constData(), doc.size());
    MemTable back;
    back.loadDocument(doc);
    EXPECT_EQ(doc, unread);
    ASSERT_EQ(back.fieldCount(), t.fieldCount());
    ASSERT_EQ(back.rowCount(), 2);
    for (int i = 0; i < t.fieldCount(); ++i) {
        EXPECT_EQ(back.field(i).type, t.field(i).type) << i;
        EXPECT_EQ(back.value(0, i), t.value(0, i)) << i;
        // Every column of the second row must load as an invalid QVariant, not as an empty or zero
        // value.
        EXPECT_FALSE(back.value(1, i).isValid()) << "null stays null in column " << i;
    }
}

TEST(DatasetDocument, WriterLayout)
{
    MemTable t;
    t.addField(MemField::text(QStringLiteral("LABID"), 10));
    t.addField(MemField::text(QStringLiteral("ORDER ID"), 10));
    t.addField(MemField::of(QStringLiteral("NOTES"), FieldType::Binary));
    t.appendRow({QStringLiteral("1"), QStringLiteral("A1"), QByteArray("hi")});
    const QString doc = QString::fromUtf8(t.toDocument());

    // The document opens directly with the xml element, and no XML declaration comes before it.
    EXPECT_TRUE(
        doc.startsWith(QStringLiteral("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'")));
    EXPECT_FALSE(doc.contains(QStringLiteral("<?xml")));
    EXPECT_TRUE(doc.contains(QStringLiteral("\n  <s:Schema id='RowsetSchema'>\n    <s:ElementType "
                                            "name='row' content='eltOnly' rs:updatable='true'>")));
    // A name that is not an XML name is written as c<number> with rs:name.
    EXPECT_TRUE(doc.contains(
        QStringLiteral("<s:AttributeType name='c1' rs:name='ORDER ID' rs:number='2'")));
    // A text column of length 10 keeps that length, while a binary column has none, so it is
    // written as long with the largest signed 32-bit length.
    EXPECT_TRUE(doc.contains(
        QStringLiteral("<s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='10'")));
    EXPECT_TRUE(
        doc.contains(QStringLiteral("dt:type='bin.hex' dt:maxLength='2147483647' rs:long='true'")));
    EXPECT_TRUE(doc.contains(QStringLiteral("<s:extends type='rs:rowbase'")));
    // Each row is a z:row element with one attribute per column, in column order. The binary "hi"
    // is written as the hex of its two bytes, 6869.
    EXPECT_TRUE(doc.contains(QStringLiteral("\n    <z:row LABID='1' c1='A1' NOTES='6869' />")));
}

TEST(DatasetDocument, ReadsForeignDocument)
{
    // The same sample is read as it is and again behind a UTF-8 byte order mark; both must give
    // the same table.
    QByteArray withBom = QByteArray("\xEF\xBB\xBF") + sample();
    for (const QByteArray& doc : {sample(), withBom}) {
        MemTable t;
        t.loadDocument(doc);
        ASSERT_EQ(t.fieldCount(), 6);
        EXPECT_EQ(t.field(1).name, QStringLiteral("Full Description"));
        EXPECT_EQ(t.field(0).type, FieldType::String);
        EXPECT_EQ(t.field(3).type, FieldType::DateTime);
        EXPECT_EQ(t.field(4).type, FieldType::Currency);
        EXPECT_TRUE(t.field(5).isLong);
        ASSERT_EQ(t.rowCount(), 2);
        // Column names match in any case. COUNTER is null in the second row, so fieldValue is
        // invalid and asText gives an empty string.
        t.first();
        EXPECT_EQ(t.asText(QStringLiteral("full description")),
                  QStringLiteral("Complete & Blood Count"));
        EXPECT_EQ(t.asInteger(QStringLiteral("counter")), 12);
        EXPECT_EQ(t.fieldValue(QStringLiteral("NOTES")).toByteArray(), QByteArray("Hi\n"));
        t.next();
        EXPECT_FALSE(t.fieldValue(QStringLiteral("COUNTER")).isValid());
        EXPECT_EQ(t.asText(QStringLiteral("COUNTER")), QString());
        EXPECT_EQ(t.asInteger(QStringLiteral("PRICE")), 0);
    }
}

// A document without rows still carries its schema, so the column comes back. After open, an empty
// table is at eof at once.
TEST(DatasetDocument, ZeroRowsKeepColumns)
{
    MemTable t;
    t.addField(MemField::of(QStringLiteral("CONFIRMATION_ID"), FieldType::Int32));
    MemTable back;
    back.loadDocument(t.toDocument());
    EXPECT_EQ(back.fieldCount(), 1);
    EXPECT_EQ(back.rowCount(), 0);
    back.open();
    EXPECT_TRUE(back.eof());
}

TEST(DatasetDocument, LineBreaksInValuesSurvive)
{
    MemTable t;
    t.addField(MemField::of(QStringLiteral("XLIST"), FieldType::WideString));
    t.appendRow({QStringLiteral("A=1\r\nB=2\tx  y")});
    MemTable back;
    back.loadDocument(t.toDocument());
    EXPECT_EQ(back.value(0, 0).toString(), QStringLiteral("A=1\r\nB=2\tx  y"));
}

TEST(DatasetDocument, UnreadableDocumentsAreRejected)
{
    // Each input must be refused with the one message: empty, not XML, binary, cut-off XML, no
    // schema, a column of an unknown type, and a column with no type at all.
    const char* const cases[] = {
        "",
        "not xml at all",
        "PK\x03\x04 binary",
        "<xml><s:Schema",                                                  // broken
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'></xml>", // no schema
        // a column without a usable type
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'><s:Schema id='RowsetSchema'>"
        "<s:ElementType name='row'><s:AttributeType name='A'><s:datatype dt:type='blob'/>"
        "</s:AttributeType></s:ElementType></s:Schema></xml>",
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'><s:Schema id='RowsetSchema'>"
        "<s:ElementType name='row'><s:AttributeType name='A'/></s:ElementType></s:Schema></xml>",
    };
    for (const char* doc : cases) {
        MemTable t;
        t.addField(MemField::of(QStringLiteral("KEEP"), FieldType::Int32));
        try {
            t.loadDocument(QByteArray(doc));
            ADD_FAILURE() << "accepted: " << doc;
        } catch (const KestrovaError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("Invalid XML document")) << doc;
        }
    }
}

TEST(DatasetDocument, FileRoundTrip)
{
    TestFolder folder;
    MemTable t;
    t.loadDocument(sample());
    t.saveToFile(folder.file(QStringLiteral("ORDER.XML")));
    MemTable back;
    back.loadFromFile(folder.file(QStringLiteral("ORDER.XML")));
    EXPECT_EQ(back.rowCount(), 2);
    // The reloaded table must write the very same bytes, so writing is stable over a save and a
    // load. Loading a missing file throws.
    EXPECT_EQ(back.toDocument(), t.toDocument());
    EXPECT_THROW(back.loadFromFile(folder.file(QStringLiteral("missing.xml"))), KestrovaError);
}
