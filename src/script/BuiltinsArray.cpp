// Array functions.
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/ScriptError.h"

namespace script::builtins {

namespace {

using V = Variant;

// Declared with 0 to 65536 arguments, so Array() yields an empty array with size 0. Each argument
// passes through copyForAssignment before it is stored.
V fnArray(Interpreter&, V* a, int argc)
{
    std::vector<V> items;
    items.reserve(static_cast<std::size_t>(argc));
    for (int k = 0; k < argc; ++k)
        items.push_back(a[k].copyForAssignment());
    return makeArray(std::move(items));
}

// Shared by LBound and UBound. The dimension defaults to 1 and must lie between 1 and the number
// of dimensions, otherwise Subscript out of range is raised. A non-array argument raises Type
// mismatch.
int dimension(const V& array, const V* a, int argc, int index)
{
    if (!array.isArray())
        raise(ErrTypeMismatch);
    const std::int32_t dim = missing(a, argc, index) ? 1 : whole(a[index]);
    if (dim < 1 || static_cast<std::size_t>(dim) > array.arrayValue()->sizes.size())
        raise(ErrSubscript);
    return dim;
}

V fnLBound(Interpreter&, V* a, int argc)
{
    // Only validates the arguments; lower bounds are always 0 here.
    dimension(a[0], a, argc, 1);
    return V::longValue(0);
}

V fnUBound(Interpreter&, V* a, int argc)
{
    const int dim = dimension(a[0], a, argc, 1);
    // The size minus one. For example, Array(1, 2, 3) has size 3 and gives 2; an empty array gives
    // -1.
    return V::longValue(a[0].arrayValue()->sizes[static_cast<std::size_t>(dim - 1)] - 1);
}

// Split(expression[, delimiter[, count[, compare]]])
V fnSplit(Interpreter&, V* a, int argc)
{
    if (a[0].isNull())
        raise(ErrInvalidNull);
    const QString s = text(a[0]);
    // The space default applies only when no second argument was passed. An explicit Empty second
    // argument goes through text and reaches the empty-delimiter case below.
    const QString delim = missing(a, argc, 1) && argc < 2 ? QStringLiteral(" ") : text(a[1]);
    // -1 means no limit on the number of pieces.
    std::int32_t limit = -1;
    if (!missing(a, argc, 2)) {
        limit = whole(a[2]);
        if (limit < -1)
            raise(ErrInvalidCall);
    }
    const Qt::CaseSensitivity cs = compareMode(a, argc, 3);
    std::vector<V> items;
    if (s.isEmpty() || limit == 0)
        return makeArray({});
    if (delim.isEmpty()) {
        items.emplace_back(s);
        return makeArray(std::move(items));
    }
    qsizetype pos = 0;
    for (;;) {
        // Once limit-1 pieces are taken, the rest stays whole. For example, Split("a,b,c", ",", 2)
        // gives "a" and "b,c".
        if (limit > 0 && static_cast<std::int32_t>(items.size()) == limit - 1) {
            items.emplace_back(s.mid(pos));
            break;
        }
        const qsizetype hit = s.indexOf(delim, pos, cs);
        if (hit < 0) {
            items.emplace_back(s.mid(pos));
            break;
        }
        items.emplace_back(s.mid(pos, hit - pos));
        pos = hit + delim.size();
        // Checked inside the loop so that a long input with many delimiters stops before it builds
        // an oversized vector.
        if (static_cast<std::int64_t>(items.size()) > MaxArrayElements)
            raise(ErrOutOfMemory);
    }
    return makeArray(std::move(items));
}

V fnJoin(Interpreter&, V* a, int argc)
{
    if (!a[0].isArray())
        raise(ErrTypeMismatch);
    const ArrayData& arr = *a[0].arrayValue();
    if (arr.sizes.size() > 1)
        raise(ErrSubscript);
    const QString delim = argc < 2 ? QStringLiteral(" ") : text(a[1]);
    QString out;
    for (std::size_t k = 0; k < arr.items.size(); ++k) {
        // A Null element adds no text but is still preceded by the delimiter, so positions are
        // kept.
        if (k)
            out += delim;
        if (!arr.items[k].isNull())
            out += toText(arr.items[k]);
        // Checked after each element so that the growing text is bounded while it is built, not
        // only at the end.
        checkLength(out.size());
    }
    return V(out);
}

// Filter(strings, value[, include[, compare]])
V fnFilter(Interpreter&, V* a, int argc)
{
    if (!a[0].isArray())
        raise(ErrTypeMismatch);
    if (a[1].isNull())
        raise(ErrInvalidNull);
    const ArrayData& arr = *a[0].arrayValue();
    if (arr.sizes.size() > 1)
        raise(ErrSubscript);
    const QString value = text(a[1]);
    const bool include = missing(a, argc, 2) ? true : toBoolean(a[2]);
    const Qt::CaseSensitivity cs = compareMode(a, argc, 3);
    std::vector<V> items;
    for (const V& item : arr.items) {
        // Null items are tested as text with no characters. Kept items are stored as text,
        // whatever their original type.
        const QString s = item.isNull() ? QString() : toText(item);
        if (s.contains(value, cs) == include)
            items.emplace_back(s);
    }
    return makeArray(std::move(items));
}

// Each entry gives the name, the function, and the minimum and maximum argument counts.
const Builtin kFunctions[] = {
    {"Array", fnArray, 0, 1 << 16}, {"LBound", fnLBound, 1, 2}, {"UBound", fnUBound, 1, 2},
    {"Split", fnSplit, 1, 4},       {"Join", fnJoin, 1, 2},     {"Filter", fnFilter, 2, 4},
};

} // namespace

std::span<const Builtin> arrayFunctions()
{
    return kFunctions;
}

} // namespace script::builtins
