/*
 * Turns the token list of one text into a Unit by recursive descent: top-level statements or a
 * single expression, plus procedures and global constants. While parsing, each name reference is
 * recorded in pending_ with the procedure it occurs in. resolve() binds all of them after the
 * whole text is read, so a name can be used before its declaration. current_ is the procedure
 * whose locals receive new declarations, and it starts as scope_, the procedure the text runs in
 * or null at global level. depth_ with Nest, and the per-node expression height, cap recursion
 * with ErrTooComplex, while doDepth_ and forDepth_ validate Exit Do and Exit For.
 */
#include "script/Parser.h"

#include "script/Convert.h"
#include "script/Interpreter.h"
#include "script/ScriptError.h"

#include <algorithm>

namespace script {

namespace {

// Limits the nesting of blocks and expressions, so that a hostile text
// cannot exhaust the parser's stack.
constexpr int kMaxNesting = 200;
// The height of one expression tree (long operator chains nest to the left).
constexpr int kMaxExpressionDepth = 1000;

// Gives a new node the height of its highest child plus one.
void setDepth(Expr& node, std::initializer_list<const Expr*> children, int line)
{
    // Null children are skipped. The node's height is one more than its highest child, and
    // exceeding the limit throws with the node's line.
    int d = 0;
    for (const Expr* c : children)
        if (c && c->depth > d)
            d = c->depth;
    node.depth = d + 1;
    if (node.depth > kMaxExpressionDepth)
        throw ScriptError(ErrTooComplex, QString(), line);
}

int argsDepth(const ExprList& args)
{
    // An empty argument list contributes height 0.
    int d = 0;
    for (const auto& a : args)
        d = std::max(d, a->depth);
    return d;
}

// An RAII counter for block and expression nesting.
struct Nest
{
    int& depth;
    Nest(int& d, int line) : depth(d)
    {
        // The counter is decremented before throwing, because a throwing constructor means the
        // destructor never runs and the count would otherwise stay raised.
        if (++depth > kMaxNesting) {
            --depth;
            throw ScriptError(ErrTooComplex, QString(), line);
        }
    }
    ~Nest() { --depth; }
};

// How strongly the operators bind, weakest first. Not and the sign are
// prefix operators: Not binds weaker than the comparisons, so that
// Not a = b is Not (a = b); the sign binds stronger than "*" but weaker
// than "^", so that -2 ^ 2 is -(2 ^ 2).
namespace Level {
constexpr int Imp = 1;
constexpr int Eqv = 2;
constexpr int Xor = 3;
constexpr int Or = 4;
constexpr int And = 5;
constexpr int Not = 6;
constexpr int Compare = 7;
constexpr int Concat = 8;
constexpr int Additive = 9;
constexpr int Mod = 10;
constexpr int IntDiv = 11;
constexpr int Multiplicative = 12;
constexpr int Sign = 13;
constexpr int Power = 14;
} // namespace Level
// parseExpression starts at the weakest level so that every operator qualifies.
constexpr int kWeakest = Level::Imp;

struct BinaryOperator
{
    // token and keyword together identify the operator. Punctuation entries use Kw::None.
    Tok token;
    Kw keyword; // for Tok::Keyword
    BinOp op;
    int level;
};

// The binary operators of the language with their levels.
constexpr BinaryOperator kBinaryOperators[] = {
    {Tok::Keyword, Kw::Imp, BinOp::Imp, Level::Imp},
    {Tok::Keyword, Kw::Eqv, BinOp::Eqv, Level::Eqv},
    {Tok::Keyword, Kw::Xor, BinOp::Xor, Level::Xor},
    {Tok::Keyword, Kw::Or, BinOp::Or, Level::Or},
    {Tok::Keyword, Kw::And, BinOp::And, Level::And},
    {Tok::Eq, Kw::None, BinOp::Eq, Level::Compare},
    {Tok::Ne, Kw::None, BinOp::Ne, Level::Compare},
    {Tok::Lt, Kw::None, BinOp::Lt, Level::Compare},
    {Tok::Gt, Kw::None, BinOp::Gt, Level::Compare},
    {Tok::Le, Kw::None, BinOp::Le, Level::Compare},
    {Tok::Ge, Kw::None, BinOp::Ge, Level::Compare},
    {Tok::Keyword, Kw::Is, BinOp::Is, Level::Compare},
    {Tok::Amp, Kw::None, BinOp::Concat, Level::Concat},
    {Tok::Plus, Kw::None, BinOp::Add, Level::Additive},
    {Tok::Minus, Kw::None, BinOp::Sub, Level::Additive},
    {Tok::Keyword, Kw::Mod, BinOp::Mod, Level::Mod},
    {Tok::Backslash, Kw::None, BinOp::IntDiv, Level::IntDiv},
    {Tok::Star, Kw::None, BinOp::Mul, Level::Multiplicative},
    {Tok::Slash, Kw::None, BinOp::Div, Level::Multiplicative},
    {Tok::Caret, Kw::None, BinOp::Pow, Level::Power},
};

// The binary operator the token stands for, or nullptr.
const BinaryOperator* binaryOperator(const Token& t)
{
    // Non-keyword tokens are matched with Kw::None, so any kw value left on a punctuation token
    // cannot change the lookup. A linear scan is used.
    const Kw keyword = t.kind == Tok::Keyword ? t.kw : Kw::None;
    for (const BinaryOperator& o : kBinaryOperators)
        if (o.token == t.kind && o.keyword == keyword)
            return &o;
    return nullptr;
}

// Only literals combined through parentheses, signs, Not and binary operators count as constant.
// Const x = -(2 + 3) * 4 passes, while Const a = b fails with ErrExpectedLiteral.
bool isConstant(const Expr* e)
{
    if (dynamic_cast<const LiteralExpr*>(e))
        return true;
    if (auto p = dynamic_cast<const ParenExpr*>(e))
        return isConstant(p->inner.get());
    if (auto u = dynamic_cast<const UnaryExpr*>(e))
        return isConstant(u->operand.get());
    if (auto b = dynamic_cast<const BinaryExpr*>(e))
        return isConstant(b->left.get()) && isConstant(b->right.get());
    return false;
}

} // namespace

// The whole text is tokenized right away, so a malformed token throws from the constructor before
// any parsing starts.
Parser::Parser(Interpreter& in, const QString& text, Procedure* scope, bool expression)
    : in_(in), tokens_(tokenize(text)), scope_(scope), expression_(expression), current_(scope),
      unit_(std::make_shared<Unit>())
{}

const Token& Parser::peek(std::size_t ahead) const
{
    // Reads past the end return the last token, so look-ahead never indexes outside the list as
    // long as it is non-empty.
    const std::size_t k = pos_ + ahead;
    return k < tokens_.size() ? tokens_[k] : tokens_.back();
}

const Token& Parser::next()
{
    const Token& t = peek();
    // The position never moves beyond the last token, so repeated calls at the end keep returning
    // it.
    if (pos_ < tokens_.size() - 1)
        ++pos_;
    return t;
}

bool Parser::atWord(const char* lower) const
{
    // Context words that the lexer keeps as identifiers (Error, Step, Preserve and so on) are
    // matched here without regard to case.
    const Token& t = peek();
    return t.kind == Tok::Identifier &&
           t.text.compare(QLatin1String(lower), Qt::CaseInsensitive) == 0;
}

void Parser::fail(int error) const
{
    // The error carries the line of the token that stopped parsing.
    throw ScriptError(error, QString(), peek().line);
}

void Parser::expect(Tok kind, int error)
{
    if (!at(kind))
        fail(error);
    next();
}

void Parser::expectKw(Kw kw, int error)
{
    if (!atKw(kw))
        fail(error);
    next();
}

bool Parser::atEndOfStatement() const
{
    return at(Tok::Newline) || at(Tok::Colon) || at(Tok::End);
}

void Parser::endOfStatement()
{
    if (!atEndOfStatement())
        fail(ErrExpectedEndOfStatement);
}

void Parser::skipNewlines()
{
    while (at(Tok::Newline) || at(Tok::Colon))
        next();
}

std::shared_ptr<Unit> Parser::parse()
{
    // Expression mode accepts exactly one expression, with newlines and colons allowed around it.
    // Empty text raises ErrExpectedExpression, and anything after the expression raises
    // ErrExpectedEndOfStatement.
    if (expression_) {
        skipNewlines();
        if (at(Tok::End))
            fail(ErrExpectedExpression);
        unit_->expression = parseExpression();
        skipNewlines();
        if (!at(Tok::End))
            fail(ErrExpectedEndOfStatement);
    } else {
        parseTopLevel(unit_->statements);
    }
    // Resolution must come last so that every procedure and global of the text is known before any
    // reference is bound.
    resolve();
    return unit_;
}

void Parser::parseTopLevel(Block& out)
{
    for (;;) {
        skipNewlines();
        if (at(Tok::End))
            return;
        if (atKw(Kw::Public) || atKw(Kw::Private)) {
            next();
            // An optional Default after Public or Private is skipped.
            if (atWord("default"))
                next();
            if (!atKw(Kw::Function) && !atKw(Kw::Sub) && !atKw(Kw::Const)) {
                // Public x, y declares variables like Dim
                --pos_;
                out.push_back(parseDim(false));
                endOfStatement();
                continue;
            }
        }
        if (atKw(Kw::Function) || atKw(Kw::Sub)) {
            const bool isFunction = atKw(Kw::Function);
            next();
            parseProcedure(isFunction);
            continue;
        }
        if (atKw(Kw::Option)) {
            next();
            if (!atWord("explicit"))
                fail(ErrSyntax);
            next();
            // The flag changes resolveOne: an undeclared name then becomes Undefined instead of
            // being declared implicitly.
            optionExplicit_ = true;
            endOfStatement();
            continue;
        }
        if (atKw(Kw::Const)) {
            next();
            parseConst(out);
            endOfStatement();
            continue;
        }
        out.push_back(parseStatement());
        endOfStatement();
    }
}

void Parser::parseProcedure(bool isFunction)
{
    // Procedures may only be declared at the outermost level of the text, never inside a block or
    // inside another procedure.
    if (current_ != scope_ || depth_ > 0)
        fail(ErrSyntax);
    const int line = peek().line;
    if (!at(Tok::Identifier))
        fail(ErrExpectedIdentifier);
    auto proc = std::make_shared<Procedure>();
    proc->name = next().text;
    proc->isFunction = isFunction;
    proc->line = line;
    proc->locals.push_back(proc->name); // slot 0: the result
    if (at(Tok::LParen)) {
        next();
        while (!at(Tok::RParen)) {
            // Parameters are ByRef unless ByVal is written, and byRef gets one entry per
            // parameter, which is why paramCount is taken from its size.
            bool byRef = true;
            if (atKw(Kw::ByVal)) {
                byRef = false;
                next();
            } else if (atKw(Kw::ByRef)) {
                next();
            }
            if (!at(Tok::Identifier))
                fail(ErrExpectedIdentifier);
            const QString name = next().text;
            // Parameter names are compared in lower case, so a and A clash with ErrNameRedefined.
            if (proc->localIndex.contains(name.toLower()))
                fail(ErrNameRedefined);
            proc->addLocal(name);
            proc->byRef.push_back(byRef);
            // An array parameter such as x() accepts only empty parentheses.
            if (at(Tok::LParen)) {
                next();
                expect(Tok::RParen, ErrExpectedRParen);
            }
            if (!at(Tok::Comma))
                break;
            next();
        }
        expect(Tok::RParen, ErrExpectedRParen);
    }
    proc->paramCount = static_cast<int>(proc->byRef.size());
    endOfStatement();
    Procedure* saved = current_;
    current_ = proc.get();
    // The loop counters are cleared for the body, so Exit Do and Exit For inside it see only the
    // body's own loops. They are restored together with current_ after End Function or End Sub.
    const int savedLoop = loopDepth_, savedDo = doDepth_, savedFor = forDepth_;
    loopDepth_ = doDepth_ = forDepth_ = 0;
    proc->body = parseBlock({Kw::End});
    expectKw(Kw::End, ErrExpectedEnd);
    expectKw(isFunction ? Kw::Function : Kw::Sub,
             isFunction ? ErrExpectedFunction : ErrExpectedSub);
    current_ = saved;
    loopDepth_ = savedLoop;
    doDepth_ = savedDo;
    forDepth_ = savedFor;
    // The procedure joins the unit only after its body parsed, and resolve later registers it as a
    // global.
    unit_->procedures.push_back(std::move(proc));
}

bool Parser::atBlockEnd(std::initializer_list<Kw> terminators) const
{
    // Only keyword tokens can end a block.
    if (peek().kind != Tok::Keyword)
        return false;
    for (Kw kw : terminators)
        if (peek().kw == kw)
            return true;
    return false;
}

Block Parser::parseBlock(std::initializer_list<Kw> terminators)
{
    Nest nest(depth_, peek().line);
    Block out;
    for (;;) {
        skipNewlines();
        // The text ending before a terminator raises ErrExpectedEnd. The terminator itself is left
        // for the caller to consume and check.
        if (at(Tok::End))
            fail(ErrExpectedEnd);
        if (atBlockEnd(terminators))
            return out;
        if (atKw(Kw::Const)) {
            next();
            parseConst(out);
        } else if (atKw(Kw::Function) || atKw(Kw::Sub)) {
            fail(ErrSyntax);
        } else {
            out.push_back(parseStatement());
        }
        endOfStatement();
    }
}

// Parses the body of a single-line If. In If a Then b = 1: c = 2 Else d = 3, the then-part
// collects two statements and stops at Else. A colon before the line break is accepted.
void Parser::parseSimpleStatements(Block& out, bool stopAtElse)
{
    for (;;) {
        if (atKw(Kw::Const)) {
            next();
            parseConst(out);
        } else {
            out.push_back(parseStatement());
        }
        if (at(Tok::Colon)) {
            next();
            if (at(Tok::Newline) || at(Tok::End))
                return;
            if (stopAtElse && atKw(Kw::Else))
                return;
            continue;
        }
        if (at(Tok::Newline) || at(Tok::End) || (stopAtElse && atKw(Kw::Else)))
            return;
        fail(ErrExpectedEndOfStatement);
    }
}

StmtPtr Parser::parseStatement()
{
    Nest nest(depth_, peek().line);
    const Token& t = peek();
    if (t.kind == Tok::Identifier)
        return parseIdentifierStatement();
    if (t.kind != Tok::Keyword)
        fail(ErrExpectedStatement);
    const int line = t.line;
    switch (t.kw) {
    case Kw::If:
        return parseIf();
    case Kw::Select:
        return parseSelect();
    case Kw::For:
        return parseFor();
    case Kw::Do:
        return parseDo();
    case Kw::While:
        return parseWhile();
    case Kw::Dim:
        return parseDim(false);
    case Kw::ReDim:
        return parseDim(true);
    case Kw::Exit: {
        next();
        auto s = std::make_unique<ExitStmt>();
        s->line = line;
        // Exit Do and Exit For are rejected unless the matching loop counter shows an enclosing
        // loop in the current procedure or text.
        if (atKw(Kw::Do)) {
            if (doDepth_ == 0)
                fail(ErrInvalidExit);
            s->flow = Flow::ExitDo;
        } else if (atKw(Kw::For)) {
            if (forDepth_ == 0)
                fail(ErrInvalidExit);
            s->flow = Flow::ExitFor;
        } else if (atKw(Kw::Function) || atKw(Kw::Sub) || atWord("property")) {
            // Exit Function, Exit Sub and Exit Property are accepted only inside a procedure
            // declared in this text, not at the level the text runs in.
            if (current_ == nullptr || current_ == scope_)
                fail(ErrInvalidExit);
            s->flow = Flow::ExitProc;
        } else {
            fail(ErrSyntax);
        }
        next();
        return s;
    }
    case Kw::On: {
        next();
        if (!atWord("error"))
            fail(ErrSyntax);
        next();
        auto s = std::make_unique<OnErrorStmt>();
        s->line = line;
        if (atWord("resume")) {
            next();
            expectKw(Kw::Next, ErrSyntax);
            s->resumeNext = true;
        } else if (atWord("goto")) {
            next();
            // Only On Error GoTo 0 is accepted, and it leaves resumeNext false, while On Error
            // Resume Next sets it.
            if (!at(Tok::Number) || toDouble(peek().value) != 0)
                fail(ErrSyntax);
            next();
        } else {
            fail(ErrSyntax);
        }
        return s;
    }
    case Kw::Call: {
        next();
        if (!at(Tok::Identifier))
            fail(ErrExpectedIdentifier);
        auto s = std::make_unique<CallStmt>();
        s->line = line;
        s->call = parsePrimary();
        return s;
    }
    case Kw::Set: {
        next();
        if (!at(Tok::Identifier))
            fail(ErrExpectedIdentifier);
        auto s = std::make_unique<AssignStmt>();
        s->line = line;
        s->isSet = true;
        s->target = parsePrimary();
        expect(Tok::Eq, ErrExpectedEquals);
        s->value = parseExpression();
        return s;
    }
    case Kw::Erase: {
        next();
        if (!at(Tok::Identifier))
            fail(ErrExpectedIdentifier);
        auto s = std::make_unique<EraseStmt>();
        s->line = line;
        const Token& name = next();
        s->target = makeName(name, false, {});
        return s;
    }
    case Kw::Public:
    case Kw::Private:
        // Inside a procedure body, Public and Private declarations are rejected.
        if (current_ != scope_)
            fail(ErrSyntax);
        return parseDim(false);
    default:
        fail(ErrExpectedStatement);
    }
}

StmtPtr Parser::parseIdentifierStatement()
{
    const int line = peek().line;
    const QString lower = peek().text.toLower();
    // Execute and ExecuteGlobal are statements only when they are not assigned to, not used as an
    // object, and not already a global of that name.
    if ((lower == QLatin1String("execute") || lower == QLatin1String("executeglobal")) &&
        peek(1).kind != Tok::Eq && peek(1).kind != Tok::Dot && in_.globalSlot(lower) < 0) {
        next();
        auto s = std::make_unique<ExecuteStmt>();
        s->line = line;
        s->global = lower == QLatin1String("executeglobal");
        s->text = parseExpression();
        return s;
    }
    // The position and the count of pending names are saved so that the statement can be parsed
    // again as a call without parentheses.
    const std::size_t save = pos_;
    const std::size_t pendingSave = pending_.size();
    const bool nameThenParen = peek(1).kind == Tok::LParen;
    ExprPtr target = parsePrimary();
    if (at(Tok::Eq)) {
        next();
        auto s = std::make_unique<AssignStmt>();
        s->line = line;
        s->target = std::move(target);
        s->value = parseExpression();
        return s;
    }
    // Reaching the end of the statement here means a call statement such as f, f(a) or obj.m(1,
    // 2).
    if (atEndOfStatement() || atKw(Kw::Else)) {
        // f(a) as a statement passes a by value: the parentheses belong to
        // the argument, not to the call
        if (auto call = dynamic_cast<CallExpr*>(target.get());
            call && nameThenParen && call->args.size() == 1) {
            auto paren = std::make_unique<ParenExpr>();
            paren->line = line;
            paren->inner = std::move(call->args[0]);
            call->args[0] = std::move(paren);
        }
        auto s = std::make_unique<CallStmt>();
        s->line = line;
        s->call = std::move(target);
        return s;
    }
    // a call without parentheses: name [.member] arg, arg, ...
    target.reset();
    pending_.resize(pendingSave);
    pos_ = save;
    const Token& nameTok = next();
    ExprPtr callee;
    QString member;
    if (at(Tok::Dot)) {
        ExprPtr object = makeName(nameTok, false, {});
        // In obj.a.b 1, 2 the inner members become MemberExpr objects (obj.a) and the last name,
        // b, becomes the method that receives the arguments.
        while (at(Tok::Dot)) {
            next();
            if (!at(Tok::Identifier) && !at(Tok::Keyword))
                fail(ErrExpectedIdentifier);
            const QString m = next().text.toLower();
            if (at(Tok::Dot)) {
                auto me = std::make_unique<MemberExpr>();
                me->line = line;
                me->object = std::move(object);
                me->member = m;
                object = std::move(me);
            } else {
                member = m;
            }
        }
        callee = std::move(object);
    }
    ExprList args;
    for (;;) {
        // An omitted argument, as in f 1, , 3, becomes an Empty literal. A trailing comma raises
        // ErrExpectedExpression.
        if (at(Tok::Comma)) {
            auto empty = std::make_unique<LiteralExpr>();
            empty->line = line;
            args.push_back(std::move(empty));
        } else {
            args.push_back(parseExpression());
        }
        if (!at(Tok::Comma))
            break;
        next();
        if (atEndOfStatement())
            fail(ErrExpectedExpression);
    }
    auto s = std::make_unique<CallStmt>();
    s->line = line;
    if (callee) {
        auto me = std::make_unique<MemberExpr>();
        me->line = line;
        me->object = std::move(callee);
        me->member = member;
        me->args = std::move(args);
        s->call = std::move(me);
    } else {
        s->call = makeName(nameTok, true, std::move(args));
    }
    return s;
}

StmtPtr Parser::parseIf()
{
    const int line = next().line; // If
    auto s = std::make_unique<IfStmt>();
    s->line = line;
    ExprPtr cond = parseExpression();
    expectKw(Kw::Then, ErrExpectedThen);
    // Anything after Then other than a line break selects the single-line form, and a colon
    // directly after Then is skipped.
    if (!at(Tok::Newline) && !at(Tok::End)) {
        // single-line form
        Block then;
        if (at(Tok::Colon))
            next();
        parseSimpleStatements(then, true);
        s->branches.emplace_back(std::move(cond), std::move(then));
        if (atKw(Kw::Else)) {
            next();
            parseSimpleStatements(s->elseBlock, true);
        }
        return s;
    }
    Block then = parseBlock({Kw::ElseIf, Kw::Else, Kw::End});
    s->branches.emplace_back(std::move(cond), std::move(then));
    // ElseIf branches are appended in source order after the first branch, and the Else block, if
    // any, is parsed last.
    for (;;) {
        if (atKw(Kw::ElseIf)) {
            next();
            ExprPtr c = parseExpression();
            expectKw(Kw::Then, ErrExpectedThen);
            Block b = parseBlock({Kw::ElseIf, Kw::Else, Kw::End});
            s->branches.emplace_back(std::move(c), std::move(b));
            continue;
        }
        if (atKw(Kw::Else)) {
            next();
            s->elseBlock = parseBlock({Kw::End});
        }
        break;
    }
    expectKw(Kw::End, ErrExpectedEnd);
    expectKw(Kw::If, ErrExpectedIf);
    return s;
}

StmtPtr Parser::parseSelect()
{
    const int line = next().line; // Select
    expectKw(Kw::Case, ErrExpectedCase);
    auto s = std::make_unique<SelectStmt>();
    s->line = line;
    s->subject = parseExpression();
    endOfStatement();
    // Only newlines may separate Select Case from its first Case. Any statement there stops the
    // Case loop and fails at End.
    skipNewlines();
    while (atKw(Kw::Case)) {
        next();
        // Case Else ends the list of clauses, so only End Select may follow its block.
        if (atKw(Kw::Else)) {
            next();
            s->hasElse = true;
            s->elseBlock = parseBlock({Kw::End});
            break;
        }
        std::vector<CaseItem> items;
        for (;;) {
            CaseItem item;
            if (atKw(Kw::Is)) {
                next();
                item.kind = CaseItem::Is;
                // Case Is < 5: a comparison operator and what it compares with
                const BinaryOperator* o = binaryOperator(peek());
                if (!o || o->level != Level::Compare || o->op == BinOp::Is)
                    fail(ErrSyntax);
                item.op = o->op;
                next();
                // The operand is parsed above the comparison level, so Case Is < 5 stores op Lt
                // with first set to 5 and no further comparison is absorbed.
                item.first = parseBinary(Level::Concat);
            } else {
                item.first = parseExpression();
                // Case 1 To 5 stores a range in first and second. Several items separated by
                // commas share one body.
                if (atKw(Kw::To)) {
                    next();
                    item.kind = CaseItem::Range;
                    item.second = parseExpression();
                }
            }
            items.push_back(std::move(item));
            if (!at(Tok::Comma))
                break;
            next();
        }
        Block body = parseBlock({Kw::Case, Kw::End});
        s->cases.emplace_back(std::move(items), std::move(body));
    }
    expectKw(Kw::End, ErrExpectedEnd);
    expectKw(Kw::Select, ErrExpectedSelect);
    return s;
}

StmtPtr Parser::parseFor()
{
    const int line = next().line; // For
    if (atKw(Kw::Each)) {
        next();
        auto s = std::make_unique<ForEachStmt>();
        s->line = line;
        if (!at(Tok::Identifier))
            fail(ErrExpectedIdentifier);
        s->var = makeName(next(), false, {});
        expectKw(Kw::In, ErrSyntax);
        s->collection = parseExpression();
        endOfStatement();
        ++forDepth_;
        s->body = parseBlock({Kw::Next});
        --forDepth_;
        expectKw(Kw::Next, ErrExpectedNext);
        // A variable name after Next is skipped without checking that it names the loop variable.
        if (at(Tok::Identifier))
            next();
        return s;
    }
    auto s = std::make_unique<ForStmt>();
    s->line = line;
    if (!at(Tok::Identifier))
        fail(ErrExpectedIdentifier);
    s->var = makeName(next(), false, {});
    expect(Tok::Eq, ErrExpectedEquals);
    s->from = parseExpression();
    expectKw(Kw::To, ErrExpectedTo);
    s->to = parseExpression();
    // Step is a context word, so it is matched as an identifier.
    if (atWord("step")) {
        next();
        s->step = parseExpression();
    }
    endOfStatement();
    ++forDepth_;
    s->body = parseBlock({Kw::Next});
    --forDepth_;
    expectKw(Kw::Next, ErrExpectedNext);
    if (at(Tok::Identifier))
        next();
    return s;
}

StmtPtr Parser::parseDo()
{
    const int line = next().line; // Do
    auto s = std::make_unique<DoStmt>();
    s->line = line;
    if (atKw(Kw::While) || atKw(Kw::Until)) {
        s->until = atKw(Kw::Until);
        next();
        s->cond = parseExpression();
        s->atTop = true;
    }
    endOfStatement();
    ++doDepth_;
    s->body = parseBlock({Kw::Loop});
    --doDepth_;
    expectKw(Kw::Loop, ErrExpectedLoop);
    // The condition may be at the top or at the bottom, not both. A second condition raises
    // ErrExpectedEndOfStatement, and with neither condition cond stays null.
    if (atKw(Kw::While) || atKw(Kw::Until)) {
        if (s->cond)
            fail(ErrExpectedEndOfStatement);
        s->until = atKw(Kw::Until);
        next();
        s->cond = parseExpression();
        s->atTop = false;
    }
    return s;
}

StmtPtr Parser::parseWhile()
{
    const int line = next().line; // While
    auto s = std::make_unique<DoStmt>();
    s->line = line;
    s->cond = parseExpression();
    s->atTop = true;
    endOfStatement();
    // While...Wend reuses DoStmt but does not raise doDepth_, so Exit Do inside it refers only to
    // an enclosing Do loop.
    s->body = parseBlock({Kw::Wend});
    expectKw(Kw::Wend, ErrExpectedWend);
    return s;
}

void Parser::declareLocal(const QString& name, int line)
{
    if (current_ != nullptr) {
        const QString key = name.toLower();
        if (current_->localIndex.contains(key)) {
            // Declaring a name twice in a procedure is an error. In the procedure the text runs
            // in, a second declaration is ignored instead.
            if (current_ != scope_)
                throw ScriptError(ErrNameRedefined, QString(), line);
            return; // Execute in a procedure may declare again
        }
        current_->addLocal(name);
    } else {
        // At global level, names are collected once each in first-declaration order. They get
        // interpreter slots only in resolve.
        const QString key = name.toLower();
        if (!unitGlobals_.contains(key)) {
            unitGlobals_.insert(key);
            unitGlobalNames_.push_back(name);
        }
    }
}

StmtPtr Parser::parseDim(bool redim)
{
    const int line = next().line; // Dim / ReDim / Public / Private
    auto s = std::make_unique<DimStmt>();
    s->line = line;
    s->redim = redim;
    if (redim && atWord("preserve")) {
        next();
        s->preserve = true;
    }
    for (;;) {
        if (!at(Tok::Identifier))
            fail(ErrExpectedIdentifier);
        const Token& name = next();
        // ReDim does not declare, so its target resolves like any other name reference.
        if (!redim)
            declareLocal(name.text, name.line);
        DimItem item;
        item.target = makeName(name, false, {});
        if (at(Tok::LParen)) {
            next();
            // Dim a() marks an array with no bounds. Dim b(3, 4) stores two bound expressions.
            item.isArray = true;
            if (!at(Tok::RParen)) {
                for (;;) {
                    item.bounds.push_back(parseExpression());
                    if (!at(Tok::Comma))
                        break;
                    next();
                }
            }
            expect(Tok::RParen, ErrExpectedRParen);
        } else if (redim) {
            // ReDim always needs parentheses after the name.
            fail(ErrExpectedLParen);
        }
        s->items.push_back(std::move(item));
        if (!at(Tok::Comma))
            break;
        next();
    }
    return s;
}

void Parser::parseConst(Block& out)
{
    for (;;) {
        if (!at(Tok::Identifier))
            fail(ErrExpectedIdentifier);
        const Token& name = next();
        expect(Tok::Eq, ErrExpectedEquals);
        ExprPtr value = parseExpression();
        if (!isConstant(value.get()))
            fail(ErrExpectedLiteral);
        if (current_ == nullptr) {
            // A global constant is evaluated now, during parsing. It is stored with the position
            // of its name in unitGlobalNames_, and resolve turns that position into a slot.
            // Because declareLocal runs first, the search always finds the name.
            declareLocal(name.text, name.line);
            int index = -1;
            for (qsizetype k = 0; k < unitGlobalNames_.size() && index < 0; ++k)
                if (unitGlobalNames_[k].compare(name.text, Qt::CaseInsensitive) == 0)
                    index = static_cast<int>(k);
            unit_->constants.emplace_back(index, value->eval(in_));
        } else {
            // Inside a procedure, a Const becomes an ordinary assignment to a declared local,
            // appended to the current block.
            declareLocal(name.text, name.line);
            auto s = std::make_unique<AssignStmt>();
            s->line = name.line;
            s->target = makeName(name, false, {});
            s->value = std::move(value);
            out.push_back(std::move(s));
        }
        if (!at(Tok::Comma))
            break;
        next();
    }
}

// ---- expressions ----

ExprPtr Parser::makeBinary(BinOp op, ExprPtr l, ExprPtr r)
{
    // The literal hints let compareValues treat a literal number or string operand specially. The
    // node takes its line from the left operand.
    auto b = std::make_unique<BinaryExpr>();
    b->line = l->line;
    b->op = op;
    if (l->isNumberLiteral())
        b->hints |= LeftNumber;
    if (r->isNumberLiteral())
        b->hints |= RightNumber;
    if (l->isTextLiteral())
        b->hints |= LeftText;
    if (r->isTextLiteral())
        b->hints |= RightText;
    setDepth(*b, {l.get(), r.get()}, b->line);
    b->left = std::move(l);
    b->right = std::move(r);
    return b;
}

ExprPtr Parser::parseExpression()
{
    // Each expression counts as one nesting level, which bounds recursion through parentheses and
    // arguments.
    Nest nest(depth_, peek().line);
    return parseBinary(kWeakest);
}

// Precedence climbing. For 1 - 2 - 3 the right side of the first minus is parsed at level 10, so
// it takes only 2, and the loop then builds (1 - 2) - 3. Likewise 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2.
ExprPtr Parser::parseBinary(int minLevel)
{
    ExprPtr l = parseOperand(minLevel);
    for (;;) {
        const BinaryOperator* o = binaryOperator(peek());
        if (!o || o->level < minLevel)
            return l;
        next();
        // operators of one level group to the left: the right operand takes
        // only stronger ones; a sign may always open the exponent (2 ^ -1)
        const int rightLevel = o->level == Level::Power && (at(Tok::Minus) || at(Tok::Plus))
                                   ? Level::Sign
                                   : o->level + 1;
        l = makeBinary(o->op, std::move(l), parseBinary(rightLevel));
    }
}

ExprPtr Parser::parseOperand(int minLevel)
{
    // Not opens an operand only where the caller accepts its level or weaker. Its operand stops
    // above And, so Not a = b And c is (Not (a = b)) And c.
    if (atKw(Kw::Not) && minLevel <= Level::Not) {
        Nest nest(depth_, peek().line);
        const int line = next().line;
        auto u = std::make_unique<UnaryExpr>();
        u->line = line;
        u->isNot = true;
        u->operand = parseBinary(Level::Not);
        setDepth(*u, {u->operand.get()}, line);
        return u;
    }
    if ((at(Tok::Minus) || at(Tok::Plus)) && minLevel <= Level::Sign) {
        Nest nest(depth_, peek().line);
        const bool minus = at(Tok::Minus);
        const int line = next().line;
        // In -2 ^ 2 the operand takes 2 ^ 2, because Power is above Sign, and the result is -(2 ^
        // 2).
        ExprPtr operand = parseBinary(Level::Sign);
        if (!minus)
            return operand;
        // A minus before a numeric literal is folded at parse time, so -5 stays a number literal
        // for the comparison hints. A plus sign is simply dropped.
        if (auto lit = dynamic_cast<LiteralExpr*>(operand.get()); lit && lit->value.isNumeric()) {
            lit->value = negate(lit->value);
            return operand;
        }
        auto u = std::make_unique<UnaryExpr>();
        u->line = line;
        setDepth(*u, {operand.get()}, line);
        u->operand = std::move(operand);
        return u;
    }
    return parsePrimary();
}

ExprList Parser::parseArguments()
{
    expect(Tok::LParen, ErrExpectedLParen);
    ExprList args;
    // f() gives an empty list. Each empty position gets an Empty literal, so f(,) gives two
    // arguments and f(1,) gives two.
    if (at(Tok::RParen)) {
        next();
        return args;
    }
    for (;;) {
        if (at(Tok::Comma) || at(Tok::RParen)) {
            auto empty = std::make_unique<LiteralExpr>();
            empty->line = peek().line;
            args.push_back(std::move(empty));
        } else {
            args.push_back(parseExpression());
        }
        if (at(Tok::Comma)) {
            next();
            continue;
        }
        break;
    }
    expect(Tok::RParen, ErrExpectedRParen);
    return args;
}

NameRef& Parser::track(NameRef& ref, bool hasArgs)
{
    // The pointer addresses a NameRef inside a heap node, which stays in place while its ExprPtr
    // is moved, until resolve. Recording current_ makes resolution search that procedure's locals.
    pending_.push_back({&ref, current_, hasArgs});
    return ref;
}

ExprPtr Parser::makeName(const Token& t, bool hasArgs, ExprList args)
{
    // A name with arguments becomes a CallExpr, whose height comes from its arguments. A bare name
    // becomes a NameExpr. The key is lower case, so lookups ignore case.
    if (hasArgs) {
        auto c = std::make_unique<CallExpr>();
        c->line = t.line;
        c->ref.name = t.text;
        c->ref.key = t.text.toLower();
        c->args = std::move(args);
        c->depth = argsDepth(c->args) + 1;
        if (c->depth > kMaxExpressionDepth)
            throw ScriptError(ErrTooComplex, QString(), t.line);
        track(c->ref, true);
        return c;
    }
    auto n = std::make_unique<NameExpr>();
    n->line = t.line;
    n->ref.name = t.text;
    n->ref.key = t.text.toLower();
    track(n->ref, false);
    return n;
}

ExprPtr Parser::parsePrimary()
{
    Nest nest(depth_, peek().line);
    const Token& t = peek();
    // The lambda consumes the literal token after building the node.
    auto literal = [&](Variant v) {
        auto l = std::make_unique<LiteralExpr>();
        l->line = t.line;
        l->value = std::move(v);
        next();
        return l;
    };
    switch (t.kind) {
    case Tok::Number:
    case Tok::Date:
        return literal(t.value);
    case Tok::String:
        return literal(Variant(t.text));
    case Tok::LParen: {
        next();
        auto p = std::make_unique<ParenExpr>();
        p->line = t.line;
        p->inner = parseExpression();
        setDepth(*p, {p->inner.get()}, p->line);
        expect(Tok::RParen, ErrExpectedRParen);
        return parsePostfix(std::move(p));
    }
    case Tok::Keyword:
        switch (t.kw) {
        case Kw::True:
            return literal(Variant::boolean(true));
        case Kw::False:
            return literal(Variant::boolean(false));
        case Kw::Empty:
            return literal(Variant());
        case Kw::Null:
            return literal(Variant::null());
        case Kw::Nothing:
            return literal(Variant::nothing());
        // Among keywords, only True, False, Empty, Null and Nothing can start an expression.
        default:
            fail(ErrExpectedExpression);
        }
    case Tok::Identifier: {
        const Token& name = next();
        ExprPtr e;
        // A left parenthesis right after a name always starts arguments here, with or without a
        // space before it.
        if (at(Tok::LParen))
            e = makeName(name, true, parseArguments());
        else
            e = makeName(name, false, {});
        return parsePostfix(std::move(e));
    }
    default:
        fail(ErrExpectedExpression);
    }
}

ExprPtr Parser::parsePostfix(ExprPtr base)
{
    for (;;) {
        if (at(Tok::Dot)) {
            next();
            // Member names may be keywords, and they are stored in lower case.
            if (!at(Tok::Identifier) && !at(Tok::Keyword))
                fail(ErrExpectedIdentifier);
            auto m = std::make_unique<MemberExpr>();
            m->line = base->line;
            m->member = next().text.toLower();
            m->object = std::move(base);
            if (at(Tok::LParen))
                m->args = parseArguments();
            m->depth = std::max(m->object->depth, argsDepth(m->args)) + 1;
            if (m->depth > kMaxExpressionDepth)
                fail(ErrTooComplex);
            base = std::move(m);
            continue;
        }
        // Only a call or an index result can be indexed again, as in f(1)(2), and only when no
        // space precedes the parenthesis. A space leaves the parenthesis for the caller.
        if (at(Tok::LParen) && !peek().spaceBefore &&
            (dynamic_cast<CallExpr*>(base.get()) || dynamic_cast<IndexExpr*>(base.get()))) {
            auto ix = std::make_unique<IndexExpr>();
            ix->line = base->line;
            ix->target = std::move(base);
            ix->args = parseArguments();
            ix->depth = std::max(ix->target->depth, argsDepth(ix->args)) + 1;
            if (ix->depth > kMaxExpressionDepth)
                fail(ErrTooComplex);
            base = std::move(ix);
            continue;
        }
        return base;
    }
}

// ---- name resolution ----

void Parser::resolve()
{
    // names this text declares at global level exist before anything runs
    for (const auto& proc : unit_->procedures) {
        // Procedures of the text become globals before any reference is bound, so a call placed
        // before the procedure's declaration still binds as a global.
        const int slot = in_.addGlobal(proc->name);
        (void)slot;
    }
    // slots[k] is the interpreter slot of the k-th global name of the text, which maps each
    // constant's stored position to a slot. Position -1 stays -1.
    std::vector<int> slots;
    for (const QString& name : unitGlobalNames_)
        slots.push_back(in_.addGlobal(name));
    for (auto& c : unit_->constants)
        c.first = c.first >= 0 ? slots[static_cast<std::size_t>(c.first)] : -1;
    // Each reference is resolved only after all of this text's globals exist.
    for (const Pending& p : pending_)
        resolveOne(p);
}

void Parser::resolveOne(const Pending& p)
{
    NameRef& r = *p.ref;
    // Lookup order: the procedure's locals, the function's own name, Err, interpreter globals,
    // builtins, named constants, then late binding, Undefined, or an implicit declaration.
    if (Procedure* proc = p.proc) {
        const auto it = proc->localIndex.constFind(r.key);
        if (it != proc->localIndex.constEnd()) {
            r.kind = RefKind::Local;
            r.index = *it;
            return;
        }
        // Inside Function f, a bare f with no matching local binds to result slot 0, while f(2)
        // has arguments and falls through to the global procedure as a recursive call.
        if (proc->isFunction && !p.hasArgs && r.key == proc->name.toLower()) {
            r.kind = RefKind::Local;
            r.index = 0;
            return;
        }
    }
    if (r.key == QLatin1String("err")) {
        r.kind = RefKind::Constant;
        r.constant = in_.errObject;
        return;
    }
    const int g = in_.globalSlot(r.key);
    if (g >= 0) {
        r.kind = RefKind::Global;
        r.index = g;
        return;
    }
    if (const Builtin* b = findBuiltin(r.key)) {
        r.kind = RefKind::Builtin;
        r.builtin = b;
        return;
    }
    if (findConstant(r.key, r.constant)) {
        r.kind = RefKind::Constant;
        return;
    }
    // Names with arguments, and every unknown name in expression mode, are left to be bound when
    // the code runs instead of being declared.
    if (p.hasArgs || expression_) {
        r.kind = RefKind::Late;
        return;
    }
    if (optionExplicit_) {
        r.kind = RefKind::Undefined;
        return;
    }
    // Without Option Explicit, an unknown bare name becomes a new local of its procedure, added
    // after the declared locals, or a new global at global level.
    if (p.proc) {
        r.kind = RefKind::Local;
        r.index = p.proc->addLocal(r.name);
        return;
    }
    r.kind = RefKind::Global;
    r.index = in_.addGlobal(r.name);
}

} // namespace script
