#pragma once

#include "script/Variant.h"

#include <QString>
#include <vector>

namespace script {

enum class Tok : std::uint8_t
{
    Identifier,
    Keyword,
    Number,
    String,
    Date,
    LParen,
    RParen,
    Comma,
    Dot,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Colon,
    Newline,
    End,
};

// Reserved words. Words that are reserved only in one place (Error,
// Preserve, Step, Explicit, Resume, GoTo) stay identifiers and are checked
// by the parser in that place.
enum class Kw : std::uint8_t
{
    None,
    And,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Exit,
    False,
    For,
    Function,
    If,
    Imp,
    In,
    Is,
    Loop,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Private,
    Public,
    ReDim,
    Select,
    Set,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

struct Token
{
    Tok kind = Tok::End;
    Kw kw = Kw::None;
    bool spaceBefore = false; // a blank precedes the token (Sub calls: "f (a), b")
    int line = 1;
    QString text;  // identifier as written, string contents
    Variant value; // numbers and dates
};

// Splits a script into tokens: identifiers and keywords without regard to
// case, numbers (&H and &O forms too), strings with "" for a quote,
// #date# literals, ' and Rem comments, " _" line continuation. Throws a
// ScriptError with the line on a malformed token.
std::vector<Token> tokenize(const QString& source);

} // namespace script
