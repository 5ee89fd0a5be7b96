// Reading and writing the rowset XML document in which result sets travel
// from the laboratory and in which the program keeps its own exports.

#include "platform/core/Error.h"
#include "platform/data/MemTable.h"
#include "platform/data/TableFilter.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <map>
#include <pugixml.hpp>
#include <sstream>

namespace {
const char* const kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
const char* const kTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
const char* const kRowsetNs = "urn:schemas-microsoft-com:rowset";
const char* const kRowNs = "#RowsetSchema";

// Every structural failure while reading ends here with the same message, so the caller cannot
// tell which check failed.
[[noreturn]] void invalidDocument()
{
    throw KestrovaError(QStringLiteral("Invalid XML document"));
}

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

// ---- type names

struct TypeName
{
    const char* type;
    const char* dbtype; // nullptr: none
};

// Maps a field type to the dt:type name written in the schema, plus an rs:dbtype where a name is
// shared. String and WideString both write string, and only String carries dbtype str, which
// fieldType reads back as String.
TypeName typeName(const MemField& f)
{
    switch (f.type) {
    case FieldType::String:
        return {"string", "str"};
    case FieldType::WideString:
        return {"string", nullptr};
    case FieldType::Int8:
        return {"i1", nullptr};
    case FieldType::Int16:
        return {"i2", nullptr};
    case FieldType::Int32:
        return {"int", nullptr};
    case FieldType::Int64:
        return {"i8", nullptr};
    case FieldType::UInt8:
        return {"ui1", nullptr};
    case FieldType::UInt16:
        return {"ui2", nullptr};
    case FieldType::UInt32:
        return {"ui4", nullptr};
    case FieldType::UInt64:
        return {"ui8", nullptr};
    case FieldType::Float:
        return {"r4", nullptr};
    case FieldType::Double:
        return {"float", nullptr};
    case FieldType::Currency:
        return {"number", "currency"};
    case FieldType::Numeric:
        return {"number", "numeric"};
    case FieldType::Boolean:
        return {"boolean", nullptr};
    case FieldType::Date:
        return {"date", nullptr};
    case FieldType::Time:
        return {"time", nullptr};
    case FieldType::DateTime:
        return {"datetime", "variantdate"};
    case FieldType::Binary:
        return {"bin.hex", nullptr};
    case FieldType::Guid:
        return {"uuid", nullptr};
    }
    // Reached only for a value outside the listed cases; it is written as string with no dbtype,
    // which reads back as WideString.
    return {"string", nullptr};
}

std::optional<FieldType> fieldType(QString type, QString dbtype)
{
    type = type.toLower();
    dbtype = dbtype.toLower();
    static const QHash<QString, FieldType> plain = {
        {QStringLiteral("i1"), FieldType::Int8},
        {QStringLiteral("i2"), FieldType::Int16},
        {QStringLiteral("int"), FieldType::Int32},
        {QStringLiteral("i4"), FieldType::Int32},
        {QStringLiteral("i8"), FieldType::Int64},
        {QStringLiteral("ui1"), FieldType::UInt8},
        {QStringLiteral("ui2"), FieldType::UInt16},
        {QStringLiteral("ui4"), FieldType::UInt32},
        {QStringLiteral("ui8"), FieldType::UInt64},
        {QStringLiteral("r4"), FieldType::Float},
        {QStringLiteral("r8"), FieldType::Double},
        {QStringLiteral("float"), FieldType::Double},
        {QStringLiteral("boolean"), FieldType::Boolean},
        {QStringLiteral("date"), FieldType::Date},
        {QStringLiteral("time"), FieldType::Time},
        {QStringLiteral("time.tz"), FieldType::Time},
        {QStringLiteral("datetime"), FieldType::DateTime},
        {QStringLiteral("datetime.tz"), FieldType::DateTime},
        {QStringLiteral("bin.hex"), FieldType::Binary},
        {QStringLiteral("bin.base64"), FieldType::Binary},
        {QStringLiteral("uuid"), FieldType::Guid},
    };
    if (type == QLatin1String("string"))
        return dbtype == QLatin1String("str") ? FieldType::String : FieldType::WideString;
    if (type == QLatin1String("number"))
        return dbtype == QLatin1String("currency") ? FieldType::Currency : FieldType::Numeric;
    const auto it = plain.find(type);
    if (it == plain.end())
        return std::nullopt;
    return *it;
}

// ---- values as text

QString numberText(double d)
{
    // Ten fixed decimals are written, then trailing zeros and a bare point are cut. For example,
    // 2.5 gives 2.5000000000 and then 2.5, and 20 gives 20.0000000000 and then 20, since the point
    // stops the chopping. A tiny negative value ends as -0 and becomes 0.
    QString s = QString::number(d, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString valueText(const QVariant& v, FieldType type)
{
    // Dates and times are written without zone or fractions of a second, a Date as midnight of its
    // day, and binary as upper-case hex; any other type uses QVariant::toString.
    switch (type) {
    case FieldType::Float:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Numeric:
        return numberText(v.toDouble());
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
        const QDate d = v.toDate();
        return QString::asprintf("%04d-%02d-%02dT00:00:00", d.year(), d.month(), d.day());
    }
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(),
                                 t.hour(), t.minute(), t.second());
    }
    case FieldType::Time: {
        const QTime t = v.toTime();
        return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    }
    case FieldType::Binary:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}

QVariant valueFromText(const QString& text, FieldType type)
{
    if (type == FieldType::Binary) {
        // bin.hex; a document from elsewhere may also carry base64
        return QByteArray::fromHex(text.toLatin1());
    }
    // A time may arrive as a full date and time; only the part after the T reaches
    // MemTable::convert, so a value ending in T08:15:00 reads as 08:15:00.
    if (type == FieldType::Time) {
        const int t = text.indexOf(QLatin1Char('T'));
        return MemTable::convert(t >= 0 ? text.mid(t + 1) : text, type);
    }
    return MemTable::convert(text, type);
}

bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QChar c0 = name[0];
    if (!(c0.isLetter() || c0 == QLatin1Char('_')))
        return false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
              c == QLatin1Char('.')))
            return false;
    }
    return true;
}

