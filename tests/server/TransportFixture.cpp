/*
 * Sets up the transport tests with a fixed clock, deployment settings aimed at the fixture's own
 * laboratory simulator, and account 1234. It also supplies short time-outs once the context
 * starts, server-list text and files built from base addresses, and readers for the communication
 * log. SetUp runs before start, and the log helpers read whatever DebugFile.txt the started
 * context wrote.
 */
#include "TransportFixture.h"

#include "platform/core/TextLines.h"

// Each entry of the request's "fields" array is a [name, value] pair, and the first pair with that
// name wins.
QString requestField(const QJsonObject& request, const QString& name)
{
    for (const QJsonValue& f : request.value(QStringLiteral("fields")).toArray()) {
        if (f.toArray()[0].toString() == name)
            return f.toArray()[1].toString();
    }
    return QStringLiteral("<absent>");
}

void TransportTest::SetUp()
{
    ContextTest::SetUp();
    // A fixed time makes log headers, failure records and probe IDs reproducible.
    clock.set(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    // %3 fills four settings with the simulator's base address; MakerSite also gets a trailing
    // slash.
    writeDeployment(QStringLiteral("[WebService]\r\nUser=%1\r\nPassword=%2\r\n"
                                   "ReportsServer=%3\r\nRepositoryServer=%3\r\n"
                                   "MakerSite=%3/\r\nLabDatabase=127.0.0.1:VELTRAN\r\n"
                                   "CaFile=%4\r\n[Workstation]\r\nNumber=3\r\n")
                        .arg(LabsimProcess::user(), LabsimProcess::password(), sim.baseUrl(),
                             LabsimProcess::caFile()));
    setConfig(QStringLiteral("USER.ACCOUNT"), QStringLiteral("1234"));
}

void TransportTest::start(const QStringList& arguments)
{
    startContext(arguments);
    // Both clients give up after 2000 ms, so probes of a dead server end within the test.
    dm->web2.settings().timeoutMs = 2000;
    dm->download.settings().timeoutMs = 2000;
}

QString TransportTest::serverListText(const QStringList& backs, const QString& initLine)
{
    QString text = QStringLiteral("[INIT]\r\n");
    // A %1 in initLine becomes the number of addresses, so the default MAXADDR=%1 with two
    // addresses writes MAXADDR=2. An empty initLine leaves only the [INIT] header.
    if (!initLine.isEmpty())
        text += (initLine.contains(QStringLiteral("%1")) ? initLine.arg(backs.size()) : initLine) +
                QStringLiteral("\r\n");
    for (int i = 0; i < backs.size(); ++i) {
        // Sections are numbered from 1 and all share the simulator's service path. An empty
        // address writes "BACK=".
        text += QStringLiteral("[%1]\r\nBACK=%2\r\nWEB.SERVICE=%3\r\n")
                    .arg(i + 1)
                    .arg(backs[i], LabsimProcess::servicePath());
    }
    return text;
}

void TransportTest::writeServerList(const QStringList& backs, const QString& initLine)
{
    folder.write(QStringLiteral("servers_dns_emp.ini"), serverListText(backs, initLine).toUtf8());
}

QString TransportTest::deadServer()
{
    // Uses https on a loopback port that unusedLoopbackPort reports as free.
    return QStringLiteral("https://127.0.0.1:%1").arg(unusedLoopbackPort());
}

QStringList TransportTest::debugLines() const
{
    const QByteArray bytes = folder.read(QStringLiteral("DebugFile.txt"));
    // The log must be empty or end with CRLF, so a half-written last line fails the test.
    EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n"));
    return splitLines(QString::fromUtf8(bytes));
}

QStringList TransportTest::titlesInLog() const
{
    QStringList titles;
    for (const QString& line : debugLines()) {
        const qsizetype dash = line.indexOf(QStringLiteral(" - "));
        // Entry headers contain " - " and start without a space. Indented detail lines such as "
        // url : " are skipped.
        if (dash > 0 && !line.startsWith(QLatin1Char(' ')))
            titles << line.mid(dash + 3);
    }
    return titles;
}
