/*
 * Prepares a Firebird DSQL statement once and runs it any number of times, turning Qt values into
 * bound parameters and fetched columns back into Qt values. The constructor describes the
 * parameters and result columns in two XSQLDA areas. It also lays out one buffer with null
 * indicators that every fetch writes into. For each run, run calls bind to fill the input area
 * from the values, then executes the statement. For a query it fetches row by row, and readRow
 * converts the shared output buffer after each fetch. Blob columns and parameters go through
 * readBlob and writeBlob in the caller's transaction.
 */
#include "platform/db/DirectStatement.h"

#include "platform/core/Error.h"
#include "platform/db/DirectTransaction.h"
#include "platform/db/FirebirdApi.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned short kDialect = SQL_DIALECT_V6;
// isc_put_segment takes at most this many bytes at once
constexpr int kSegmentBytes = 32 * 1024;

const QDate& dateBase()
{
    // Day zero of Firebird's date encoding: an ISC_DATE is the number of days since this date, so
    // 1858-11-18 is 1.
    static const QDate base(1858, 11, 17);
    return base;
}

ISC_DATE toDate(const QDate& d)
{
    return ISC_DATE(dateBase().daysTo(d));
}

ISC_TIME toTime(const QTime& t)
{
    // ISC_TIME counts tenths of a millisecond since midnight, so 00:00:01.500 is 1500 ms, which
    // gives 15000.
    return ISC_TIME(QTime(0, 0).msecsTo(t)) * 10;
}

QDate fromDate(ISC_DATE d)
{
    return dateBase().addDays(d);
}

QTime fromTime(ISC_TIME t)
{
    // Integer division drops the sub-millisecond tenths: 15007 becomes 1500 ms.
    return QTime(0, 0).addMSecs(int(t / 10));
}

// A text, date or time without a value is NULL, as Qt's drivers bind it.
bool isNullValue(const QVariant& v)
{
    if (v.isNull())
        return true;
    // Besides an invalid variant, a variant holding a null string, byte array, date, time or
    // datetime counts as null; an empty but non-null string does not.
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    default:
        return false;
    }
}

QByteArray textBytes(const QVariant& v)
{
    // A byte array is sent as it is; any other value is sent as the UTF-8 of its string form.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// A value of the type at the place (which the buffer does not align).
template <typename T> T raw(const char* data)
{
    // Copying instead of casting the pointer avoids a misaligned read from the byte buffer.
    T value{};
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T> QByteArray bytesOf(T value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

QMetaType metaTypeOf(short type, short scale)
{
    // The low bit of sqltype only flags a nullable column, so it is masked off: SQL_LONG|1 is
    // handled as SQL_LONG.
    switch (type & ~1) {
    case SQL_VARYING:
    case SQL_TEXT:
    case SQL_BLOB:
        return QMetaType(QMetaType::QString);
    case SQL_SHORT:
    case SQL_LONG:
        // A negative scale marks a fixed-point number, which is delivered as a double (see
        // readRow).
        return QMetaType(scale < 0 ? QMetaType::Double : QMetaType::Int);
    case SQL_INT64:
        return QMetaType(scale < 0 ? QMetaType::Double : QMetaType::LongLong);
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType(QMetaType::Double);
    case SQL_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case SQL_TYPE_DATE:
        return QMetaType(QMetaType::QDate);
    case SQL_TYPE_TIME:
        return QMetaType(QMetaType::QTime);
    case SQL_BOOLEAN:
        return QMetaType(QMetaType::Bool);
    default:
        return QMetaType();
    }
}

// The statement's type (isc_info_sql_stmt_select, ...).
int statementType(isc_stmt_handle* handle)
{
    ISC_STATUS_ARRAY status{};
    const char item = isc_info_sql_stmt_type;
    char buffer[16] = {};
    // The reply is the item byte, a 2-byte little-endian length, then the value in that many
    // bytes; any other first byte gives 0.
    if (isc_dsql_sql_info(status, handle, 1, &item, sizeof buffer, buffer))
        ThrowFirebirdStatus(status);
    if (buffer[0] != isc_info_sql_stmt_type)
        return 0;
    const short length = short(isc_vax_integer(buffer + 1, 2));
    return int(isc_vax_integer(buffer + 3, length));
}

QString readBlob(isc_db_handle attachment, isc_tr_handle* transaction, ISC_QUAD id)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, &attachment, transaction, &blob, &id, 0, nullptr))
        ThrowFirebirdStatus(status, QStringLiteral("Cannot read a text: "));
    QByteArray bytes;
    char chunk[kSegmentBytes];
    for (;;) {
        unsigned short got = 0;
        // A return of 0 means a whole segment was read and isc_segment means a partial one; both
        // append their bytes, and anything else ends the loop.
        const ISC_STATUS result = isc_get_segment(status, &blob, &got, sizeof chunk, chunk);
        if (result != 0 && result != isc_segment)
            break;
        bytes.append(chunk, got);
    }
    // Only end-of-blob counts as success; the error text is taken before closing, and the blob is
    // closed in both cases.
    const bool ended = status[1] == isc_segstr_eof;
    const QString failure = ended ? QString() : FirebirdStatusText(status);
    ISC_STATUS_ARRAY closing{};
    isc_close_blob(closing, &blob);
    if (!ended)
        throw KestrovaError(QStringLiteral("Cannot read a text: ") + failure);
    // The blob's bytes are taken as UTF-8 text.
    return QString::fromUtf8(bytes);
}

