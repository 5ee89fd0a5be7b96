#pragma once

#include <QString>
#include <QStringList>

class Database;

// Runs a SQL script statement by statement on an open connection. The
// script may switch its statement terminator with "SET TERM x ;" so that
// procedure bodies can hold semicolons. "COMMIT" and "COMMIT WORK" are
// accepted and skipped, since every statement is committed at once.
// Comments (-- to the end of a line, /* ... */) and quoted texts are
// respected when looking for the terminator.
class ScriptRunner
{
public:
    explicit ScriptRunner(Database& db) : db_(db) {}

    // Splits a script into its statements (without terminators), dropping
    // SET TERM lines and empty statements.
    static QStringList splitStatements(const QString& script);

    // Runs every statement in order; the first one the server rejects ends
    // the run with a KestrovaError naming it. Statements already run stay done.
    void run(const QString& script);
    void runFile(const QString& path);

private:
    Database& db_;
};
