#pragma once

#include "script/Variant.h"

// The operators of the language on values, with its coercion rules: strings
// that read as numbers take part in arithmetic, "+" of two strings joins
// them, Null propagates, whole-number results widen (Integer to Long to
// Double) instead of overflowing.
namespace script {

enum class BinOp : std::uint8_t
{
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

// Which operand of a comparison is a literal in the source: a literal
// number compared with a string converts the string to a number, a literal
// string compared with a number converts the number to text.
enum LiteralHint : std::uint8_t
{
    NoLiteral = 0,
    LeftNumber = 1,
    RightNumber = 2,
    LeftText = 4,
    RightText = 8
};

Variant binaryOp(BinOp op, const Variant& a, const Variant& b, std::uint8_t hints = NoLiteral);
Variant negate(const Variant& a);
Variant logicalNot(const Variant& a);

// Compares two values for the comparison operators and Select Case:
// -1, 0 or 1; returns false when either is Null.
bool compareValues(const Variant& a, const Variant& b, std::uint8_t hints, int& result);

} // namespace script