// Prefixes the document binds to the four rowset namespaces.
struct Prefixes
{
    std::string s = "s", dt = "dt", rs = "rs", z = "z";

    std::string name(const std::string& prefix, const char* local) const
    {
        return prefix.empty() ? std::string(local) : prefix + ":" + local;
    }
};

Prefixes readPrefixes(const pugi::xml_node& root)
{
    Prefixes p;
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::string name = a.name();
        // Only xmlns: declarations on the root count; a plain default namespace or a declaration
        // on an inner element leaves the default prefix in place.
        if (name.rfind("xmlns:", 0) != 0)
            continue;
        const std::string prefix = name.substr(6);
        const std::string uri = a.value();
        if (uri == kSchemaNs)
            p.s = prefix;
        else if (uri == kTypeNs)
            p.dt = prefix;
        else if (uri == kRowsetNs)
            p.rs = prefix;
        else if (uri == kRowNs)
            p.z = prefix;
    }
    return p;
}

bool looksLikeXml(const QByteArray& bytes)
{
    // Only the first 16 bytes are checked, after any UTF-8 byte-order mark, and without regard to
    // case: "<XML" and "<?xml version" pass, while leading blanks are rejected before parsing.
    QByteArray head = bytes.left(16);
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    head = head.toLower();
    return head.startsWith("<xml") || head.startsWith("<?xml");
}

} // namespace

