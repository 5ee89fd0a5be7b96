/*
 * Reads SQL text as plain characters to judge what an account may run, without calling the
 * database. SplitStatements walks the text one character at a time, keeps quoted runs whole and
 * puts a space in place of each comment. IsQuery and RefusedCorrectionStatement both use its
 * output and match the start of each statement with case-insensitive patterns.
 */
#include "SqlStatements.h"

#include <QRegularExpression>

QStringList SplitStatements(const QString& script)
{
    QStringList statements;
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        // Inside a quote, everything up to the matching quote character is kept, including ";". A
        // doubled quote such as 'it''s' closes the quote and opens it again at once.
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char('/') && script.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? script.size() : end + 1;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char('-') && script.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            // This lands on the newline, which ++i then skips. The space added below takes its
            // place.
            i = end < 0 ? script.size() : end;
            current += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement needs no ";". Text left in an unclosed quote is also kept here.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool IsQuery(const QString& sql)
{
    static const QRegularExpression query(QStringLiteral("^(SELECT|WITH)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QStringList statements = SplitStatements(sql);
    // "SELECT 1;" passes as one statement. "SELECT 1; DELETE FROM X" gives two statements and
    // fails. Empty text gives none and fails. Because of \b, "SELECTED" does not match.
    return statements.size() == 1 && query.match(statements.first()).hasMatch();
}

QString RefusedCorrectionStatement(const QString& script)
{
    static const QRegularExpression correction(QStringLiteral("^UPDATE\\s+PATFILE\\s+SET\\s"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Returns the statement trimmed and without its comments, not its original text. A script with
    // no statements refuses nothing.
    for (const QString& statement : SplitStatements(script)) {
        if (setTerm.match(statement).hasMatch() || !correction.match(statement).hasMatch())
            return statement;
    }
    return {};
}