ISC_QUAD writeBlob(isc_db_handle attachment, isc_tr_handle* transaction, const QByteArray& bytes)
{
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    if (isc_create_blob2(status, &attachment, transaction, &blob, &id, 0, nullptr))
        ThrowFirebirdStatus(status, QStringLiteral("Cannot write a text: "));
    // The bytes are written in 32 KiB segments: 70000 bytes become segments of 32768, 32768 and
    // 4464. Empty input writes no segment and still yields an empty blob.
    for (qsizetype at = 0; at < bytes.size(); at += kSegmentBytes) {
        const auto length =
            static_cast<unsigned short>(qMin<qsizetype>(kSegmentBytes, bytes.size() - at));
        if (isc_put_segment(status, &blob, length, bytes.constData() + at)) {
            const QString failure = FirebirdStatusText(status);
            ISC_STATUS_ARRAY cancelling{};
            // Cancelling discards the partly written blob rather than leaving it half filled.
            isc_cancel_blob(cancelling, &blob);
            throw KestrovaError(QStringLiteral("Cannot write a text: ") + failure);
        }
    }
    if (isc_close_blob(status, &blob))
        ThrowFirebirdStatus(status, QStringLiteral("Cannot write a text: "));
    return id;
}

XSQLDA* newArea(short count)
{
    // At least one XSQLVAR is reserved, so an area can be passed even for zero columns; calloc
    // leaves sqld at 0 and every field zeroed.
    const short n = qMax<short>(count, 1);
    auto* area = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    if (!area)
        throw KestrovaError(QStringLiteral("Out of memory for a statement's values."));
    area->version = SQLDA_VERSION1;
    area->sqln = n;
    return area;
}

// A buffer's offsets are kept aligned for any of the values it holds.
qsizetype aligned(qsizetype offset)
{
    // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
    return (offset + 7) & ~qsizetype(7);
}
} // namespace

void DirectStatement::FreeArea::operator()(XSQLDA* area) const
{
    // The areas come from calloc in newArea, so they are released with free.
    std::free(area);
}

