#include "platform/data/MemTable.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
MemField fieldOf(const QSqlField& f)
{
    MemField m;
    m.name = f.name();
    m.nullable = f.requiredStatus() != QSqlField::Required;
    switch (f.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
        m.type = FieldType::Int16;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        m.type = FieldType::Int32;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        m.type = FieldType::Int64;
        break;
    case QMetaType::Float:
        m.type = FieldType::Float;
        break;
    case QMetaType::Double:
        m.type = FieldType::Double;
        break;
    case QMetaType::Bool:
        m.type = FieldType::Boolean;
        break;
    case QMetaType::QDate:
        m.type = FieldType::Date;
        break;
    case QMetaType::QTime:
        m.type = FieldType::Time;
        break;
    case QMetaType::QDateTime:
        m.type = FieldType::DateTime;
        break;
    case QMetaType::QByteArray:
        m.type = FieldType::Binary;
        m.isLong = true;
        break;
    default:
        m.type = FieldType::String;
        m.size = f.length() > 0 ? f.length() : 0;
        m.isLong = f.length() <= 0 || f.length() > 32765;
        if (m.isLong)
            m.size = 0;
        break;
    }
    return m;
}

// The driver reads a BLOB in chunks into one buffer and hands that buffer
// over with its whole capacity (tens of kilobytes for a few bytes of text).
// A table keeps thousands of such values, so each keeps a copy of its bytes
// alone.
QVariant ownBytes(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}
} // namespace

MemTable MemTable::fromQuery(QSqlQuery& query)
{
    MemTable table;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        table.addField(fieldOf(record.field(i)));
    const int columns = record.count();
    // Values of the query already carry the columns' types: only whole
    // numbers are widened, and empty values become nulls.
    while (query.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            const QVariant v = query.value(i);
            if (!v.isValid() || v.isNull()) {
                values.append(QVariant());
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::QByteArray:
                values.append(convert(ownBytes(v.toByteArray()), table.fields_[i].type));
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
                values.append(v.toLongLong());
                break;
            default:
                values.append(convert(v, table.fields_[i].type));
            }
        }
        table.rows_.append(values);
    }
    table.first();
    return table;
}
