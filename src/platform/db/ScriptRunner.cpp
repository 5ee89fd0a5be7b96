/*
 * Splits a script into statements with a character scanner that tracks the current terminator,
 * then sends them one by one through the connection, skipping COMMIT. splitStatements does all the
 * parsing: comments are dropped, quoted text is copied whole, and a SET TERM statement changes the
 * terminator instead of being returned. run wraps each server error with the start of the failing
 * statement.
 */
#include "platform/db/ScriptRunner.h"

#include "platform/core/Error.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QRegularExpression>

namespace {
bool isSetTerm(const QString& statement, QString* newTerm)
{
    static const QRegularExpression re(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(statement);
    if (!m.hasMatch())
        return false;
    *newTerm = m.captured(1);
    return true;
}

bool isCommit(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^\\s*COMMIT(\\s+WORK)?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}
} // namespace

QStringList ScriptRunner::splitStatements(const QString& script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;

    // finish closes the statement gathered so far. For example, "SET TERM ^ ;" under ";" yields
    // "SET TERM ^", which only sets term to "^".
    auto finish = [&]() {
        const QString s = current.trimmed();
        current.clear();
        if (s.isEmpty())
            return;
        QString t;
        if (isSetTerm(s, &t)) {
            term = t;
            return;
        }
        out << s;
    };

    while (i < n) {
        const QChar c = script[i];
        // A line comment is skipped up to, but not past, its newline, and a newline stands in for
        // it so that words on either side stay apart.
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment swallows the rest of the script.
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            current += c;
            ++i;
            while (i < n) {
                current += script[i];
                if (script[i] == quote) {
                    // A doubled quote inside the text is an escaped quote, not its end, and an
                    // unclosed quote runs to the end of the script.
                    if (i + 1 < n && script[i + 1] == quote) {
                        current += script[i + 1];
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            continue;
        }
        // The terminator is compared as an exact whole string, so it may be several characters
        // long.
        if (script.mid(i, term.size()) == term) {
            i += term.size();
            finish();
            continue;
        }
        // "SET TERM" itself ends with the terminator in force before it; a
        // line "SET TERM ^ ;" under terminator ";" is handled above.
        current += c;
        ++i;
    }
    finish();
    return out;
}

void ScriptRunner::run(const QString& script)
{
    const QStringList statements = splitStatements(script);
    for (const QString& s : statements) {
        if (isCommit(s))
            continue;
        try {
            db_.execute(s);
        } catch (const KestrovaError& e) {
            // Only the first 80 characters, with runs of whitespace collapsed, name the statement
            // in the message.
            QString head = s.left(80).simplified();
            throw KestrovaError(QStringLiteral("%1\nStatement: %2").arg(e.text(), head));
        }
    }
}

void ScriptRunner::runFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw KestrovaError(
            QStringLiteral("Cannot read the script \"%1\": %2").arg(path, f.errorString()));
    run(QString::fromUtf8(f.readAll()));
}