DirectStatement::DirectStatement(DirectTransaction& work, const QString& sql)
    : attachment_(work.attachment())
{
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_allocate_statement(status, &attachment_, &handle_))
        ThrowFirebirdStatus(status);
    // the handle is given back when the text is refused
    auto release = qScopeGuard([this] {
        ISC_STATUS_ARRAY freeing{};
        isc_dsql_free_statement(freeing, &handle_, DSQL_drop);
    });

    // The first describe uses a one-column area; prepare reports the real count in sqld, and a
    // larger area is then described again.
    output_.reset(newArea(1));
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_prepare(status, work.handle(), &handle_, 0, text.constData(), kDialect,
                         output_.get()))
        ThrowFirebirdStatus(status);
    if (output_->sqld > output_->sqln) {
        output_.reset(newArea(output_->sqld));
        if (isc_dsql_describe(status, &handle_, kDialect, output_.get()))
            ThrowFirebirdStatus(status);
    }
    // Parameters are described in the same two steps as the columns.
    input_.reset(newArea(1));
    if (isc_dsql_describe_bind(status, &handle_, kDialect, input_.get()))
        ThrowFirebirdStatus(status);
    if (input_->sqld > input_->sqln) {
        input_.reset(newArea(input_->sqld));
        if (isc_dsql_describe_bind(status, &handle_, kDialect, input_.get()))
            ThrowFirebirdStatus(status);
    }
    for (int i = 0; i < input_->sqld; ++i) {
        const XSQLVAR& v = input_->sqlvar[i];
        // The server's own description is kept apart, because bind overwrites sqltype, sqllen and
        // sqlscale in input_ on each run.
        parameters_.push_back({short(v.sqltype & ~1), v.sqllen, v.sqlscale, (v.sqltype & 1) != 0});
    }
    type_ = statementType(&handle_);

    // one buffer for the values of a row, each at its own aligned place
    qsizetype size = 0;
    std::vector<qsizetype> offsets;
    for (int i = 0; i < output_->sqld; ++i) {
        XSQLVAR& v = output_->sqlvar[i];
        offsets.push_back(size);
        // A VARYING column needs 2 more bytes for its length prefix: VARCHAR with sqllen 10 at
        // offset 0 takes 12, so the next column starts at 16.
        size = aligned(size + v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0));
        shape_.columns << QString::fromUtf8(v.aliasname, v.aliasname_length).toUpper();
        shape_.types << metaTypeOf(v.sqltype, v.sqlscale);
        shape_.lengths << v.sqllen;
    }
    // At least one byte is kept, so data() is valid even for a statement without columns.
    outputBuffer_.resize(qMax<qsizetype>(size, 1));
    outputNulls_.assign(size_t(output_->sqld), 0);
    for (int i = 0; i < output_->sqld; ++i) {
        // The sqlvars point into outputBuffer_ and outputNulls_, so neither may be resized after
        // this, and each fetch overwrites the previous row.
        output_->sqlvar[i].sqldata = outputBuffer_.data() + offsets[size_t(i)];
        output_->sqlvar[i].sqlind = &outputNulls_[size_t(i)];
    }
    release.dismiss();
}

DirectStatement::~DirectStatement()
{
    ISC_STATUS_ARRAY status{};
    // a connection already closed took the statement with it
    if (handle_)
        isc_dsql_free_statement(status, &handle_, DSQL_drop);
}