// Reads the schema first, one MemField per AttributeType in document order, then every row. The
// table's fields and rows are replaced only after the whole document is read, so a document
// rejected part way leaves the table as it was.
void MemTable::loadDocument(QByteArray document)
{
    if (!looksLikeXml(document))
        invalidDocument();
    pugi::xml_document doc;
    // Whitespace inside attribute values is kept as written.
    const unsigned options = pugi::parse_default & ~pugi::parse_wconv_attribute;
    // The tree is made inside the text itself, which this call owns (a
    // text handed over by std::move is not copied): a large catalogue is
    // not held twice while its rows are read.
    if (!doc.load_buffer_inplace(document.data(), size_t(document.size()), options,
                                 pugi::encoding_auto))
        invalidDocument();
    const pugi::xml_node root = doc.document_element();
    if (QString::fromUtf8(root.name()).compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        invalidDocument();
    const Prefixes p = readPrefixes(root);
    // A missing Schema gives an empty node whose children are empty too, so both cases end at the
    // ElementType check.
    const pugi::xml_node schema = root.child(p.name(p.s, "Schema").c_str());
    const pugi::xml_node elementType = schema.child(p.name(p.s, "ElementType").c_str());
    if (!elementType)
        invalidDocument();

    QVector<MemField> fields;
    std::map<std::string, int> attributeColumn;
    // The range keeps a pointer to the name: the name must outlive the loop.
    const std::string attributeTypeName = p.name(p.s, "AttributeType");
    for (const pugi::xml_node& attr : elementType.children(attributeTypeName.c_str())) {
        const std::string schemaName = attr.attribute("name").value();
        const pugi::xml_attribute ownName = attr.attribute(p.name(p.rs, "name").c_str());
        MemField f;
        f.name = fromUtf8(ownName ? ownName.value() : schemaName.c_str());
        const pugi::xml_node dtype = attr.child(p.name(p.s, "datatype").c_str());
        const auto type =
            fieldType(fromUtf8(dtype.attribute(p.name(p.dt, "type").c_str()).value()),
                      fromUtf8(dtype.attribute(p.name(p.rs, "dbtype").c_str()).value()));
        // An absent datatype node yields empty attribute texts, so fieldType already gives nothing
        // in that case.
        if (!dtype || !type || schemaName.empty())
            invalidDocument();
        f.type = *type;
        const long long maxLength = dtype.attribute(p.name(p.dt, "maxLength").c_str()).as_llong(0);
        // A maxLength of 2147483647 or rs:long marks a long column, which is stored with size 0;
        // maxLength 40 gives size 40, and an absent maxLength gives 0.
        f.isLong = dtype.attribute(p.name(p.rs, "long").c_str()).as_bool(false) ||
                   maxLength >= 2147483647LL;
        f.size = f.isLong ? 0 : int(maxLength);
        f.nullable = attr.attribute(p.name(p.rs, "nullable").c_str()).as_bool(false) ||
                     dtype.attribute(p.name(p.rs, "maybenull").c_str()).as_bool(true);
        f.writable = attr.attribute(p.name(p.rs, "writeunknown").c_str()).as_bool(false);
        f.precision = dtype.attribute(p.name(p.rs, "precision").c_str()).as_int(0);
        f.scale = dtype.attribute(p.name(p.rs, "scale").c_str()).as_int(0);
        // A repeated schema name points the map at the later column, so row values with that name
        // fill only the later one.
        attributeColumn[schemaName] = int(fields.size());
        fields.append(f);
    }
    if (fields.isEmpty())
        invalidDocument();

    QVector<QVariantList> rows;
    const pugi::xml_node data = root.child(p.name(p.rs, "data").c_str());
    const std::string rowName = p.name(p.z, "row");
    // Rows may also sit inside rs:insert blocks of a document saved with
    // pending changes.
    const auto readRow = [&](const pugi::xml_node& node) {
        // Each row starts with one invalid QVariant per field, and attributes missing from the row
        // stay invalid; attributes that name no schema column are skipped.
        QVariantList row(fields.size());
        for (const pugi::xml_attribute& a : node.attributes()) {
            const auto it = attributeColumn.find(a.name());
            if (it == attributeColumn.end())
                continue;
            row[it->second] = valueFromText(fromUtf8(a.value()), fields[it->second].type);
        }
        rows.append(row);
    };
    // Children of rs:data that are not rows are searched one level deep, so rows inside insert
    // blocks keep their document order; a missing rs:data gives an empty node and no rows.
    for (const pugi::xml_node& node : data.children()) {
        if (rowName == node.name()) {
            readRow(node);
        } else {
            for (const pugi::xml_node& inner : node.children(rowName.c_str()))
                readRow(inner);
        }
    }

    clear();
    fields_ = fields;
    rows_ = rows;
    invalidate();
    current_ = -1;
}

namespace {
// The document text is written directly: attributes in apostrophes, two
// blanks of indentation per level, characters below 32 as references so
// that line breaks inside values survive a reading.
void appendEscaped(QByteArray& out, const QByteArray& text)
{
    // Works on UTF-8 bytes: the bytes of multi-byte characters are all 128 or more and pass
    // unchanged. Only &, < and the apostrophe that delimits values are escaped, while > and the
    // double quote stay as they are.
    for (const char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // A byte below 32 is written as its decimal number, so LF (10) becomes &#10;.
            if (static_cast<unsigned char>(ch) < 32) {
                out += "&#";
                out += QByteArray::number(int(static_cast<unsigned char>(ch)));
                out += ';';
            } else {
                out += ch;
            }
        }
    }
}

struct XmlOut
{
    QByteArray out;

    void attr(const char* name, const QByteArray& value)
    {
        out += ' ';
        out += name;
        out += "='";
        appendEscaped(out, value);
        out += '\'';
    }
    void attr(const char* name, const char* value) { attr(name, QByteArray(value)); }
    void attr(const char* name, int value) { attr(name, QByteArray::number(value)); }
};
} // namespace

