#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <optional>

class QSqlQuery;

// Column types of an in-memory table; they map one to one onto the types
// of a dataset document.
enum class FieldType
{
    String,     // single-byte text ("string", rs:dbtype "str")
    WideString, // text ("string")
    Int8,       // "i1"
    Int16,      // "i2"
    Int32,      // "int"
    Int64,      // "i8"
    UInt8,      // "ui1"
    UInt16,     // "ui2"
    UInt32,     // "ui4"
    UInt64,     // "ui8"
    Float,      // "r4"
    Double,     // "float"
    Currency,   // "number", rs:dbtype "currency"
    Numeric,    // "number" with precision and scale
    Boolean,    // "boolean"
    Date,       // "date"
    Time,       // "time"
    DateTime,   // "datetime", rs:dbtype "variantdate"
    Binary,     // "bin.hex"
    Guid,       // "uuid"
};

struct MemField
{
    QString name;
    FieldType type = FieldType::WideString;
    int size = 0; // text and binary: largest length; 0 with isLong: unlimited
    bool isLong = false;
    bool nullable = true;
    bool writable = true;
    int precision = 0; // Numeric
    int scale = 0;     // Numeric

    static MemField text(const QString& name, int size)
    {
        return {name, FieldType::String, size, false, true, true, 0, 0};
    }
    static MemField of(const QString& name, FieldType type)
    {
        return {name, type, 0, false, true, true, 0, 0};
    }
};

// Rows and columns in memory: the result table of remote queries and the
// form in which the program reads and writes dataset documents (ORDER.XML,
// Last.xml, BC.xml, MODIFIED_PROCEDURES.XML).
//
// Column names are found without regard to case. Values are QVariants of
// the column's type (QString, qint64, double, bool, QDate, QTime,
// QDateTime, QByteArray); a null value is an invalid QVariant.
//
// A filter ("NAME>='v'", "NAME like 'x%'", also =, <, >, <=, <>) hides the
// rows that do not pass; comparisons of text ignore case. Navigation
// (first, next, eof, recordCount and the current-row accessors) sees only
// the rows that pass; rowCount and the row-number accessors see all rows.
class MemTable
{
public:
    MemTable();
    ~MemTable();
    MemTable(const MemTable& other);
    MemTable& operator=(const MemTable& other);
    MemTable(MemTable&&) noexcept;
    MemTable& operator=(MemTable&&) noexcept;

    // Open state, as callers of the shared result table use it: closing
    // keeps rows and columns, only marks the table as not in use.
    void open();
    void close() { open_ = false; }
    bool isOpen() const { return open_; }

    // Removes rows, columns and the filter.
    void clear();
    // Removes every row, keeps the columns.
    void clearRows();

    // ---- columns
    int addField(const MemField& field);
    int fieldCount() const { return int(fields_.size()); }
    const MemField& field(int column) const { return fields_[column]; }
    const QVector<MemField>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when absent; ignores case
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // ---- all rows, by row number (the filter does not apply)
    int rowCount() const { return int(rows_.size()); }
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;
    void setValue(int row, int column, const QVariant& value);
    void setValue(int row, const QString& name, const QVariant& value);
    // Appends a row (all null, or the values in column order) and makes it
    // the current row; returns its row number.
    int appendRow(const QVariantList& values = {});
    void removeRow(int row);

    // ---- filter
    // Throws KestrovaError for a filter text it cannot read or a column it
    // does not know. An empty text removes the filter.
    void setFilter(const QString& filter);
    void clearFilter() { setFilter(QString()); }
    const QString& filter() const { return filterText_; }
    bool isFiltered() const { return !filterText_.isEmpty(); }

    // ---- navigation over the rows that pass the filter
    int recordCount() const;
    void first();
    void next();
    bool eof() const;
    bool isEmpty() const { return recordCount() == 0; }
    int currentRow() const;  // row number of the current row, -1 when none
    bool moveToRow(int row); // false when the row does not pass the filter

    // The current row's value of a column; null when there is no current
    // row. A column name that does not exist throws KestrovaError.
    QVariant fieldValue(const QString& name) const;
    QString asText(const QString& name) const;   // null reads as ""
    QString asText(int column) const;            // the same by column number
    qint64 asInteger(const QString& name) const; // null or not a number: 0
    void setFieldValue(const QString& name, const QVariant& value);

    // Appends the rows of another table that pass its filter, matching
    // columns by name without regard to case: columns this table lacks are
    // dropped, columns the other lacks stay null. Returns rows appended.
    int appendFrom(const MemTable& source);

    // ---- dataset documents
    // Replaces columns and rows with those of the document. Throws
    // KestrovaError("Invalid XML document") for anything it cannot read.
    // The text is read in place: hand it over with std::move when the
    // caller no longer needs it, so that it is not copied.
    void loadDocument(QByteArray document);
    QByteArray toDocument() const;
    void loadFromFile(const QString& path);
    void saveToFile(const QString& path) const; // replaces the file

    // Columns (with types taken from the query's fields) and every row of
    // an executed query.
    static MemTable fromQuery(QSqlQuery& query);

    // A value converted to a column type (text "12" to a number, and so on);
    // null when it cannot be converted.
    static QVariant convert(const QVariant& value, FieldType type);

private:
    struct Filter;
    static QString textOf(const QVariant& value);
    bool passes(int row) const;
    const QVector<int>& visibleRows() const;
    void invalidate() { visible_.reset(); }

    QVector<MemField> fields_;
    QVector<QVariantList> rows_;
    QString filterText_;
    std::shared_ptr<const Filter> filter_;
    mutable std::optional<QVector<int>> visible_;
    int current_ = -1; // index into the visible rows
    bool open_ = false;
};
