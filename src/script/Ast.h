#pragma once

#include "script/Operators.h"
#include "script/Variant.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// The compiled form of a script: expression and statement nodes whose names
// were resolved to slots when the text was parsed. Each node evaluates or
// executes itself against the interpreter (Eval.cpp, Exec.cpp).
namespace script {

class Interpreter;
struct Builtin;
struct Procedure;

enum class RefKind : std::uint8_t
{
    Local,     // a slot of the procedure's frame
    Global,    // an entry of the global table (variable, constant or procedure)
    Builtin,   // a built-in function
    Constant,  // a built-in constant or object
    Late,      // looked up by name when run (a procedure defined later, Eval)
    Undefined, // Option Explicit and never declared: error 500 when run
};

struct NameRef
{
    QString name; // as written
    QString key;  // lower case
    RefKind kind = RefKind::Late;
    int index = 0;
    const Builtin* builtin = nullptr;
    Variant constant;
};

struct Expr
{
    int line = 0;
    int depth = 1; // height of the tree below, bounded by the parser
    virtual ~Expr() = default;
    virtual Variant eval(Interpreter& in) const = 0;
    // The variable behind the expression for a by-reference argument, or
    // nullptr when the expression is not a plain variable.
    virtual Variant* reference(Interpreter& in) const
    {
        (void)in;
        return nullptr;
    }
    // Stores into the expression (assignment target).
    virtual void assign(Interpreter& in, Variant value, bool isSet) const;
    // Literal hints for comparisons (see LiteralHint).
    virtual bool isNumberLiteral() const { return false; }
    virtual bool isTextLiteral() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;
using ExprList = std::vector<ExprPtr>;

struct LiteralExpr final : Expr
{
    Variant value;
    Variant eval(Interpreter&) const override { return value; }
    bool isNumberLiteral() const override { return value.isNumeric(); }
    bool isTextLiteral() const override { return value.isString(); }
};

struct NameExpr final : Expr
{
    NameRef ref;
    Variant eval(Interpreter& in) const override;
    Variant* reference(Interpreter& in) const override;
    void assign(Interpreter& in, Variant value, bool isSet) const override;
};

// name(args): a procedure call or an array element.
struct CallExpr final : Expr
{
    NameRef ref;
    ExprList args;
    Variant eval(Interpreter& in) const override;
    void assign(Interpreter& in, Variant value, bool isSet) const override;
};

// object.member or object.member(args)
struct MemberExpr final : Expr
{
    ExprPtr object;
    QString member; // lower case
    ExprList args;
    Variant eval(Interpreter& in) const override;
    void assign(Interpreter& in, Variant value, bool isSet) const override;
};

// index applied to the result of another expression: f(1)(2)
struct IndexExpr final : Expr
{
    ExprPtr target;
    ExprList args;
    Variant eval(Interpreter& in) const override;
};

// (expr): a by-reference argument written in parentheses is passed by value
struct ParenExpr final : Expr
{
    ExprPtr inner;
    Variant eval(Interpreter& in) const override;
};

struct UnaryExpr final : Expr
{
    bool isNot = false; // Not, else unary minus
    ExprPtr operand;
    Variant eval(Interpreter& in) const override;
};

struct BinaryExpr final : Expr
{
    BinOp op = BinOp::Add;
    std::uint8_t hints = 0;
    ExprPtr left, right;
    Variant eval(Interpreter& in) const override;
};

// ---- statements ----

enum class Flow : std::uint8_t
{
    Normal,
    ExitDo,
    ExitFor,
    ExitProc
};

struct Stmt
{
    int line = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Interpreter& in) const = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct AssignStmt final : Stmt
{
    ExprPtr target, value;
    bool isSet = false;
    Flow exec(Interpreter& in) const override;
};

struct CallStmt final : Stmt
{
    ExprPtr call;
    Flow exec(Interpreter& in) const override;
};

struct IfStmt final : Stmt
{
    std::vector<std::pair<ExprPtr, Block>> branches;
    Block elseBlock;
    Flow exec(Interpreter& in) const override;
};

struct CaseItem
{
    enum Kind
    {
        Value,
        Range,
        Is
    } kind = Value;
    BinOp op = BinOp::Eq; // for Is
    ExprPtr first, second;
};

struct SelectStmt final : Stmt
{
    ExprPtr subject;
    std::vector<std::pair<std::vector<CaseItem>, Block>> cases;
    Block elseBlock;
    bool hasElse = false;
    Flow exec(Interpreter& in) const override;
};

struct ForStmt final : Stmt
{
    ExprPtr var, from, to, step;
    Block body;
    Flow exec(Interpreter& in) const override;
};

struct ForEachStmt final : Stmt
{
    ExprPtr var, collection;
    Block body;
    Flow exec(Interpreter& in) const override;
};

struct DoStmt final : Stmt
{
    ExprPtr cond; // may be null: Do ... Loop forever
    bool until = false;
    bool atTop = true;
    Block body;
    Flow exec(Interpreter& in) const override;
};

struct ExitStmt final : Stmt
{
    Flow flow = Flow::ExitProc;
    Flow exec(Interpreter&) const override { return flow; }
};

struct OnErrorStmt final : Stmt
{
    bool resumeNext = false;
    Flow exec(Interpreter& in) const override;
};

struct DimItem
{
    ExprPtr target; // a NameExpr
    ExprList bounds;
    bool isArray = false; // Dim a() or Dim a(n)
};

struct DimStmt final : Stmt
{
    std::vector<DimItem> items;
    bool redim = false;
    bool preserve = false;
    Flow exec(Interpreter& in) const override;
};

struct EraseStmt final : Stmt
{
    ExprPtr target;
    Flow exec(Interpreter& in) const override;
};

struct ExecuteStmt final : Stmt
{
    ExprPtr text;
    bool global = false;
    Flow exec(Interpreter& in) const override;
};

struct Procedure
{
    QString name;
    bool isFunction = true;
    int line = 0;
    int paramCount = 0;
    std::vector<bool> byRef;        // per parameter
    std::vector<QString> locals;    // slot names: 0 the result, 1..paramCount the parameters
    QHash<QString, int> localIndex; // lower-case name -> slot (not the result slot)
    Block body;
    // compiled texts that Execute and Eval ran in this procedure's scope
    QHash<QString, std::shared_ptr<struct Unit>> executeCache, evalCache;

    int addLocal(const QString& localName)
    {
        const int slot = static_cast<int>(locals.size());
        locals.push_back(localName);
        localIndex.insert(localName.toLower(), slot);
        return slot;
    }
};

// One compiled text: its procedures, its top-level statements, or the
// expression of an Eval.
struct Unit
{
    std::vector<std::shared_ptr<Procedure>> procedures;
    Block statements;
    ExprPtr expression;
    // global constants of the text with their values, set before it runs
    std::vector<std::pair<int, Variant>> constants;
};

// Runs a block; traps errors when On Error Resume Next is on.
Flow execBlock(const Block& block, Interpreter& in);

} // namespace script