// Writes the schema, one AttributeType per field in field order with rs:number counting from 1,
// then one z:row per row, all as UTF-8 bytes.
QByteArray MemTable::toDocument() const
{
    XmlOut x;
    QByteArray& out = x.out;
    out.reserve(1024 + rows_.size() * fields_.size() * 16);
    out += "<xml";
    x.attr("xmlns:s", kSchemaNs);
    x.attr("xmlns:dt", kTypeNs);
    x.attr("xmlns:rs", kRowsetNs);
    x.attr("xmlns:z", kRowNs);
    out += ">\n  <s:Schema id='RowsetSchema'>\n"
           "    <s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n";

    QVector<QByteArray> attributeNames;
    for (int i = 0; i < fields_.size(); ++i) {
        const MemField& f = fields_[i];
        const bool plainName = isXmlName(f.name);
        // A name that is not a valid XML name is written as c plus its index, such as c3 for the
        // fourth field, and kept in rs:name for loadDocument.
        const QByteArray name =
            plainName ? f.name.toUtf8() : QByteArray("c") + QByteArray::number(i);
        attributeNames.append(name);
        out += "      <s:AttributeType";
        x.attr("name", name);
        if (!plainName)
            x.attr("rs:name", f.name.toUtf8());
        x.attr("rs:number", i + 1);
        if (f.nullable)
            x.attr("rs:nullable", "true");
        if (f.writable)
            x.attr("rs:writeunknown", "true");
        out += ">\n        <s:datatype";
        const TypeName t = typeName(f);
        x.attr("dt:type", t.type);
        // fixed declares a fixed byte length, plus the precision when it is above zero. sized
        // writes the field's size, or marks the column long with the largest length when it is
        // long or has no size above zero.
        const auto fixed = [&](int bytes, int precision) {
            x.attr("dt:maxLength", bytes);
            if (precision > 0)
                x.attr("rs:precision", precision);
            x.attr("rs:fixedlength", "true");
        };
        const auto sized = [&] {
            if (f.isLong || f.size <= 0) {
                x.attr("dt:maxLength", "2147483647");
                x.attr("rs:long", "true");
            } else {
                x.attr("dt:maxLength", f.size);
            }
        };
        // Currency and Numeric write an rs:dbtype because both are number, and the dbtype is what
        // fieldType uses to tell them apart on reading.
        switch (f.type) {
        case FieldType::String:
        case FieldType::WideString:
            if (t.dbtype)
                x.attr("rs:dbtype", t.dbtype);
            sized();
            break;
        case FieldType::Binary:
            sized();
            break;
        case FieldType::Int8:
        case FieldType::UInt8:
            fixed(1, 3);
            break;
        case FieldType::Int16:
        case FieldType::UInt16:
            fixed(2, 5);
            break;
        case FieldType::Int32:
        case FieldType::UInt32:
            fixed(4, 10);
            break;
        case FieldType::Int64:
        case FieldType::UInt64:
            fixed(8, 19);
            break;
        case FieldType::Float:
            fixed(4, 7);
            break;
        case FieldType::Double:
            fixed(8, 15);
            break;
        case FieldType::Currency:
            x.attr("rs:dbtype", "currency");
            fixed(8, 19);
            break;
        case FieldType::Numeric:
            x.attr("rs:dbtype", "numeric");
            x.attr("dt:maxLength", 19);
            x.attr("rs:scale", f.scale);
            // A Numeric with no precision above zero is declared with 18 digits; the scale is
            // written even when it is 0.
            x.attr("rs:precision", f.precision > 0 ? f.precision : 18);
            x.attr("rs:fixedlength", "true");
            break;
        case FieldType::Boolean:
            fixed(2, 0);
            break;
        case FieldType::Date:
        case FieldType::Time:
            fixed(6, 0);
            break;
        case FieldType::DateTime:
            x.attr("rs:dbtype", "variantdate");
            fixed(16, 0);
            break;
        case FieldType::Guid:
            fixed(16, 0);
            break;
        }
        if (!f.nullable)
            x.attr("rs:maybenull", "false");
        out += " />\n      </s:AttributeType>\n";
    }
    out += "      <s:extends type='rs:rowbase' />\n    </s:ElementType>\n  </s:Schema>\n";

    // An empty table still writes an empty rs:data element, which loadDocument reads as no rows.
    if (rows_.isEmpty()) {
        out += "  <rs:data />\n</xml>\n";
        return out;
    }
    out += "  <rs:data>\n";
    for (const QVariantList& row : rows_) {
        out += "    <z:row";
        for (int i = 0; i < fields_.size(); ++i) {
            const QVariant& v = row[i];
            // Invalid and null values write no attribute, and loadDocument reads a missing
            // attribute back as an invalid QVariant.
            if (!v.isValid() || v.isNull())
                continue;
            out += ' ';
            out += attributeNames[i];
            out += "='";
            const FieldType type = fields_[i].type;
            // A LongLong value is written as a whole number whatever the column type, except
            // Boolean, which needs True or False through valueText.
            if (v.typeId() == QMetaType::LongLong && type != FieldType::Boolean)
                out += QByteArray::number(v.toLongLong());
            else
                appendEscaped(out, valueText(v, type).toUtf8());
            out += '\'';
        }
        out += " />\n";
    }
    out += "  </rs:data>\n</xml>\n";
    return out;
}

void MemTable::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The bytes read are handed over whole, so loadDocument's in-place parse works on this one
    // copy.
    loadDocument(file.readAll());
}

void MemTable::saveToFile(const QString& path) const
{
    QSaveFile file(path);
    const QByteArray bytes = toDocument();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw KestrovaError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}
