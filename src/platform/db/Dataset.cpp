/*
 * Keeps the rows of a select statement in memory as an editable list over one Database, with a
 * current row, a Browse, Edit or Insert state, and bof/eof flags. Statements carry :NAME markers
 * that BoundStatement::parse turns into "?" plus a name list. bindValues fills those from the
 * current row, from its snapshot before editing (OLD_ names), or from the parameters. open reads
 * the rows and field kinds, orders them and runs the calculation callback per row; setValue
 * converts input to each field's kind. post writes through the insert or update statement and
 * reads the row back, while remove runs the delete statement. Moving, appending and refreshing
 * post any pending edit first.
 */
#include "platform/db/Dataset.h"

#include "platform/core/Error.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QScopeGuard>
#include <QTime>
#include <algorithm>

namespace {

// Sorts a driver type into the few kinds that drive conversion and formatting. Byte arrays count
// as text because rows arrive with them decoded, and anything unlisted is Other, which convert
// passes through and formatValue prints with toString.
Dataset::Kind kindOf(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return Dataset::Kind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Dataset::Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Dataset::Kind::Float;
    case QMetaType::QDate:
        return Dataset::Kind::Date;
    case QMetaType::QTime:
        return Dataset::Kind::Time;
    case QMetaType::QDateTime:
        return Dataset::Kind::DateTime;
    default:
        return Dataset::Kind::Other;
    }
}

QVariant normalised(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v;
}

// Two nulls are equal. Otherwise the type ids must also match, so a qlonglong 1 and an int 1 count
// as different.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    return a.typeId() == b.typeId() && a == b;
}

QDate parseDate(const QString& text)
{
    // The formats are tried in order and the first valid date wins.
    static const char* const formats[] = {"MM/dd/yyyy", "M/d/yyyy", "yyyy-MM-dd"};
    for (const char* f : formats) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------

BoundStatement BoundStatement::parse(const QString& sql)
{
    BoundStatement out;
    const qsizetype n = sql.size();
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    };
    // Copies the statement character by character, replacing each :NAME outside quotes and
    // comments by "?". Each NAME is added upper-cased to names, in order and once per occurrence.
    // "where ID = :id and N = ':x'" becomes "where ID = ? and N = ':x'" with names ["ID"].
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // quoted text or identifier, doubled quotes inside
            qsizetype j = i + 1;
            // Scans to the closing quote, stepping over doubled quotes. An unclosed quote runs to
            // the end, where j equals n, so the copy and the loop both end.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment is copied up to and including its line break, or to the end of the
            // text.
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n - 1;
            out.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n - 1 : j + 1;
            out.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql[i + 1])) {
            // A colon followed by a letter, digit, _ or $ starts a name; "::" and a lone ":" are
            // copied unchanged.
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += QLatin1Char('?');
            // i lands on the name's last character, so the loop's ++i resumes just after it.
            i = j - 1;
        } else {
            out.sql += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------

QVariant DatasetRecord::value(const QString& field) const
{
    // Reads this record's row through the dataset, so an unknown field throws as valueAt does.
    return ds_.valueAt(row_, field);
}

QString DatasetRecord::text(const QString& field) const
{
    return ds_.textAt(row_, field);
}

void DatasetRecord::setValue(const QString& field, const QVariant& value)
{
    const int i = ds_.fieldIndex(field);
    if (i < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(field));
    // Converts and writes straight into the row, without the state check, calculated-field
    // refusal, recalc or signals of Dataset::setValue. This is what lets the calculation callback
    // fill calculated fields while it runs.
    ds_.rows_[row_][i] = ds_.convert(ds_.fields_[i], value);
}

// ---------------------------------------------------------------------------

Dataset::Dataset(Database& db, QObject* parent) : QObject(parent), db_(db) {}

Dataset::~Dataset() = default;

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Names are stored upper-cased, as BoundStatement collects them, so lookups ignore case.
    params_[name.toUpper()] = value;
}

QVariant Dataset::param(const QString& name) const
{
    const auto it = params_.find(name.toUpper());
    // An unset parameter yields an invalid QVariant.
    return it == params_.end() ? QVariant() : it->second;
}

void Dataset::addCalculatedField(const QString& name, int size)
{
    Field f;
    // Calculated fields are text. At each open they join fields_ after the query's columns, but
    // only when no column has the same name.
    f.name = name.toUpper();
    f.kind = Kind::Text;
    f.size = size;
    f.calculated = true;
    calculatedFields_ << f;
}

