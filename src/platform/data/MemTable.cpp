/*
 * Keeps a table in memory as one QVariantList per row in column order, and converts each value to
 * its column's type through convert as it is written. A filter, parsed by TableFilter, decides
 * which rows are visible. visibleRows builds the list of visible row numbers on demand and caches
 * it in visible_; changes to rows, cell values or the filter drop that cache through invalidate.
 * The cursor current_ is an index into the visible list, not a row number, so navigation and the
 * current-row accessors go through visibleRows, while value and setValue take raw row numbers.
 */
#include "platform/data/MemTable.h"

#include "platform/core/Error.h"
#include "platform/data/TableFilter.h"

#include <QDateTime>
#include <QUuid>
#include <cmath>

// Holds the parsed condition together with its column index, which is resolved once in setFilter
// so passes does no name lookup per row.
struct MemTable::Filter
{
    TableFilter condition;
    int column = -1;
};

MemTable::MemTable() = default;
MemTable::~MemTable() = default;
// A copy shares the parsed filter through the shared_ptr to const, and also copies the cached
// visible list.
MemTable::MemTable(const MemTable& other) = default;
MemTable& MemTable::operator=(const MemTable& other) = default;
MemTable::MemTable(MemTable&&) noexcept = default;
MemTable& MemTable::operator=(MemTable&&) noexcept = default;

void MemTable::open()
{
    open_ = true;
    // Opening also puts the cursor on the first visible row, or at -1 when no row passes.
    first();
}

void MemTable::clear()
{
    fields_.clear();
    rows_.clear();
    filterText_.clear();
    filter_.reset();
    invalidate();
    current_ = -1;
}

void MemTable::clearRows()
{
    rows_.clear();
    invalidate();
    current_ = -1;
}

int MemTable::addField(const MemField& field)
{
    fields_.append(field);
    // Existing rows get a null cell, so each row keeps one entry per column; value indexes
    // rows_[row][column] without checking the row's own length.
    for (QVariantList& row : rows_)
        row.append(QVariant());
    return int(fields_.size()) - 1;
}

int MemTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        // If two columns share a name, the first one wins.
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant MemTable::value(int row, int column) const
{
    // Out-of-range input, including the -1 that currentRow gives, reads as null.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size())
        return {};
    return rows_[row][column];
}

QVariant MemTable::value(int row, const QString& name) const
{
    return value(row, fieldIndex(name));
}

void MemTable::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size())
        throw KestrovaError(QStringLiteral("no such row or column in the table"));
    // A value that cannot be converted is stored as null; it is not an error.
    rows_[row][column] =
        value.isValid() && !value.isNull() ? convert(value, fields_[column].type) : QVariant();
    // The new value may change whether the row passes the filter.
    invalidate();
}

void MemTable::setValue(int row, const QString& name, const QVariant& value)
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(name));
    setValue(row, column, value);
}

int MemTable::appendRow(const QVariantList& values)
{
    QVariantList row;
    row.reserve(fields_.size());
    for (int i = 0; i < fields_.size(); ++i) {
        // Missing trailing values become null and extra ones are ignored; with three columns,
        // {"a"} gives {"a", null, null}.
        const QVariant v = i < values.size() ? values[i] : QVariant();
        row.append(v.isValid() && !v.isNull() ? convert(v, fields_[i].type) : QVariant());
    }
    rows_.append(row);
    const int number = int(rows_.size()) - 1;
    // Keep the list of visible rows instead of rebuilding it: appending
    // row after row stays linear.
    if (visible_ && passes(number)) {
        visible_->append(number);
        current_ = int(visible_->size()) - 1;
    } else if (!visible_) {
        if (passes(number))
            current_ = int(visibleRows().size()) - 1;
    }
    return number;
}

void MemTable::removeRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    // removeAt shifts every later row number down by one, which makes the cached list stale.
    rows_.removeAt(row);
    invalidate();
    // Clamps the cursor to the last visible row; this gives -1 when none remains.
    if (current_ >= recordCount())
        current_ = recordCount() - 1;
}

void MemTable::setFilter(const QString& filter)
{
    // Whitespace-only text counts as empty.
    if (filter.trimmed().isEmpty()) {
        filterText_.clear();
        filter_.reset();
    } else {
        auto parsed = std::make_shared<Filter>();
        parsed->condition = TableFilter::parse(filter);
        parsed->column = fieldIndex(parsed->condition.column);
        // Throws before anything is assigned, so the previous filter and its text stay in force.
        if (parsed->column < 0)
            throw KestrovaError(
                QStringLiteral("Field '%1' not found").arg(parsed->condition.column));
        filterText_ = filter;
        filter_ = parsed;
    }
    invalidate();
    // Each filter change sends the cursor back to the first passing row.
    first();
}

bool MemTable::passes(int row) const
{
    if (!filter_)
        return true;
    // The comparison is told the column's type.
    return filter_->condition.matches(rows_[row][filter_->column], fields_[filter_->column].type);
}

