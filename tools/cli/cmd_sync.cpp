// The start-up check for a terminal: what the program does five seconds
// after the login, without windows, so that a site can refresh a
// workstation's reference data by hand.
#include "CliCommand.h"
#include "CliContext.h"
#include "server/sync/StartupCheck.h"

namespace {
// The check's status lines, printed as they come.
class PrintedProgress final : public SyncProgress
{
public:
    // Only the status lines reach the terminal. The panel calls have nothing to show there and do
    // nothing.
    void showPanel() override {}
    void setStatus(const QString& status) override { cliOut(status); }
    void hidePanel() override {}
};

// Runs the check, then prints the stored lines, then the failed lines. Connection details follow
// only when the check reached the service. The exit code comes from report.ok(), not from what was
// printed.
int runSync(const QCommandLineParser&, const QStringList&)
{
    CliContext c;
    PrintedProgress progress;
    const StartupCheckReport report = RunStartupCheck(c.dm, progress);
    for (const QString& line : report.stored)
        cliOut(QStringLiteral("stored: %1").arg(line));
    for (const QString& line : report.failed)
        cliOut(QStringLiteral("failed: %1").arg(line));
    if (report.connected) {
        cliOut(QStringLiteral("laboratory server: %1")
                   .arg(c.dm.addresses.ServerUrl.isEmpty() ? QStringLiteral("none answered")
                                                           : c.dm.addresses.ServerUrl));
        if (report.newVersion)
            cliOut(QStringLiteral("new version offered: %1")
                       .arg(QString(*report.newVersion)
                                .replace(QLatin1Char('\n'), QStringLiteral("; "))));
        // A failed price query is tested first, so it is reported as a failure rather than as "not
        // open to this account".
        cliOut(report.priceRightFailed ? QStringLiteral("prices: the query failed")
               : report.priceRight     ? QStringLiteral("prices: the account may see its prices")
                                       : QStringLiteral("prices: not open to this account"));
        if (!report.messageAddress.isEmpty())
            cliOut(QStringLiteral("message page: %1").arg(report.messageAddress));
    }
    return report.ok() ? 0 : 1;
}

CliRegistration sync(QStringLiteral("sync"),
                     CliCommand{QStringLiteral("sync"),
                                QStringLiteral("run the start-up check: report the start, bring "
                                               "configuration, account data, departments, "
                                               "catalogue and usage counters up to date; exit 1 "
                                               "when something failed"),
                                runSync});
} // namespace
