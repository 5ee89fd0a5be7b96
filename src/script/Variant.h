#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace script {

// The subtypes of a value, numbered as the language's VarType function
// reports them.
enum class VarType : std::uint16_t
{
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Byte = 17,
    Array = 8204, // an array of variants
    Ref = 0x4000, // internal: a by-reference parameter slot pointing at the caller's variable
};

class Variant;
class ScriptObject;

// The storage of an array value: the elements in one block, the first index
// varying fastest... last index fastest, with each dimension's size.
struct ArrayData
{
    std::vector<Variant> items;
    std::vector<std::int32_t> sizes; // elements per dimension; lower bounds are always 0
    bool fixed = false;              // declared with Dim a(n): ReDim is not allowed

    std::size_t flatIndex(const std::int32_t* indices, std::size_t count) const;
};

// GCC cannot follow the union's tag through the moves below and warns of
// members that the tag says are set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// A value of the language: Empty, Null, the numeric subtypes, Date,
// String, Boolean, arrays and objects (the Err object and Nothing). One
// tagged union: numbers copy as plain bytes, strings and arrays share their
// data.
class Variant
{
public:
    Variant() noexcept : type_(VarType::Empty), c_(0) {}
    explicit Variant(const QString& s) : type_(VarType::String) { new (&s_) QString(s); }
    explicit Variant(QString&& s) noexcept : type_(VarType::String)
    {
        new (&s_) QString(std::move(s));
    }
    Variant(const Variant& o) : type_(o.type_) { copyFrom(o); }
    Variant(Variant&& o) noexcept : type_(o.type_) { moveFrom(std::move(o)); }
    Variant& operator=(const Variant& o)
    {
        if (this != &o) {
            Variant copy(o);
            destroy();
            type_ = copy.type_;
            moveFrom(std::move(copy));
        }
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept
    {
        if (this != &o) {
            destroy();
            type_ = o.type_;
            moveFrom(std::move(o));
        }
        return *this;
    }
    ~Variant() { destroy(); }

    static Variant null()
    {
        Variant v;
        v.type_ = VarType::Null;
        return v;
    }
    static Variant boolean(bool b)
    {
        Variant v;
        v.type_ = VarType::Boolean;
        v.b_ = b;
        return v;
    }
    static Variant integer(std::int32_t i) { return whole(VarType::Integer, i); }
    static Variant byteValue(std::int32_t i) { return whole(VarType::Byte, i); }
    static Variant longValue(std::int32_t i) { return whole(VarType::Long, i); }
    static Variant doubleValue(double d) { return real(VarType::Double, d); }
    static Variant single(double d)
    {
        return real(VarType::Single, static_cast<double>(static_cast<float>(d)));
    }
    static Variant date(double serial) { return real(VarType::Date, serial); }
    // scaled by 10000
    static Variant currency(std::int64_t scaled)
    {
        Variant v;
        v.type_ = VarType::Currency;
        v.c_ = scaled;
        return v;
    }
    static Variant string(QString s) { return Variant(std::move(s)); }
    static Variant array(std::shared_ptr<ArrayData> a)
    {
        Variant v;
        v.type_ = VarType::Array;
        new (&v.arr_) std::shared_ptr<ArrayData>(std::move(a));
        return v;
    }
    static Variant object(std::shared_ptr<ScriptObject> o)
    {
        Variant v;
        v.type_ = VarType::Object;
        new (&v.obj_) std::shared_ptr<ScriptObject>(std::move(o));
        return v;
    }
    static Variant nothing() { return object(nullptr); }
    static Variant reference(Variant* target)
    {
        Variant v;
        v.type_ = VarType::Ref;
        v.ref_ = target;
        return v;
    }

    VarType type() const noexcept { return type_; }
    bool isEmpty() const noexcept { return type_ == VarType::Empty; }
    bool isNull() const noexcept { return type_ == VarType::Null; }
    bool isString() const noexcept { return type_ == VarType::String; }
    bool isArray() const noexcept { return type_ == VarType::Array; }
    bool isObject() const noexcept { return type_ == VarType::Object; }
    bool isRef() const noexcept { return type_ == VarType::Ref; }
    // Integer, Long, Single, Double, Currency, Byte, Boolean or Date
    bool isNumeric() const noexcept;

    bool boolValue() const noexcept { return b_; }
    std::int32_t intValue() const noexcept { return l_; }
    double realValue() const noexcept { return d_; }
    std::int64_t currencyValue() const noexcept { return c_; }
    // The text of a String; an empty text for any other subtype.
    const QString& stringValue() const noexcept
    {
        return type_ == VarType::String ? s_ : emptyString();
    }
    const std::shared_ptr<ArrayData>& arrayValue() const noexcept
    {
        return type_ == VarType::Array ? arr_ : noArray();
    }
    const std::shared_ptr<ScriptObject>& objectValue() const noexcept
    {
        return type_ == VarType::Object ? obj_ : noObject();
    }
    Variant* target() const noexcept { return ref_; }

    // The slot a variable's load and store go to: the caller's variable for
    // a by-reference parameter, the slot itself otherwise.
    Variant& deref() noexcept { return type_ == VarType::Ref ? *ref_ : *this; }
    const Variant& deref() const noexcept { return type_ == VarType::Ref ? *ref_ : *this; }

    // Arrays are values: assigning one to a variable copies its elements.
    Variant copyForAssignment() const;

private:
    static Variant whole(VarType t, std::int32_t i)
    {
        Variant v;
        v.type_ = t;
        v.l_ = i;
        return v;
    }
    static Variant real(VarType t, double d)
    {
        Variant v;
        v.type_ = t;
        v.d_ = d;
        return v;
    }
    static const QString& emptyString();
    static const std::shared_ptr<ArrayData>& noArray();
    static const std::shared_ptr<ScriptObject>& noObject();

    void copyFrom(const Variant& o)
    {
        switch (type_) {
        case VarType::String:
            new (&s_) QString(o.s_);
            break;
        case VarType::Array:
            new (&arr_) std::shared_ptr<ArrayData>(o.arr_);
            break;
        case VarType::Object:
            new (&obj_) std::shared_ptr<ScriptObject>(o.obj_);
            break;
        default:
            c_ = o.c_;
            break;
        }
    }
    void moveFrom(Variant&& o) noexcept
    {
        switch (type_) {
        case VarType::String:
            new (&s_) QString(std::move(o.s_));
            o.s_.~QString();
            break;
        case VarType::Array:
            new (&arr_) std::shared_ptr<ArrayData>(std::move(o.arr_));
            o.arr_.~shared_ptr();
            break;
        case VarType::Object:
            new (&obj_) std::shared_ptr<ScriptObject>(std::move(o.obj_));
            o.obj_.~shared_ptr();
            break;
        default:
            c_ = o.c_;
            break;
        }
        o.type_ = VarType::Empty;
        o.c_ = 0;
    }
    void destroy() noexcept
    {
        switch (type_) {
        case VarType::String:
            s_.~QString();
            break;
        case VarType::Array:
            arr_.~shared_ptr();
            break;
        case VarType::Object:
            obj_.~shared_ptr();
            break;
        default:
            break;
        }
    }

    VarType type_;
    union {
        std::int32_t l_;
        bool b_;
        double d_;
        std::int64_t c_;
        Variant* ref_;
        QString s_;
        std::shared_ptr<ArrayData> arr_;
        std::shared_ptr<ScriptObject> obj_;
    };
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

class Interpreter;

// An object reachable from scripts (the Err object). Members are looked up
// by lower-case name.
class ScriptObject
{
public:
    virtual ~ScriptObject() = default;
    virtual QString typeName() const = 0;
    // Property read or method call; throws 438 for an unknown member.
    virtual Variant invoke(Interpreter& in, const QString& lowerName,
                           std::vector<Variant>& args) = 0;
    // Property write; throws 438 for an unknown member.
    virtual void assign(Interpreter& in, const QString& lowerName, const Variant& value) = 0;
    // The default property (used when the object is read as a value).
    virtual Variant defaultValue(Interpreter& in) = 0;
};

} // namespace script
