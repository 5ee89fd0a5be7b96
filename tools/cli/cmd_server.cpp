// Exchanges with the laboratory's web service: check-connection, query,
// script. They run on the program folder's context and deployment settings.
#include "CliCommand.h"
#include "app/Tdm.h"
#include "platform/core/Clock.h"
#include "platform/core/ConsolePrompts.h"
#include "platform/core/Error.h"
#include "server/RemoteCalls.h"
#include "server/WebTransport.h"

#include <algorithm>

namespace {
struct Context
{
    ConsolePrompts prompts;
    SystemClock clock;
    TDM dm{prompts, clock};
    Context() { dm.DataModuleCreate(); }
};

// The result as a text table: a header, a rule, one line per row.
void printTable(MemTable& t)
{
    const int maxWidth = 40;
    QVector<int> widths;
    for (const MemField& f : t.fields())
        widths << std::min<int>(maxWidth, int(f.name.size()));
    QVector<QStringList> cells;
    for (t.first(); !t.eof(); t.next()) {
        QStringList row;
        for (int i = 0; i < t.fieldCount(); ++i) {
            QString text = t.asText(t.field(i).name);
            text.replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (text.size() > maxWidth)
                text = text.left(maxWidth - 3) + QStringLiteral("...");
            widths[i] = std::max<int>(widths[i], int(text.size()));
            row << text;
        }
        cells << row;
    }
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
    cliOut(QStringLiteral("(%1 row%2)")
               .arg(cells.size())
               .arg(cells.size() == 1 ? QString() : QStringLiteral("s")));
}

int runCheckConnection(const QStringList&)
{
    Context c;
    const bool ok = CheckConnection(c.dm);
    cliOut(ok ? QStringLiteral("%1 answered").arg(c.dm.AckUrl)
              : QStringLiteral("%1 did not answer").arg(c.dm.AckUrl));
    const QString server = ResolveServer(c.dm);
    cliOut(server.isEmpty() ? QStringLiteral("no laboratory server answered")
                            : QStringLiteral("laboratory server: %1").arg(server));
    return ok && !server.isEmpty() ? 0 : 1;
}

int runQuery(const QStringList& args)
{
    if (args.isEmpty())
        throw KestrovaError(QStringLiteral("usage: query SQL"));
    Context c;
    RemoteSelect(c.dm, args.join(QLatin1Char(' ')));
    if (!c.dm.LastRequestOk)
        return 1;
    c.dm.vt.open();
    printTable(c.dm.vt);
    return 0;
}

int runScript(const QStringList& args)
{
    if (args.isEmpty())
        throw KestrovaError(QStringLiteral("usage: script SQL"));
    Context c;
    RemoteScript(c.dm, args.join(QLatin1Char(' ')));
    if (!c.dm.LastRequestOk)
        return 1;
    cliOut(QStringLiteral("accepted by %1").arg(c.dm.ServerUrl));
    return 0;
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
                                 runQuery});
CliRegistration script(QStringLiteral("script"),
                       CliCommand{QStringLiteral("script SQL"),
                                  QStringLiteral("run statements on the laboratory's database"),
                                  runScript});
} // namespace