int Dataset::fieldIndex(const QString& name) const
{
    // Linear and case-insensitive; among duplicate names the first wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const Dataset::Field& Dataset::field(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(name));
    return fields_[i];
}

void Dataset::open()
{
    if (isOpen())
        return;
    if (selectSql_.trimmed().isEmpty())
        throw KestrovaError(QStringLiteral("The list has no select statement."));
    const BoundStatement st = BoundStatement::parse(selectSql_);
    // The select's :NAME markers are bound from parameters only, never from row values.
    const ResultRows result = db_.select(st.sql, bindValues(st.names, false));

    // fields_ is rebuilt from the result on each open, so a field index holds only until the next
    // open.
    fields_.clear();
    for (int i = 0; i < result.columns.size(); ++i) {
        Field f;
        f.name = result.columns[i];
        f.kind = i < result.types.size() ? kindOf(result.types[i]) : Kind::Other;
        // The connection speaks UTF-8, so the driver counts four bytes for
        // every character of a text column; blobs have no size.
        const int bytes = i < result.lengths.size() ? qMax(0, result.lengths[i]) : 0;
        // A VARCHAR(20) column reported as 80 bytes gets size 20. A length not divisible by four
        // is kept as it is, and non-text fields keep their default size.
        if (i < result.types.size() && result.types[i].id() == QMetaType::QString)
            f.size = bytes % 4 == 0 ? bytes / 4 : bytes;
        fields_ << f;
    }
    for (const Field& f : calculatedFields_)
        if (fieldIndex(f.name) < 0)
            fields_ << f;

    rows_.clear();
    rows_.reserve(result.rows.size());
    for (const QVariantList& r : result.rows) {
        QVariantList row;
        row.reserve(fields_.size());
        for (const QVariant& v : r)
            row << normalised(v);
        // Rows are padded with nulls to the field count, so calculated fields have a slot before
        // recalc fills them.
        while (row.size() < fields_.size())
            row << QVariant();
        rows_ << row;
    }
    // Ordering runs before the calculations, so recalc sees each row at its final index.
    orderRows();
    for (int i = 0; i < rows_.size(); ++i)
        recalc(i);
    // The first row becomes current and bof is set; eof is set only when there are no rows. Any
    // earlier snapshot is dropped.
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    original_.clear();
    state_ = State::Browse;
    if (!quiet()) {
        Q_EMIT reset();
        Q_EMIT stateChanged(state_);
        Q_EMIT currentChanged(current_);
    }
    // An empty field name tells listeners the whole record may have changed.
    notifyDataChange(QString());
}

void Dataset::orderRows()
{
    // With no ordering field, or one that names no field, the rows keep the server's order.
    const int column = rowOrderField_.isEmpty() ? -1 : fieldIndex(rowOrderField_);
    if (column < 0)
        return;
    const bool descending = rowOrder_ == Qt::DescendingOrder;
    std::stable_sort(
        rows_.begin(), rows_.end(),
        [column, descending](const QVariantList& a, const QVariantList& b) {
            const QVariant& x = a.at(column);
            const QVariant& y = b.at(column);
            // Nulls sort first ascending and last descending; between two nulls neither comes
            // first.
            if (x.isNull() || y.isNull())
                return descending ? y.isNull() && !x.isNull() : x.isNull() && !y.isNull();
            const QPartialOrdering c = QVariant::compare(x, y);
            // Values QVariant cannot order count as equal, and stable_sort keeps equal rows in the
            // order they were read.
            return descending ? c == QPartialOrdering::Greater : c == QPartialOrdering::Less;
        });
}

void Dataset::close()
{
    if (!isOpen())
        return;
    // Pending edits are discarded here, not posted.
    rows_.clear();
    original_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    state_ = State::Inactive;
    if (!quiet()) {
        Q_EMIT reset();
        Q_EMIT stateChanged(state_);
    }
}

void Dataset::reopen()
{
    // The position is kept by index, not by record, and clamped to the new last row. Index 0 needs
    // no move, since open already starts there.
    const int keep = current_;
    close();
    open();
    if (keep > 0 && !rows_.isEmpty())
        setCurrent(qMin(keep, int(rows_.size()) - 1), true);
}