const QVector<int>& MemTable::visibleRows() const
{
    if (!visible_) {
        QVector<int> rows;
        rows.reserve(rows_.size());
        for (int i = 0; i < rows_.size(); ++i) {
            if (passes(i))
                rows.append(i);
        }
        // The member is mutable so const accessors can fill the cache; it lives until the next
        // invalidate.
        visible_ = std::move(rows);
    }
    return *visible_;
}

int MemTable::recordCount() const
{
    return int(visibleRows().size());
}

void MemTable::first()
{
    current_ = recordCount() > 0 ? 0 : -1;
}

void MemTable::next()
{
    // Stops one past the last visible row, where eof is true; from -1 the cursor does not move.
    if (current_ >= 0 && current_ < recordCount())
        ++current_;
}

bool MemTable::eof() const
{
    return current_ < 0 || current_ >= recordCount();
}

int MemTable::currentRow() const
{
    return eof() ? -1 : visibleRows()[current_];
}

bool MemTable::moveToRow(int row)
{
    // Linear search; it returns the position in the visible list, which becomes the cursor.
    const int at = int(visibleRows().indexOf(row));
    if (at < 0)
        return false;
    current_ = at;
    return true;
}

QVariant MemTable::fieldValue(const QString& name) const
{
    const int column = fieldIndex(name);
    if (column < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(name));
    // Without a current row, currentRow is -1 and value returns null.
    return value(currentRow(), column);
}

QString MemTable::asText(const QString& name) const
{
    return textOf(fieldValue(name));
}

QString MemTable::asText(int column) const
{
    return textOf(value(currentRow(), column));
}

QString MemTable::textOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits, so 0.1 prints as "0.1".
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

qint64 MemTable::asInteger(const QString& name) const
{
    const QVariant v = fieldValue(name);
    bool ok = false;
    // Tries whole-number text first; "12.7" fails there, then parses as a double and truncates to
    // 12; null or "abc" gives 0.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

void MemTable::setFieldValue(const QString& name, const QVariant& value)
{
    const int row = currentRow();
    if (row < 0)
        throw KestrovaError(QStringLiteral("the table has no current row"));
    setValue(row, name, value);
}

int MemTable::appendFrom(const MemTable& source)
{
    // map[i] is the source column for this table's column i, or -1 when the source lacks it.
    QVector<int> map(fields_.size());
    for (int i = 0; i < fields_.size(); ++i)
        map[i] = source.fieldIndex(fields_[i].name);
    int added = 0;
    // Only the source's filtered rows are copied; each appendRow also moves this table's cursor.
    for (const int row : source.visibleRows()) {
        QVariantList values;
        values.reserve(fields_.size());
        for (int i = 0; i < fields_.size(); ++i)
            values.append(map[i] < 0 ? QVariant() : source.rows_[row][map[i]]);
        appendRow(values);
        ++added;
    }
    return added;
}

QVariant MemTable::convert(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    // The text form is made only where a conversion needs it.
    const auto text = [&value] { return value.toString(); };
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
        if (value.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(value.toByteArray());
        if (value.typeId() == QMetaType::QString)
            return value;
        return text();
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::UInt8:
    case FieldType::UInt16:
    case FieldType::UInt32:
    case FieldType::UInt64: {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Native integers are stored as qint64 whatever their width.
            return value.toLongLong();
        case QMetaType::Bool:
            // true becomes 1 and false becomes 0.
            return qint64(value.toBool() ? 1 : 0);
        default:
            break;
        }
        const qint64 n = text().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        // a number written with a fraction or an exponent, whole part
        // taken; one beyond the 64-bit range is no value, like "x"
        const double d = text().trimmed().toDouble(&ok);
        constexpr double limit = 9223372036854775808.0; // 2^63
        // "1e3" gives 1000, "12.9" gives 12, and "1e19" or "inf" give null.
        if (!ok || !std::isfinite(d) || d >= limit || d < -limit)
            return QVariant();
        return QVariant(qint64(d));
    }
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Numeric: {
        const double d =
            value.typeId() == QMetaType::Double ? value.toDouble() : text().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        const QString t = text().trimmed().toLower();
        // Any other text, such as "yes", gives false rather than null.
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t") ||
               t == QLatin1String("-1");
    }
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        QDate date;
        QTime time;
        // The time part of the parsed text is discarded.
        return parseDateTimeParts(text(), date, time) ? QVariant(date) : QVariant();
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const QDateTime dt = parseDateTimeText(text());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().time();
        // Tries 24-hour time with seconds, then without; "14:05" gives 14:05:00.
        QTime t = QTime::fromString(text().trimmed(), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(text().trimmed(), QStringLiteral("HH:mm"));
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::Binary:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // Non-binary input is stored as its UTF-8 text bytes.
        return text().toUtf8();
    case FieldType::Guid:
        // The text is stored as given, with no check of its form.
        return text();
    }
    // Reached only by a FieldType that the switch does not list.
    return value;
}
