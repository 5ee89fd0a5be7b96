#pragma once

#include "script/Ast.h"
#include "script/Lexer.h"

#include <QSet>
#include <memory>

namespace script {

class Interpreter;

// Parses a text into a Unit and resolves every name to a slot: a local of
// the procedure it appears in (parameters, Dim, and variables used without
// declaration), an entry of the global table, a built-in function or
// constant. Texts run by Execute are parsed in the scope of the calling
// procedure, so their names reach that procedure's locals.
class Parser
{
public:
    // scope: the procedure whose locals the text sees (Execute and Eval in a
    // procedure), or nullptr for global code. expression: parse one
    // expression (Eval) instead of statements.
    Parser(Interpreter& in, const QString& text, Procedure* scope, bool expression);
    std::shared_ptr<Unit> parse();

private:
    struct Pending
    {
        NameRef* ref;
        Procedure* proc;
        bool hasArgs;
    };

    // tokens
    const Token& peek(std::size_t ahead = 0) const;
    const Token& next();
    bool at(Tok kind) const { return peek().kind == kind; }
    bool atKw(Kw kw) const { return peek().kind == Tok::Keyword && peek().kw == kw; }
    bool atWord(const char* lower) const;
    void expect(Tok kind, int error);
    void expectKw(Kw kw, int error);
    [[noreturn]] void fail(int error) const;
    bool atEndOfStatement() const;
    void endOfStatement();
    void skipNewlines();

    // statements
    void parseTopLevel(Block& out);
    Block parseBlock(std::initializer_list<Kw> terminators);
    bool atBlockEnd(std::initializer_list<Kw> terminators) const;
    StmtPtr parseStatement();
    void parseSimpleStatements(Block& out, bool stopAtElse);
    StmtPtr parseIf();
    StmtPtr parseSelect();
    StmtPtr parseFor();
    StmtPtr parseDo();
    StmtPtr parseWhile();
    StmtPtr parseDim(bool redim);
    void parseConst(Block& out);
    StmtPtr parseIdentifierStatement();
    void parseProcedure(bool isFunction);

    // expressions
    ExprPtr parseExpression();
    // Operators of at least minLevel, by the table of levels in Parser.cpp.
    ExprPtr parseBinary(int minLevel);
    // One operand: a prefix Not or sign where minLevel allows it, else a
    // primary.
    ExprPtr parseOperand(int minLevel);
    ExprPtr parsePrimary();
    ExprPtr parsePostfix(ExprPtr base);
    ExprList parseArguments(); // after "(" up to and including ")"
    ExprPtr makeBinary(BinOp op, ExprPtr l, ExprPtr r);
    ExprPtr makeName(const Token& t, bool hasArgs, ExprList args);
    NameRef& track(NameRef& ref, bool hasArgs);

    void declareLocal(const QString& name, int line);
    void resolve();
    void resolveOne(const Pending& p);

    Interpreter& in_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    Procedure* scope_;
    bool expression_;
    Procedure* current_ = nullptr; // procedure being defined, else scope_
    std::shared_ptr<Unit> unit_;
    std::vector<Pending> pending_;
    QSet<QString> unitGlobals_; // names this text declares at global level
    QStringList unitGlobalNames_;
    bool optionExplicit_ = false;
    int depth_ = 0;
    int loopDepth_ = 0;
    int doDepth_ = 0;
    int forDepth_ = 0;
};

} // namespace script
