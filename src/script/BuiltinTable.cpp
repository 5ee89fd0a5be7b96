/*
 * Implements the argument helpers shared by the built-in function files, and the two lookups the
 * resolver uses for built-in names. findBuiltin searches one hash that merges each file's Builtin
 * table. findConstant searches a second hash of named constants. Each hash is a function-local
 * static: it is filled by a lambda on its first use and only read after that. Both tables store
 * lower-case keys, so callers must lower-case a name before looking it up.
 */
#include "script/Builtins.h"
#include "script/Convert.h"
#include "script/ScriptError.h"

#include <QHash>
#include <cmath>

namespace script {

namespace builtins {

QString text(const Variant& v)
{
    return toText(v);
}

std::int32_t whole(const Variant& v)
{
    return toLong(v);
}

// Zero is accepted; only a negative value raises Invalid procedure call.
std::int32_t count(const Variant& v)
{
    const std::int32_t n = toLong(v);
    if (n < 0)
        raise(ErrInvalidCall);
    return n;
}

// A left-out or Empty argument gives a binary (case-sensitive) comparison. Mode 2 is accepted and
// compares like mode 1, ignoring case. Any other value raises Invalid procedure call.
Qt::CaseSensitivity compareMode(const Variant* a, int argc, int index)
{
    if (missing(a, argc, index))
        return Qt::CaseSensitive;
    const std::int32_t mode = toLong(a[index]);
    if (mode < 0 || mode > 2)
        raise(ErrInvalidCall);
    return mode == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Builds a one-dimensional array whose only size is the item count. The count is checked against
// MaxArrayElements first, so an oversized list raises Out of memory instead of producing an array.
Variant makeArray(std::vector<Variant> items)
{
    if (static_cast<std::int64_t>(items.size()) > MaxArrayElements)
        raise(ErrOutOfMemory);
    auto a = std::make_shared<ArrayData>();
    a->sizes.push_back(static_cast<std::int32_t>(items.size()));
    a->items = std::move(items);
    return Variant::array(std::move(a));
}

} // namespace builtins

namespace {

const QHash<QString, const Builtin*>& functionTable()
{
    // The static initialiser runs once, so the merge cost is paid only on the first lookup.
    static const QHash<QString, const Builtin*> table = [] {
        QHash<QString, const Builtin*> t;
        // QHash::insert replaces an existing key, so if two tables share a name, the entry from
        // the later list in this sequence wins.
        for (auto list : {builtins::stringFunctions(), builtins::conversionFunctions(),
                          builtins::mathFunctions(), builtins::dateFunctions(),
                          builtins::arrayFunctions(), builtins::otherFunctions()}) {
            for (const Builtin& b : list)
                t.insert(QString::fromLatin1(b.name).toLower(), &b);
        }
        return t;
    }();
    return table;
}

const QHash<QString, Variant>& constantTable()
{
    static const QHash<QString, Variant> table = [] {
        QHash<QString, Variant> t;
        auto s = [&](const char* name, QString v) {
            t.insert(QString::fromLatin1(name).toLower(), Variant(v));
        };
        // Values within the 16-bit range are stored as Integer and the rest as Long. For example,
        // vbYes (6) is an Integer and vbWhite (0xFFFFFF) is a Long, which is what VarType and
        // TypeName will report for them.
        auto i = [&](const char* name, std::int32_t v) {
            t.insert(QString::fromLatin1(name).toLower(),
                     v >= -32768 && v <= 32767 ? Variant::integer(v) : Variant::longValue(v));
        };
        s("vbCrLf", QStringLiteral("\r\n"));
        s("vbNewLine", QStringLiteral("\r\n"));
        s("vbCr", QStringLiteral("\r"));
        s("vbLf", QStringLiteral("\n"));
        s("vbTab", QStringLiteral("\t"));
        s("vbFormFeed", QStringLiteral("\f"));
        s("vbVerticalTab", QStringLiteral("\v"));
        // vbNullChar is a one-character string holding code 0. It differs from vbNullString, which
        // holds no characters.
        s("vbNullChar", QString(QChar(0)));
        s("vbNullString", QString());
        i("vbTrue", -1);
        i("vbFalse", 0);
        i("vbUseDefault", -2);
        i("vbBinaryCompare", 0);
        i("vbTextCompare", 1);
        i("vbDatabaseCompare", 2);
        // MsgBox buttons, icons and answers
        i("vbOKOnly", 0);
        i("vbOKCancel", 1);
        i("vbAbortRetryIgnore", 2);
        i("vbYesNoCancel", 3);
        i("vbYesNo", 4);
        i("vbRetryCancel", 5);
        i("vbCritical", 16);
        i("vbQuestion", 32);
        i("vbExclamation", 48);
        i("vbInformation", 64);
        i("vbDefaultButton1", 0);
        i("vbDefaultButton2", 256);
        i("vbDefaultButton3", 512);
        i("vbDefaultButton4", 768);
        i("vbApplicationModal", 0);
        i("vbSystemModal", 4096);
        i("vbOK", 1);
        i("vbCancel", 2);
        i("vbAbort", 3);
        i("vbRetry", 4);
        i("vbIgnore", 5);
        i("vbYes", 6);
        i("vbNo", 7);
        // dates
        i("vbUseSystemDayOfWeek", 0);
        i("vbSunday", 1);
        i("vbMonday", 2);
        i("vbTuesday", 3);
        i("vbWednesday", 4);
        i("vbThursday", 5);
        i("vbFriday", 6);
        i("vbSaturday", 7);
        i("vbUseSystem", 0);
        i("vbFirstJan1", 1);
        i("vbFirstFourDays", 2);
        i("vbFirstFullWeek", 3);
        i("vbGeneralDate", 0);
        i("vbLongDate", 1);
        i("vbShortDate", 2);
        i("vbLongTime", 3);
        i("vbShortTime", 4);
        // VarType results
        i("vbEmpty", 0);
        i("vbNull", 1);
        i("vbInteger", 2);
        i("vbLong", 3);
        i("vbSingle", 4);
        i("vbDouble", 5);
        i("vbCurrency", 6);
        i("vbDate", 7);
        i("vbString", 8);
        i("vbObject", 9);
        i("vbError", 10);
        i("vbBoolean", 11);
        i("vbVariant", 12);
        i("vbDataObject", 13);
        i("vbDecimal", 14);
        i("vbByte", 17);
        i("vbArray", 8192);
        // The unsigned constant has its top bit set, so the cast gives a negative int32, which the
        // i helper stores as a Long.
        i("vbObjectError", static_cast<std::int32_t>(0x80040000u));
        // colours
        i("vbBlack", 0);
        i("vbRed", 0xFF);
        i("vbGreen", 0xFF00);
        i("vbYellow", 0xFFFF);
        i("vbBlue", 0xFF0000);
        i("vbMagenta", 0xFF00FF);
        i("vbCyan", 0xFFFF00);
        i("vbWhite", 0xFFFFFF);
        return t;
    }();
    return table;
}

} // namespace

const Builtin* findBuiltin(const QString& key)
{
    // Gives nullptr for a name that is not a built-in function.
    return functionTable().value(key, nullptr);
}

bool findConstant(const QString& key, Variant& value)
{
    // A single constFind avoids hashing the key twice. On a miss, value is left unchanged.
    const auto it = constantTable().constFind(key);
    if (it == constantTable().constEnd())
        return false;
    value = *it;
    return true;
}

} // namespace script