void DirectStatement::bind(DirectTransaction& work, const QVariantList& values,
                           std::vector<QByteArray>& buffers)
{
    // The value count must match the number of "?" marks exactly.
    if (values.size() != qsizetype(parameters_.size()))
        throw KestrovaError(QStringLiteral("The statement takes %1 values, %2 were given.")
                                .arg(parameters_.size())
                                .arg(values.size()));
    // The caller's vector owns the bytes that sqldata points to, so it must outlive the execute
    // call in run.
    buffers.reserve(values.size() + 1);
    // Every indicator starts at 0, meaning not null; only null values set -1 below.
    inputNulls_.assign(parameters_.size(), 0);
    for (int i = 0; i < int(parameters_.size()); ++i) {
        XSQLVAR& v = input_->sqlvar[i];
        const Described& described = parameters_[size_t(i)];
        const QVariant& value = values[i];
        // Values are sent unscaled, and the server converts them to the parameter's scale.
        v.sqlscale = 0;
        const bool isText =
            value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
        // A null text bound to a NOT NULL parameter is not sent as NULL: it falls through and
        // becomes empty text, so QString() gives a VARYING of length 0.
        if (isNullValue(value) && (described.nullable || !isText)) {
            v.sqltype = short(described.type | 1);
            v.sqllen = described.length;
            v.sqlscale = described.scale;
            // A NULL still gets a zeroed buffer of the described length plus a 2-byte prefix, with
            // the server's type, length and scale.
            buffers.emplace_back(qMax<int>(described.length, 1) + 2, '\0');
            v.sqldata = buffers.back().data();
            inputNulls_[size_t(i)] = -1;
            v.sqlind = &inputNulls_[size_t(i)];
            continue;
        }
        QByteArray data;
        // A blob parameter takes any value as text, written as a new blob in this transaction; its
        // id is what gets bound.
        if (described.type == SQL_BLOB) {
            v.sqltype = SQL_BLOB | 1;
            data = bytesOf(writeBlob(attachment_, work.handle(), textBytes(value)));
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                // A bool is sent as BOOLEAN only to a BOOLEAN parameter; otherwise it falls
                // through and is sent as the integer 0 or 1.
                if (described.type == SQL_BOOLEAN) {
                    v.sqltype = SQL_BOOLEAN | 1;
                    data = bytesOf<FB_BOOLEAN>(value.toBool() ? FB_TRUE : FB_FALSE);
                    break;
                }
                [[fallthrough]];
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                v.sqltype = SQL_INT64 | 1;
                data = bytesOf<ISC_INT64>(value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                v.sqltype = SQL_DOUBLE | 1;
                data = bytesOf<double>(value.toDouble());
                break;
            case QMetaType::QDate:
                v.sqltype = SQL_TYPE_DATE | 1;
                data = bytesOf(toDate(value.toDate()));
                break;
            case QMetaType::QTime:
                v.sqltype = SQL_TYPE_TIME | 1;
                data = bytesOf(toTime(value.toTime()));
                break;
            case QMetaType::QDateTime: {
                const QDateTime when = value.toDateTime();
                v.sqltype = SQL_TIMESTAMP | 1;
                data = bytesOf(ISC_TIMESTAMP{toDate(when.date()), toTime(when.time())});
                break;
            }
            default: {
                // Every other type, text included, is sent as VARYING UTF-8.
                const QByteArray text = textBytes(value);
                // The 2-byte prefix plus 32765 bytes makes 32767, the largest value a short sqllen
                // can hold.
                if (text.size() > 32765)
                    throw KestrovaError(
                        QStringLiteral("A value of %1 bytes is too long for the statement.")
                            .arg(text.size()));
                v.sqltype = SQL_VARYING | 1;
                // The length prefix is a native short, followed by the text bytes.
                data = bytesOf<short>(short(text.size())) + text;
                break;
            }
            }
        }
        // For VARYING, sqllen excludes the prefix: "abc" gives 5 bytes of data and sqllen 3.
        v.sqllen = short(v.sqltype == (SQL_VARYING | 1) ? data.size() - 2 : data.size());
        buffers.push_back(std::move(data));
        v.sqldata = buffers.back().data();
        v.sqlind = &inputNulls_[size_t(i)];
    }
}

