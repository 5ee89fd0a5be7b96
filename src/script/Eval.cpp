// Evaluation of expression nodes.
#include "script/Ast.h"
#include "script/Convert.h"
#include "script/Interpreter.h"
#include "script/ScriptError.h"

namespace script {

namespace {

// An empty argument list for a procedure or builtin named without parentheses.
const ExprList kNoArgs;

// Each index is reduced through valueOf and toLong, and flatIndex maps the index list to one
// element; a non-array fails with Type mismatch and names the variable when one is known.
Variant indexArray(Interpreter& in, const Variant& target, const ExprList& args, const NameRef* ref)
{
    if (!target.isArray()) {
        if (ref)
            raise(ErrTypeMismatch, ref->name);
        raise(ErrTypeMismatch);
    }
    std::int32_t idx[8];
    // At most eight indices fit the fixed buffer, so longer lists are rejected before it is
    // filled.
    if (args.size() > 8 || args.empty())
        raise(ErrSubscript);
    for (std::size_t k = 0; k < args.size(); ++k)
        idx[k] = toLong(in.valueOf(args[k]->eval(in)));
    const ArrayData& a = *target.arrayValue();
    return a.items[a.flatIndex(idx, args.size())];
}

// The variable a name stands for, or nullptr when it is not a variable.
Variant* variableOf(Interpreter& in, const NameRef& ref)
{
    switch (ref.kind) {
    case RefKind::Local:
        return &in.local(ref.index);
    case RefKind::Global: {
        GlobalEntry& g = in.global(ref.index);
        // A procedure or constant is not a variable, so callers get nullptr and raise Illegal
        // assignment.
        return g.proc || g.isConst ? nullptr : &g.value;
    }
    case RefKind::Late: {
        // A late name is looked up by key when it runs; a negative slot means no global of that
        // name exists yet.
        const int slot = in.globalSlot(ref.key);
        if (slot < 0)
            return nullptr;
        GlobalEntry& g = in.global(slot);
        return g.proc || g.isConst ? nullptr : &g.value;
    }
    default:
        return nullptr;
    }
}

} // namespace

void Expr::assign(Interpreter&, Variant, bool) const
{
    raise(ErrIllegalAssignment);
}

Variant NameExpr::eval(Interpreter& in) const
{
    switch (ref.kind) {
    case RefKind::Local:
        return in.local(ref.index);
    case RefKind::Global: {
        GlobalEntry& g = in.global(ref.index);
        // A bare procedure name is a call with no arguments.
        if (g.proc)
            return in.callProcedure(g.proc.get(), kNoArgs, line);
        return g.value;
    }
    case RefKind::Builtin:
        return in.callBuiltin(ref.builtin, kNoArgs);
    case RefKind::Constant:
        return ref.constant;
    case RefKind::Late: {
        const int slot = in.globalSlot(ref.key);
        if (slot < 0)
            return Variant();
        GlobalEntry& g = in.global(slot);
        if (g.proc)
            return in.callProcedure(g.proc.get(), kNoArgs, line);
        return g.value;
    }
    case RefKind::Undefined:
        raise(ErrVariableUndefined, ref.name);
    }
    return Variant();
}

Variant* NameExpr::reference(Interpreter& in) const
{
    return variableOf(in, ref);
}

void NameExpr::assign(Interpreter& in, Variant value, bool isSet) const
{
    (void)isSet;
    if (ref.kind == RefKind::Undefined)
        raise(ErrVariableUndefined, ref.name);
    Variant* v = variableOf(in, ref);
    if (!v)
        raise(ErrIllegalAssignment, ref.name);
    // A fixed-size array variable cannot be replaced as a whole.
    if (v->isArray() && v->arrayValue() && v->arrayValue()->fixed)
        raise(ErrArrayFixed);
    *v = std::move(value);
}

Variant CallExpr::eval(Interpreter& in) const
{
    switch (ref.kind) {
    case RefKind::Local:
        return indexArray(in, in.local(ref.index), args, &ref);
    case RefKind::Global: {
        GlobalEntry& g = in.global(ref.index);
        if (g.proc)
            return in.callProcedure(g.proc.get(), args, line);
        // A plain global variable written with empty parentheses gives its value instead of being
        // indexed.
        if (args.empty() && !g.value.isArray())
            return g.value;
        return indexArray(in, g.value, args, &ref);
    }
    case RefKind::Builtin:
        return in.callBuiltin(ref.builtin, args);
    case RefKind::Constant:
        if (args.empty())
            return ref.constant;
        // A constant cannot be indexed or called with arguments.
        raise(ErrTypeMismatch, ref.name);
    case RefKind::Late: {
        const int slot = in.globalSlot(ref.key);
        if (slot < 0)
            raise(ErrTypeMismatch, ref.name);
        GlobalEntry& g = in.global(slot);
        if (g.proc)
            return in.callProcedure(g.proc.get(), args, line);
        return indexArray(in, g.value, args, &ref);
    }
    case RefKind::Undefined:
        raise(ErrVariableUndefined, ref.name);
    }
    return Variant();
}

void CallExpr::assign(Interpreter& in, Variant value, bool isSet) const
{
    (void)isSet;
    if (ref.kind == RefKind::Undefined)
        raise(ErrVariableUndefined, ref.name);
    Variant* v = variableOf(in, ref);
    if (!v)
        raise(ErrIllegalAssignment, ref.name);
    if (!v->isArray())
        raise(ErrTypeMismatch, ref.name);
    std::int32_t idx[8];
    if (args.size() > 8 || args.empty())
        raise(ErrSubscript);
    for (std::size_t k = 0; k < args.size(); ++k)
        idx[k] = toLong(in.valueOf(args[k]->eval(in)));
    // the indices may have run code that changed the variable
    v = variableOf(in, ref);
    if (!v || !v->isArray())
        raise(ErrTypeMismatch, ref.name);
    ArrayData& a = *v->arrayValue();
    a.items[a.flatIndex(idx, args.size())] = std::move(value);
}

Variant MemberExpr::eval(Interpreter& in) const
{
    const Variant obj = object->eval(in);
    // A non-object fails with Object required, a Nothing object with Object not set.
    if (!obj.isObject())
        raise(ErrObjectRequired);
    if (!obj.objectValue())
        raise(ErrObjectNotSet);
    std::vector<Variant> values;
    values.reserve(args.size());
    // Arguments are reduced to values before the member is invoked.
    for (const auto& a : args)
        values.push_back(in.valueOf(a->eval(in)));
    return obj.objectValue()->invoke(in, member, values);
}

void MemberExpr::assign(Interpreter& in, Variant value, bool isSet) const
{
    (void)isSet;
    const Variant obj = object->eval(in);
    if (!obj.isObject())
        raise(ErrObjectRequired);
    if (!obj.objectValue())
        raise(ErrObjectNotSet);
    // Assigning to a member with arguments is not supported.
    if (!args.empty())
        raise(ErrNoSuchMember);
    obj.objectValue()->assign(in, member, value);
}

Variant IndexExpr::eval(Interpreter& in) const
{
    const Variant t = target->eval(in);
    return indexArray(in, t, args, nullptr);
}

Variant ParenExpr::eval(Interpreter& in) const
{
    return inner->eval(in);
}

Variant UnaryExpr::eval(Interpreter& in) const
{
    const Variant v = in.valueOf(operand->eval(in));
    return isNot ? logicalNot(v) : negate(v);
}

Variant BinaryExpr::eval(Interpreter& in) const
{
    // Is gets both operands as evaluated, without valueOf, unlike every other operator.
    if (op == BinOp::Is)
        return binaryOp(op, left->eval(in), right->eval(in), hints);
    const Variant l = in.valueOf(left->eval(in));
    const Variant r = in.valueOf(right->eval(in));
    Variant result = binaryOp(op, l, r, hints);
    // Only Concat and Add, the operators that can join strings, have their result passed to
    // chargeValue.
    if (op == BinOp::Concat || op == BinOp::Add)
        in.chargeValue(result);
    return result;
}

} // namespace script
