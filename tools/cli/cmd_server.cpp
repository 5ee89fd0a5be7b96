// Exchanges with the laboratory's web service: check-connection, query,
// script. They run on the program folder's context and deployment settings.
#include "CliCommand.h"
#include "CliContext.h"
#include "platform/core/Error.h"
#include "server/RemoteCalls.h"
#include "server/ServerChoice.h"
#include "server/WebService.h"

#include <algorithm>

namespace {
using Context = CliContext;

// The result as a text table: a header, a rule, one line per row.
void printTable(MemTable& t)
{
    // Works in two passes. The first collects every cell and the widest text per column; the
    // second prints, so the columns line up. A column starts at its header's width, capped at 40.
    const int maxWidth = 40;
    QVector<int> widths;
    for (const MemField& f : t.fields())
        widths << std::min<int>(maxWidth, int(f.name.size()));
    QVector<QStringList> cells;
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < t.fieldCount(); ++i) {
            QString text = t.asText(t.field(i).name);
            // Carriage returns and line feeds become blanks, so a value that spans several lines
            // stays on one table line.
            text.replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            // Over-long cells are cut to 40 characters: a 55-character value becomes its first 37
            // characters plus "...".
            if (text.size() > maxWidth)
                text = text.left(maxWidth - 3) + QStringLiteral("...");
            widths[i] = std::max<int>(widths[i], int(text.size()));
            row << text;
        }
        cells << row;
    }
    // Pads each cell to its column's width and puts " | " between cells. The rule line below uses
    // "-+-", which is also three characters, so its crosses sit under the bars.
    const auto line = [&](const QStringList& values) {
        QString out;
        for (int i = 0; i < values.size(); ++i) {
            if (i)
                out += QStringLiteral(" | ");
            out += values[i].leftJustified(widths[i]);
        }
        cliOut(out);
    };
    QStringList header;
    QStringList rule;
    for (int i = 0; i < t.fieldCount(); ++i) {
        header << t.field(i).name;
        rule << QString(widths[i], QLatin1Char('-'));
    }
    line(header);
    cliOut(rule.join(QStringLiteral("-+-")));
    for (const QStringList& row : cells)
        line(row);
    // Pluralises the count: 1 gives "(1 row)", while 0 or 3 give "(0 rows)" or "(3 rows)".
    cliOut(QStringLiteral("(%1 row%2)")
               .arg(cells.size())
               .arg(cells.size() == 1 ? QString() : QStringLiteral("s")));
}

// Prints both lines whatever happens. The exit is 0 only when the ack address answered and a
// laboratory server was chosen.
int runCheckConnection(const QCommandLineParser&, const QStringList&)
{
    Context c;
    const WebService ws = WebServiceOf(c.dm);
    const bool ok = CheckConnection(ws);
    cliOut(ok ? QStringLiteral("%1 answered").arg(ws.addresses.AckUrl)
              : QStringLiteral("%1 did not answer").arg(ws.addresses.AckUrl));
    // ResolveServer runs even when the ack address failed, so the second line always reports the
    // server choice.
    const QString server = ResolveServer(ws).serverUrl;
    cliOut(server.isEmpty() ? QStringLiteral("no laboratory server answered")
                            : QStringLiteral("laboratory server: %1").arg(server));
    return ok && !server.isEmpty() ? 0 : 1;
}

// All positional words are joined with blanks, so "query SELECT COUNT(*) FROM T" needs no quotes
// around the SQL as a whole. A failed call exits with 1 without a table.
int runQuery(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        throw KestrovaError(QStringLiteral("usage: query SQL"));
    Context c;
    const RemoteResult result = RemoteSelect(c.dm, args.join(QLatin1Char(' ')));
    if (!result.ok())
        return 1;
    // Works on a copy of the result table, which is opened before printTable walks it from the
    // first row.
    MemTable table = *result.table;
    table.open();
    printTable(table);
    return 0;
}

// Statements return no table, so only the server that accepted them is printed.
int runScript(const QCommandLineParser& parser, const QStringList&)
{
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        throw KestrovaError(QStringLiteral("usage: script SQL"));
    Context c;
    const RemoteResult result = RemoteScript(c.dm, args.join(QLatin1Char(' ')));
    if (!result.ok())
        return 1;
    cliOut(QStringLiteral("accepted by %1").arg(result.serverUrl()));
    return 0;
}

// Shared by query and script. The "SQL..." syntax in the help shows that the argument may repeat.
void declareSql(QCommandLineParser& parser)
{
    parser.addPositionalArgument(QStringLiteral("SQL"),
                                 QStringLiteral("the SQL text; several arguments are joined "
                                                "with blanks"),
                                 QStringLiteral("SQL..."));
}

CliRegistration check(QStringLiteral("check-connection"),
                      CliCommand{QStringLiteral("check-connection"),
                                 QStringLiteral("ask the ack address, then choose a laboratory "
                                                "server as every call does"),
                                 runCheckConnection});
CliRegistration query(QStringLiteral("query"),
                      CliCommand{QStringLiteral("query SQL"),
                                 QStringLiteral("run a query on the laboratory's database and "
                                                "print the result as a table"),
                                 runQuery, declareSql});
CliRegistration script(QStringLiteral("script"),
                       CliCommand{QStringLiteral("script SQL"),
                                  QStringLiteral("run statements on the laboratory's database"),
                                  runScript, declareSql});
} // namespace
