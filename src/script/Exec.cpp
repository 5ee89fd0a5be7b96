// Execution of statement nodes.
#include "script/Ast.h"
#include "script/Convert.h"
#include "script/Interpreter.h"
#include "script/ScriptError.h"

#include <algorithm>

namespace script {

Flow execBlock(const Block& block, Interpreter& in)
{
    // The block's own frame index: with On Error Resume Next set there, a failed statement unwinds
    // deeper frames, records the error and execution goes on with the next statement.
    const std::size_t myFrame = in.frameCount() - 1;
    for (const StmtPtr& s : block) {
        in.tick();
        try {
            const Flow f = s->exec(in);
            if (f != Flow::Normal)
                return f;
        } catch (const ScriptAbort&) {
            // An abort always passes through, even under Resume Next.
            throw;
        } catch (ScriptError& e) {
            // Only the innermost block sets the line, so the error keeps the line of the statement
            // that failed.
            if (e.line() == 0)
                e.setLine(s->line);
            if (!in.frameAt(myFrame).resumeNext)
                throw;
            in.unwindTo(myFrame);
            in.setError(e);
        }
    }
    return Flow::Normal;
}

Flow AssignStmt::exec(Interpreter& in) const
{
    Variant v = value->eval(in);
    // Set requires an object; a plain assignment reduces the value through valueOf and passes
    // arrays through copyForAssignment first.
    if (isSet) {
        if (!v.isObject())
            raise(ErrObjectRequired);
    } else {
        v = in.valueOf(std::move(v));
        if (v.isArray())
            v = v.copyForAssignment();
    }
    target->assign(in, std::move(v), isSet);
    return Flow::Normal;
}

Flow CallStmt::exec(Interpreter& in) const
{
    call->eval(in);
    return Flow::Normal;
}

Flow IfStmt::exec(Interpreter& in) const
{
    for (const auto& [cond, body] : branches) {
        if (isTrue(in.valueOf(cond->eval(in))))
            return execBlock(body, in);
    }
    return execBlock(elseBlock, in);
}

Flow SelectStmt::exec(Interpreter& in) const
{
    const Variant v = in.valueOf(subject->eval(in));
    for (const auto& [items, body] : cases) {
        for (const CaseItem& item : items) {
            const Variant first = in.valueOf(item.first->eval(in));
            std::uint8_t hints = 0;
            // Literal hints tell the comparison that the case value was written as a number or as
            // text.
            if (item.first->isNumberLiteral())
                hints |= RightNumber;
            if (item.first->isTextLiteral())
                hints |= RightText;
            bool match = false;
            int c = 0;
            switch (item.kind) {
            case CaseItem::Value:
                match = compareValues(v, first, hints, c) && c == 0;
                break;
            case CaseItem::Range: {
                const Variant second = in.valueOf(item.second->eval(in));
                int c2 = 0;
                // A range matches when first <= v <= second; the upper bound is compared without
                // literal hints.
                match = compareValues(v, first, hints, c) && c >= 0 &&
                        compareValues(v, second, NoLiteral, c2) && c2 <= 0;
                break;
            }
            case CaseItem::Is:
                match = isTrue(binaryOp(item.op, v, first, hints));
                break;
            }
            if (match)
                return execBlock(body, in);
        }
    }
    return execBlock(elseBlock, in);
}

Flow ForStmt::exec(Interpreter& in) const
{
    const Variant start = in.valueOf(from->eval(in));
    const Variant limitValue = in.valueOf(to->eval(in));
    const Variant stepValue = step ? in.valueOf(step->eval(in)) : Variant::integer(1);
    // A Null start, limit or step fails with Invalid use of Null before the loop starts.
    if (start.isNull() || limitValue.isNull() || stepValue.isNull())
        raise(ErrInvalidNull);
    const double limit = toDouble(limitValue);
    const double st = toDouble(stepValue);
    // A string start is turned into a Double, so the counter is numeric.
    Variant current = start.isString() ? Variant::doubleValue(toDouble(start)) : start;
    var->assign(in, current, false);
    for (;;) {
        // The limit and step are fixed at entry, but the counter is read again on each pass, so
        // changes made in the body count; with a negative step the loop runs while c >= limit.
        const double c = toDouble(in.valueOf(var->eval(in)));
        if (st >= 0 ? c > limit : c < limit)
            break;
        in.tick();
        const Flow f = execBlock(body, in);
        if (f == Flow::ExitFor)
            break;
        if (f != Flow::Normal)
            return f;
        // Steps with binaryOp Add, so the counter's subtype follows the usual arithmetic rules.
        var->assign(in, binaryOp(BinOp::Add, in.valueOf(var->eval(in)), stepValue), false);
    }
    return Flow::Normal;
}

Flow ForEachStmt::exec(Interpreter& in) const
{
    const Variant coll = collection->eval(in);
    if (!coll.isArray())
        raise(ErrNotCollection);
    const std::shared_ptr<ArrayData> items = coll.arrayValue();
    // Each element goes to the loop variable through copyForAssignment; the size is checked again
    // on each pass.
    for (std::size_t k = 0; k < items->items.size(); ++k) {
        var->assign(in, items->items[k].copyForAssignment(), false);
        in.tick();
        const Flow f = execBlock(body, in);
        if (f == Flow::ExitFor)
            break;
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Flow DoStmt::exec(Interpreter& in) const
{
    auto done = [&] {
        const bool c = isTrue(in.valueOf(cond->eval(in)));
        return until ? c : !c;
    };
    for (;;) {
        // With atTop the condition is tested before each pass (the body may never run); otherwise
        // after it, so it runs at least once. With no condition only Exit Do or another flow ends
        // the loop.
        if (cond && atTop && done())
            break;
        in.tick();
        const Flow f = execBlock(body, in);
        if (f == Flow::ExitDo)
            break;
        if (f != Flow::Normal)
            return f;
        if (cond && !atTop && done())
            break;
    }
    return Flow::Normal;
}

Flow OnErrorStmt::exec(Interpreter& in) const
{
    // Sets the mode for the current frame only and clears Err.
    in.frame().resumeNext = resumeNext;
    in.clearError();
    return Flow::Normal;
}

namespace {

// Each bound is an upper index, so a dimension holds upper + 1 elements: Dim a(2, 3) gives sizes
// {3, 4} and 12 elements, and a bound of -1 gives an empty dimension.
std::vector<std::int32_t> arraySizes(Interpreter& in, const ExprList& bounds)
{
    std::vector<std::int32_t> sizes;
    std::int64_t total = 1;
    for (const auto& b : bounds) {
        const std::int32_t upper = toLong(in.valueOf(b->eval(in)));
        if (upper < -1)
            raise(ErrOverflow);
        sizes.push_back(upper + 1);
        total *= static_cast<std::int64_t>(upper) + 1;
        if (total > MaxArrayElements)
            raise(ErrOutOfMemory);
    }
    in.charge(static_cast<std::uint64_t>(std::max<std::int64_t>(total, 0)));
    if (sizes.size() > 8)
        raise(ErrSubscript);
    return sizes;
}

std::size_t elementCount(const std::vector<std::int32_t>& sizes)
{
    // No bounds (Dim a()) gives no elements.
    std::size_t n = sizes.empty() ? 0 : 1;
    for (std::int32_t s : sizes)
        n *= static_cast<std::size_t>(s);
    return n;
}

} // namespace

Flow DimStmt::exec(Interpreter& in) const
{
    for (const DimItem& item : items) {
        if (!item.isArray)
            continue;
        auto array = std::make_shared<ArrayData>();
        array->sizes = arraySizes(in, item.bounds);
        array->items.resize(elementCount(array->sizes));
        Variant* slot = item.target->reference(in);
        if (!slot)
            raise(ErrIllegalAssignment);
        if (!redim) {
            // Dim with bounds makes a fixed array; Dim a() stays dynamic so that ReDim can resize
            // it later.
            array->fixed = !item.bounds.empty();
            *slot = Variant::array(std::move(array));
            continue;
        }
        if (slot->isArray() && slot->arrayValue()->fixed)
            raise(ErrArrayFixed);
        if (preserve && slot->isArray()) {
            const ArrayData& old = *slot->arrayValue();
            // Preserve needs the same number of dimensions; each old element whose indices fit the
            // new sizes is copied. Old {2, 3} into new {3, 2} drops the elements whose last index
            // is 2.
            if (old.sizes.size() == array->sizes.size() && !old.sizes.empty()) {
                // copy every element whose indices exist in both shapes
                const std::size_t dims = old.sizes.size();
                std::vector<std::int32_t> idx(dims, 0);
                for (std::size_t k = 0; k < old.items.size(); ++k) {
                    bool inside = true;
                    for (std::size_t d = 0; d < dims; ++d)
                        inside = inside && idx[d] < array->sizes[d];
                    if (inside)
                        array->items[array->flatIndex(idx.data(), dims)] = old.items[k];
                    // Advances the indices like a counter, last index fastest, in step with k over
                    // old.items.
                    for (std::size_t d = dims; d-- > 0;) {
                        if (++idx[d] < old.sizes[d])
                            break;
                        idx[d] = 0;
                    }
                }
            } else if (!old.sizes.empty()) {
                // A dimension count that differs from a non-empty old array fails; an array with
                // no dimensions is replaced without copying.
                raise(ErrSubscript);
            }
        }
        *slot = Variant::array(std::move(array));
    }
    return Flow::Normal;
}

Flow EraseStmt::exec(Interpreter& in) const
{
    Variant* slot = target->reference(in);
    if (!slot || !slot->isArray())
        raise(ErrTypeMismatch);
    ArrayData& a = *slot->arrayValue();
    // Erase empties the elements of a fixed array but keeps its size; a dynamic array becomes one
    // with no dimensions.
    if (a.fixed) {
        for (Variant& v : a.items)
            v = Variant();
    } else {
        *slot = Variant::array(std::make_shared<ArrayData>());
    }
    return Flow::Normal;
}

Flow ExecuteStmt::exec(Interpreter& in) const
{
    // The text is run as code, and the statement's global flag is passed on to execute.
    const QString code = toText(in.valueOf(text->eval(in)));
    in.execute(code, global);
    return Flow::Normal;
}

} // namespace script