void Dataset::refreshRecord()
{
    if (!isOpen() || current_ < 0)
        return;
    // A pending edit is posted before the row is read again.
    checkBrowseMode();
    readBack();
    recalc(current_);
    if (!quiet())
        Q_EMIT rowChanged(current_);
    notifyDataChange(QString());
}

QVector<QVariantList> Dataset::selectRows(const ResultRows& result) const
{
    // Result columns are matched to fields by name. A column without a field maps to -1 and is
    // dropped, and calculated fields stay null for recalc to fill.
    QVector<int> fieldOfColumn;
    for (const QString& column : result.columns)
        fieldOfColumn << fieldIndex(column);
    QVector<QVariantList> rows;
    rows.reserve(result.rows.size());
    for (const QVariantList& r : result.rows) {
        QVariantList row;
        row.resize(fields_.size());
        for (int c = 0; c < fieldOfColumn.size(); ++c)
            if (fieldOfColumn[c] >= 0 && !fields_[fieldOfColumn[c]].calculated)
                row[fieldOfColumn[c]] = normalised(r.value(c));
        rows << row;
    }
    return rows;
}

bool Dataset::sameStoredValues(const QVariantList& a, const QVariantList& b) const
{
    // Calculated fields are skipped because recalc derives them from the stored ones.
    for (int f = 0; f < fields_.size(); ++f)
        if (!fields_[f].calculated && !sameValue(a.value(f), b.value(f)))
            return false;
    return true;
}

void Dataset::reloadRows(const QString& keyField)
{
    if (!isOpen())
        return;
    // The key field finds the current record again, since its index may differ in the fresh rows.
    const int key = fieldIndex(keyField);
    if (key < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(keyField));
    const BoundStatement st = BoundStatement::parse(selectSql_);
    QVector<QVariantList> fresh = selectRows(db_.select(st.sql, bindValues(st.names, false)));

    // Where the current record is among the rows read now.
    int current = -1;
    bool anotherRecord = false;
    if (state_ == State::Insert) {
        // not stored yet: the new row keeps its place among the others
        current = qMin(current_, int(fresh.size()));
        // The index is clamped to the end of the fresh rows, so a new row that was last stays
        // last.
        fresh.insert(current, rows_[current_]);
    } else if (current_ >= 0) {
        // While editing, the key comes from the snapshot, since the typing may have changed it.
        const QVariant currentKey =
            state_ == State::Edit ? original_.value(key) : rows_[current_].value(key);
        for (int r = 0; r < fresh.size() && current < 0; ++r)
            if (sameValue(fresh[r].value(key), currentKey))
                current = r;
        if (state_ == State::Edit) {
            // the typing stays, also on a record removed meanwhile
            if (current < 0) {
                current = qMin(current_, int(fresh.size()));
                fresh.insert(current, rows_[current_]);
            } else {
                fresh[current] = rows_[current_];
            }
        } else if (current < 0) {
            anotherRecord = true;
            // When the browsed record is gone, the same index is kept but clamped: current 2 with
            // two fresh rows becomes 1.
            current = fresh.isEmpty() ? -1 : qMin(current_, int(fresh.size()) - 1);
        }
    } else if (!fresh.isEmpty()) {
        anotherRecord = true;
        current = 0;
    }

    // Same count, same position and same stored values mean nothing changed, and no signal is
    // sent.
    bool same = fresh.size() == rows_.size() && current == current_;
    for (int r = 0; same && r < fresh.size(); ++r)
        same = sameStoredValues(fresh[r], rows_[r]);
    if (same)
        return;
    // This holds only for a browsed record that was found again with other stored values. A
    // different current record is reported as a move instead.
    const bool currentChangedValues = !anotherRecord && !isEditing() && current >= 0 &&
                                      !sameStoredValues(fresh[current], rows_[current_]);

    rows_ = std::move(fresh);
    current_ = current;
    for (int r = 0; r < rows_.size(); ++r)
        recalc(r);
    if (rows_.isEmpty())
        bof_ = eof_ = true;
    if (!quiet())
        Q_EMIT rowsReloaded();
    if (anotherRecord) {
        // After a move to another record, bof and eof are false unless the list is empty.
        bof_ = eof_ = rows_.isEmpty();
        if (!quiet())
            Q_EMIT currentChanged(current_);
        notifyDataChange(QString());
    } else if (currentChangedValues) {
        if (!quiet())
            Q_EMIT rowChanged(current_);
        notifyDataChange(QString());
    }
}

