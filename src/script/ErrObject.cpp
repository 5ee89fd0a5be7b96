/*
 * Exposes the interpreter's error state as script members: Number, Description and Source read and
 * write errNumber, errDescription and errSource on the Interpreter passed in. The object itself
 * keeps no state, and members are matched by lowercase name.
 */
#include "script/ErrObject.h"

#include "script/Convert.h"
#include "script/Interpreter.h"
#include "script/ScriptError.h"

namespace script {

Variant ErrObject::invoke(Interpreter& in, const QString& name, std::vector<Variant>& args)
{
    // Property reads take no arguments; any argument fails with wrong argument count.
    auto noArgs = [&] {
        if (!args.empty())
            raise(ErrWrongArgCount);
    };
    if (name == QLatin1String("number")) {
        noArgs();
        return Variant::longValue(in.errNumber);
    }
    if (name == QLatin1String("description")) {
        noArgs();
        return Variant(in.errDescription);
    }
    if (name == QLatin1String("source")) {
        noArgs();
        return Variant(in.errSource);
    }
    if (name == QLatin1String("helpfile")) {
        noArgs();
        return Variant(QString());
    }
    if (name == QLatin1String("helpcontext")) {
        noArgs();
        return Variant::longValue(0);
    }
    if (name == QLatin1String("clear")) {
        noArgs();
        in.clearError();
        return Variant();
    }
    if (name == QLatin1String("raise")) {
        // One to five arguments are accepted, but only number, source and description are used,
        // and an Empty source or description is ignored.
        if (args.empty() || args.size() > 5)
            raise(ErrWrongArgCount);
        const std::int32_t number = toLong(args[0]);
        if (number == 0)
            raise(ErrInvalidCall);
        QString description;
        if (args.size() > 2 && !args[2].isEmpty())
            description = toText(args[2]);
        ScriptError e(number, description);
        if (args.size() > 1 && !args[1].isEmpty())
            e.setSource(toText(args[1]));
        // The raised error leaves as a thrown ScriptError, the same way as the engine's own
        // errors.
        throw e;
    }
    raise(ErrNoSuchMember, name);
}

void ErrObject::assign(Interpreter& in, const QString& name, const Variant& value)
{
    // Only Number, Description and Source can be assigned; HelpFile and HelpContext fail as
    // missing members.
    if (name == QLatin1String("number"))
        in.errNumber = toLong(value);
    else if (name == QLatin1String("description"))
        in.errDescription = toText(value);
    else if (name == QLatin1String("source"))
        in.errSource = toText(value);
    else
        raise(ErrNoSuchMember, name);
}

Variant ErrObject::defaultValue(Interpreter& in)
{
    // Number is the default, so a bare Err used as a value gives the error number.
    return Variant::longValue(in.errNumber);
}

} // namespace script