QVariantList DirectStatement::readRow(DirectTransaction& work)
{
    QVariantList row;
    row.reserve(output_->sqld);
    for (int i = 0; i < output_->sqld; ++i) {
        const XSQLVAR& v = output_->sqlvar[i];
        const char* data = v.sqldata;
        const QMetaType type = shape_.types[i];
        // A NULL column gives a null QVariant of the column's declared type, not an invalid one.
        if ((v.sqltype & 1) && *v.sqlind < 0) {
            row << QVariant(type);
            continue;
        }
        // For a scale of -2, a stored 12345 becomes 123.45; a scale of 0 or more keeps the
        // integer.
        const double scale = std::pow(10.0, v.sqlscale);
        const auto number = [&](auto raw) {
            return v.sqlscale < 0 ? QVariant(double(raw) * scale) : QVariant(raw);
        };
        switch (v.sqltype & ~1) {
        case SQL_VARYING:
            // The first two bytes hold the actual length of the text.
            row << QString::fromUtf8(data + 2, raw<short>(data));
            break;
        case SQL_TEXT:
            // A CHAR column is read at its full declared length, trailing padding included.
            row << QString::fromUtf8(data, v.sqllen);
            break;
        case SQL_SHORT:
            row << number(int(raw<short>(data)));
            break;
        case SQL_LONG:
            row << number(int(raw<ISC_LONG>(data)));
            break;
        case SQL_INT64:
            row << number(qint64(raw<ISC_INT64>(data)));
            break;
        case SQL_FLOAT:
            row << double(raw<float>(data));
            break;
        case SQL_DOUBLE:
            row << raw<double>(data);
            break;
        case SQL_TYPE_DATE:
            row << fromDate(raw<ISC_DATE>(data));
            break;
        case SQL_TYPE_TIME:
            row << fromTime(raw<ISC_TIME>(data));
            break;
        case SQL_TIMESTAMP: {
            const auto stamp = raw<ISC_TIMESTAMP>(data);
            row << QDateTime(fromDate(stamp.timestamp_date), fromTime(stamp.timestamp_time));
            break;
        }
        case SQL_BOOLEAN:
            row << (raw<FB_BOOLEAN>(data) != FB_FALSE);
            break;
        case SQL_BLOB:
            // Each blob is read separately in the caller's transaction while its row is converted.
            row << readBlob(attachment_, work.handle(), raw<ISC_QUAD>(data));
            break;
        default:
            row << QVariant();
            break;
        }
    }
    return row;
}

ResultRows DirectStatement::run(DirectTransaction& work, const QVariantList& values)
{
    std::vector<QByteArray> buffers;
    bind(work, values, buffers);
    // A statement without parameters is executed with no input area.
    XSQLDA* input = parameters_.empty() ? nullptr : input_.get();
    ISC_STATUS_ARRAY status{};
    // Result starts as a copy of the column shape; rows are appended to it.
    ResultRows result = shape_;
    if (type_ == isc_info_sql_stmt_exec_procedure) {
        // EXECUTE PROCEDURE returns at most one output row directly through execute2, without a
        // cursor to fetch from.
        if (isc_dsql_execute2(status, work.handle(), &handle_, kDialect, input,
                              output_->sqld > 0 ? output_.get() : nullptr))
            ThrowFirebirdStatus(status);
        if (output_->sqld > 0)
            result.rows << readRow(work);
        return result;
    }
    if (isc_dsql_execute(status, work.handle(), &handle_, kDialect, input))
        ThrowFirebirdStatus(status);
    // Statements that are neither queries nor procedure calls return the column shape with no
    // rows.
    if (type_ != isc_info_sql_stmt_select && type_ != isc_info_sql_stmt_select_for_upd)
        return result;
    // the cursor is closed whatever happens, so that the next run may open it
    const auto close = qScopeGuard([this] {
        ISC_STATUS_ARRAY closing{};
        isc_dsql_free_statement(closing, &handle_, DSQL_close);
    });
    for (;;) {
        const ISC_STATUS fetched = isc_dsql_fetch(status, &handle_, kDialect, output_.get());
        // 100 is the fetch status for "no more rows".
        if (fetched == 100)
            break;
        // a row the server cannot deliver is an error, never a shorter result
        if (fetched != 0)
            ThrowFirebirdStatus(status);
        result.rows << readRow(work);
    }
    return result;
}