void Dataset::setCurrent(int row, bool notify)
{
    // Moving to the row that is already current sends nothing, even with notify set.
    if (row == current_)
        return;
    current_ = row;
    if (notify) {
        if (!quiet())
            Q_EMIT currentChanged(current_);
        notifyDataChange(QString());
    }
}

void Dataset::setState(State s)
{
    if (s == state_)
        return;
    state_ = s;
    if (!quiet())
        Q_EMIT stateChanged(s);
}

void Dataset::notifyDataChange(const QString& field)
{
    // The callback and the signal are both held back while quiet; an empty name stands for the
    // whole record.
    if (quiet())
        return;
    if (dataChange_)
        dataChange_(field);
    Q_EMIT dataChanged(field);
}

void Dataset::first()
{
    // A pending edit is posted first; if that post throws, the position stays where it was.
    checkBrowseMode();
    if (!rows_.isEmpty())
        setCurrent(0, true);
    bof_ = true;
    // On an empty list, bof and eof are both set.
    eof_ = rows_.isEmpty();
}

void Dataset::last()
{
    checkBrowseMode();
    if (!rows_.isEmpty())
        setCurrent(int(rows_.size()) - 1, true);
    eof_ = true;
    bof_ = rows_.isEmpty();
}

void Dataset::next()
{
    // The insert position and row count are taken before checkBrowseMode, because its post may
    // drop a blank new row.
    const int at = state_ == State::Insert ? current_ : -1;
    const qsizetype count = rows_.size();
    checkBrowseMode();
    if (at >= 0 && rows_.size() < count) {
        // a blank new row was dropped: the row that followed it is the next one
        if (at < rows_.size()) {
            // With six rows and a blank new row at index 3, dropping it leaves five rows, and the
            // row that followed is now at index 3.
            setCurrent(at, true);
            bof_ = eof_ = false;
        } else {
            eof_ = true;
        }
        return;
    }
    // At the last row, or with no current row, only eof is set and the position stays.
    if (current_ >= 0 && current_ < rows_.size() - 1) {
        setCurrent(current_ + 1, true);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void Dataset::prior()
{
    checkBrowseMode();
    // At the first row only bof is set; the position stays.
    if (current_ > 0) {
        setCurrent(current_ - 1, true);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void Dataset::moveTo(int row)
{
    const int at = state_ == State::Insert ? current_ : -1;
    const qsizetype count = rows_.size();
    checkBrowseMode();
    // a blank new row dropped before the wanted one moved it up by one
    if (at >= 0 && rows_.size() < count && row > at)
        --row;
    if (rows_.isEmpty())
        return;
    // Out-of-range rows are clamped: -1 goes to 0, and a row past the end goes to the last row.
    row = qBound(0, row, int(rows_.size()) - 1);
    setCurrent(row, true);
    bof_ = eof_ = false;
}

bool Dataset::locate(const QString& fieldName, const QVariant& value, int options)
{
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(fieldName));
    checkBrowseMode();
    const Field& f = fields_[fi];
    const Qt::CaseSensitivity cs =
        (options & CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString wanted;
    // Partial keys and text fields compare against the value's own text. Other kinds convert the
    // value and format it as textAt does, so an Integer field searched with "007" compares "7"
    // with "7".
    if ((options & PartialKey) || f.kind == Kind::Text) {
        wanted = value.toString();
    } else {
        try {
            wanted = formatValue(convert(f, value), f.kind);
        } catch (const KestrovaError&) {
            // A value that cannot be converted to the field's kind is simply not found.
            return false;
        }
    }
    // The search starts at the first row and stops at the first match. When nothing matches, the
    // current row does not move.
    for (int r = 0; r < rows_.size(); ++r) {
        const QString have = textAt(r, fi);
        const bool match =
            (options & PartialKey) ? have.startsWith(wanted, cs) : have.compare(wanted, cs) == 0;
        if (match) {
            setCurrent(r, true);
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

QVariant Dataset::value(const QString& fieldName) const
{
    if (current_ < 0) {
        field(fieldName); // an unknown name is still an error
        return {};
    }
    return valueAt(current_, fieldName);
}

QString Dataset::text(const QString& fieldName) const
{
    if (current_ < 0) {
        field(fieldName);
        return {};
    }
    return textAt(current_, fieldName);
}

QVariant Dataset::valueAt(int row, const QString& fieldName) const
{
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return valueAt(row, fi);
}

QString Dataset::textAt(int row, const QString& fieldName) const
{
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return textAt(row, fi);
}

QVariant Dataset::valueAt(int row, int fi) const
{
    // An out-of-range row or field gives an invalid QVariant, which textAt prints as empty text.
    if (row < 0 || row >= rows_.size() || fi < 0 || fi >= fields_.size())
        return {};
    return rows_[row].value(fi);
}

QString Dataset::textAt(int row, int fi) const
{
    if (fi < 0 || fi >= fields_.size())
        return {};
    return formatValue(valueAt(row, fi), fields_[fi].kind);
}

QString Dataset::formatValue(const QVariant& v, Kind kind)
{
    // Null and missing values print as empty text, the same as an empty string.
    if (!v.isValid() || v.isNull())
        return {};
    switch (kind) {
    case Kind::Date:
        return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case Kind::DateTime:
        return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
    case Kind::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case Kind::Float:
        // Prints up to fifteen significant digits in the shortest form, so 0.1 prints as 0.1 and
        // 1e20 as 1e+20.
        return QString::number(v.toDouble(), 'g', 15);
    case Kind::Integer:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

QVariant Dataset::convert(const Field& f, const QVariant& v) const
{
    // A null input gives a null output for every kind.
    if (!v.isValid() || v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
    // Only string and byte values are parsed as text; other values go through QVariant's own
    // conversions.
    const QString text = isText ? normalised(v).toString() : QString();
    switch (f.kind) {
    case Kind::Text:
        return normalised(v).toString();
    case Kind::Integer: {
        if (!isText)
            return QVariant(v.toLongLong());
        // Blank text stands for null in the non-text kinds.
        if (text.trimmed().isEmpty())
            return {};
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw KestrovaError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return QVariant(n);
    }
    case Kind::Float: {
        if (!isText)
            return QVariant(v.toDouble());
        if (text.trimmed().isEmpty())
            return {};
        bool ok = false;
        // The C locale fixes "." as the decimal point whatever the system's locale, so "1,5" is
        // refused.
        const double d = QLocale::c().toDouble(text.trimmed(), &ok);
        if (!ok)
            throw KestrovaError(
                QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return QVariant(d);
    }
    case Kind::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        // A date-time given to a date field loses its time.
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (text.trimmed().isEmpty())
            return {};
        const QDate d = parseDate(text.trimmed());
        if (!d.isValid())
            throw KestrovaError(QStringLiteral("'%1' is not a valid date").arg(text));
        return d;
    }
    case Kind::DateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (text.trimmed().isEmpty())
            return {};
        // The program's own date-time form is tried first, then a date alone at midnight.
        QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy hh:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = parseDate(text.trimmed());
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            throw KestrovaError(QStringLiteral("'%1' is not a valid date and time").arg(text));
        return dt;
    }
    case Kind::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (text.trimmed().isEmpty())
            return {};
        // The seconds are optional: hh:mm is tried when hh:mm:ss fails.
        QTime t = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(text.trimmed(), QStringLiteral("hh:mm"));
        if (!t.isValid())
            throw KestrovaError(QStringLiteral("'%1' is not a valid time").arg(text));
        return t;
    }
    case Kind::Other:
        break;
    }
    // Other kinds pass the value through unchanged.
    return v;
}

void Dataset::setValue(const QString& fieldName, const QVariant& value)
{
    const int fi = fieldIndex(fieldName);
    if (fi < 0)
        throw KestrovaError(QStringLiteral("Field '%1' not found").arg(fieldName));
    if (!isEditing())
        throw KestrovaError(QStringLiteral("The list is not in edit or insert mode."));
    if (fields_[fi].calculated)
        throw KestrovaError(QStringLiteral("Field '%1' is calculated").arg(fieldName));
    // Conversion can throw. It runs before anything is written, so a refused value leaves the row
    // as it was.
    const QVariant v = convert(fields_[fi], value);
    // Setting the value already there sends no signals.
    if (sameValue(rows_[current_][fi], v))
        return;
    rows_[current_][fi] = v;
    recalc(current_);
    if (!quiet())
        Q_EMIT rowChanged(current_);
    // The changed field's name is passed here, rather than the empty whole-record name.
    notifyDataChange(fields_[fi].name);
}

void Dataset::recalc(int row)
{
    // inCalc_ stops recalc from re-entering while the callback runs, and the scope guard clears it
    // even when the callback throws.
    if (!calc_ || inCalc_ || row < 0 || row >= rows_.size())
        return;
    inCalc_ = true;
    const auto done = qScopeGuard([this] { inCalc_ = false; });
    DatasetRecord rec(*this, row);
    calc_(rec);
}

void Dataset::edit()
{
    if (!isOpen())
        throw KestrovaError(QStringLiteral("The list is not open."));
    if (isEditing())
        return;
    // Editing an empty list appends a new row instead.
    if (rows_.isEmpty()) {
        append();
        return;
    }
    // The snapshot serves cancel and the OLD_ names of the update statement.
    original_ = rows_[current_];
    setState(State::Edit);
}

void Dataset::append()
{
    if (!isOpen())
        throw KestrovaError(QStringLiteral("The list is not open."));
    checkBrowseMode();
    insertRow(int(rows_.size()));
}

void Dataset::insert()
{
    if (!isOpen())
        throw KestrovaError(QStringLiteral("The list is not open."));
    checkBrowseMode();
    // A new row goes before the current one, or at the top when there is none.
    insertRow(current_ < 0 ? 0 : current_);
}

void Dataset::insertRow(int at)
{
    const int before = current_;
    QVariantList blank;
    // The blank row also becomes the snapshot, so OLD_ names bind nulls for an insert.
    for (int i = 0; i < fields_.size(); ++i)
        blank << QVariant();
    rows_.insert(at, blank);
    original_ = blank;
    current_ = at;
    bof_ = eof_ = false;
    state_ = State::Insert;
    if (!quiet()) {
        Q_EMIT rowInserted(at);
        Q_EMIT stateChanged(state_);
        Q_EMIT currentChanged(at);
    }
    // The new-record callback can fill default values. If it throws, the row is taken out again,
    // the old position is restored within range, and the exception is passed on.
    if (newRecord_) {
        try {
            newRecord_(*this);
        } catch (...) {
            rows_.remove(at);
            original_.clear();
            current_ = rows_.isEmpty() ? -1 : qBound(0, before, int(rows_.size()) - 1);
            state_ = State::Browse;
            if (!quiet()) {
                Q_EMIT rowRemoved(at);
                Q_EMIT stateChanged(state_);
                Q_EMIT currentChanged(current_);
            }
            throw;
        }
    }
    recalc(at);
    if (!quiet())
        Q_EMIT rowChanged(at);
    notifyDataChange(QString());
}

QVariantList Dataset::bindValues(const QStringList& names, bool modification) const
{
    QVariantList out;
    for (const QString& name : names) {
        // In modification statements, an OLD_X name reads the snapshot while editing, or the
        // current row otherwise. A plain field name reads the current row, and only a name that is
        // neither falls back to a parameter, so a field hides a parameter of the same name. Select
        // statements use parameters only.
        if (modification && current_ >= 0) {
            if (name.startsWith(QLatin1String("OLD_"))) {
                const int fi = fieldIndex(name.mid(4));
                if (fi >= 0) {
                    const QVariantList& old = isEditing() ? original_ : rows_[current_];
                    out << old.value(fi);
                    continue;
                }
            }
            const int fi = fieldIndex(name);
            if (fi >= 0) {
                out << rows_[current_].value(fi);
                continue;
            }
        }
        out << param(name);
    }
    return out;
}

void Dataset::runModification(const QString& sql)
{
    const BoundStatement st = BoundStatement::parse(sql);
    db_.execute(st.sql, bindValues(st.names, true));
}

void Dataset::readBack()
{
    // Without a refresh statement or a current row nothing is read, and an empty result leaves the
    // row as it is.
    if (refreshSql_.trimmed().isEmpty() || current_ < 0)
        return;
    const BoundStatement st = BoundStatement::parse(refreshSql_);
    const ResultRows r = db_.select(st.sql, bindValues(st.names, true));
    if (r.rows.isEmpty())
        return;
    // Only columns that name stored fields are copied; callers recalculate afterwards.
    for (int c = 0; c < r.columns.size(); ++c) {
        const int fi = fieldIndex(r.columns[c]);
        if (fi >= 0 && !fields_[fi].calculated)
            rows_[current_][fi] = normalised(r.rows[0].value(c));
    }
}

void Dataset::post()
{
    if (!isOpen())
        throw KestrovaError(QStringLiteral("The list is not open."));
    // Listeners hear aboutToPost before the mode check, and regardless of quiet.
    Q_EMIT aboutToPost();
    if (!isEditing())
        throw KestrovaError(QStringLiteral("The list is not in edit or insert mode."));
    // A new row that the blank test accepts is dropped rather than stored.
    if (state_ == State::Insert && isBlank_ && isBlank_(*this)) {
        cancel();
        return;
    }
    // beforePost_ can stop the post by throwing, which leaves the row in its mode.
    if (beforePost_)
        beforePost_(*this);
    const QString& sql = state_ == State::Insert ? insertSql_ : updateSql_;
    // Without the statement for the current mode, the list cannot be changed.
    if (sql.trimmed().isEmpty())
        throw KestrovaError(QStringLiteral("This list cannot be changed."));
    // If the statement fails, the mode and the row remain, so the post can be retried or
    // cancelled.
    runModification(sql);
    // The row is stored now: it counts as unchanged even if reading it back fails.
    original_.clear();
    setState(State::Browse);
    readBack();
    recalc(current_);
    if (!quiet())
        Q_EMIT rowChanged(current_);
    // afterPost_ runs after the read-back and the row signal, and before the data-change
    // listeners.
    if (afterPost_)
        afterPost_(*this);
    notifyDataChange(QString());
}

void Dataset::cancel()
{
    // Cancelling an insert takes the row out and keeps the same index, clamped to the list.
    if (state_ == State::Insert) {
        const int at = current_;
        rows_.remove(at);
        original_.clear();
        current_ = rows_.isEmpty() ? -1 : qMin(at, int(rows_.size()) - 1);
        state_ = State::Browse;
        if (!quiet()) {
            Q_EMIT rowRemoved(at);
            Q_EMIT stateChanged(state_);
            Q_EMIT currentChanged(current_);
        }
        notifyDataChange(QString());
    } else if (state_ == State::Edit) {
        // Cancelling an edit restores the snapshot; in Browse, cancel does nothing.
        rows_[current_] = original_;
        original_.clear();
        recalc(current_);
        setState(State::Browse);
        if (!quiet())
            Q_EMIT rowChanged(current_);
        notifyDataChange(QString());
    }
}

void Dataset::remove()
{
    if (!isOpen())
        throw KestrovaError(QStringLiteral("The list is not open."));
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    // Any typing is discarded before the delete, so the delete statement binds the stored values.
    if (state_ == State::Edit) {
        rows_[current_] = original_;
        original_.clear();
        setState(State::Browse);
    }
    if (current_ < 0)
        throw KestrovaError(QStringLiteral("There is no row to delete."));
    if (deleteSql_.trimmed().isEmpty())
        throw KestrovaError(QStringLiteral("This list cannot be changed."));
    runModification(deleteSql_);
    const int at = current_;
    rows_.remove(at);
    // The row that followed takes over the index; removing the last of three rows moves current
    // from 2 to 1.
    current_ = rows_.isEmpty() ? -1 : qMin(at, int(rows_.size()) - 1);
    bof_ = eof_ = rows_.isEmpty();
    if (!quiet()) {
        Q_EMIT rowRemoved(at);
        Q_EMIT currentChanged(current_);
    }
    notifyDataChange(QString());
}

void Dataset::checkBrowseMode()
{
    // Every move, append and refresh passes through here, and errors from post propagate to the
    // caller.
    if (isEditing())
        post();
}

void Dataset::enableControls()
{
    // A call without a matching disable is ignored, and only the call that brings the count to
    // zero signals.
    if (controlsDisabled_ == 0)
        return;
    if (--controlsDisabled_ > 0)
        return;
    // A closed list only resets and reports its state, since it has no current row to report.
    if (!isOpen()) {
        Q_EMIT reset();
        Q_EMIT stateChanged(state_);
        return;
    }
    Q_EMIT reset();
    Q_EMIT stateChanged(state_);
    Q_EMIT currentChanged(current_);
    notifyDataChange(QString());
}
