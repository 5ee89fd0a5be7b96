/*
 * Runs the start-up check: tests the connection, copies the laboratory's configuration and, only
 * when that worked, reports the access, copies the account data and reloads departments, catalogue
 * and usage counters when their versions or dates call for it. After that it reopens the working
 * data or runs the forced update, asks for the price right and reads the message page. Each piece
 * runs through attempt, so a local KestrovaError is recorded, shown once, and the check goes on;
 * note files each outcome into the report's stored or failed list. The catalogue is closed early
 * and opened again only by the reopen at the end.
 */
#include "server/sync/StartupCheck.h"

#include "app/ConfigKeys.h"
#include "app/Tdm.h"
#include "entry/ProcedureSelection.h"
#include "platform/core/Clock.h"
#include "platform/core/Error.h"
#include "platform/core/SettingValues.h"
#include "platform/core/UserPrompts.h"
#include "platform/net/WebAddress.h"
#include "server/WebService.h"
#include "server/account/PriceRights.h"
#include "server/sync/SettingDate.h"

#include <QSet>

namespace {
// With stored 12 and skipped 2 and "rows", the text is "12 rows, 2 refused"; with none skipped the
// refused part is left out.
QString countText(const SyncOutcome& out, const QString& what)
{
    QString text = QStringLiteral("%1 %2").arg(out.stored).arg(what);
    if (out.skipped > 0)
        text += QStringLiteral(", %1 refused").arg(out.skipped);
    return text;
}

class Check
{
public:
    Check(TDM& dm, SyncProgress& progress) : dm_(dm), parts_(SyncPartsOf(dm)), progress_(progress)
    {}

    StartupCheckReport run()
    {
        progress_.showPanel();
        // On no connection the panel is hidden and the report returns with connected still false;
        // nothing else runs.
        if (!CheckConnection(parts_.ws)) {
            dm_.ShowNotice(QStringLiteral("Check Internet connection"),
                           QStringLiteral("Try later"));
            progress_.hidePanel();
            report_.failed << QStringLiteral("connection: the laboratory did not answer at %1")
                                  .arg(dm_.addresses.AckUrl);
            return report_;
        }
        report_.connected = true;
        progress_.setStatus(QStringLiteral("Check Server connection..."));
        // The catalogue stays closed while its parts are loaded and is read
        // once at the end, with the working data.
        dm_.tbProcs.close();

        // Run through call, so a failed call is shown and the answering server kept, as a manual
        // sync does.
        const Outcome web = call(QStringLiteral("configuration"), [this] {
            return SyncWebConfig(parts_.ws, parts_.db, parts_.config);
        });
        // An empty Outcome means a local error stopped the sync; that also counts as not copied.
        report_.webConfig = web && web->ok;
        if (report_.webConfig) {
            note(QStringLiteral("configuration"), web, countText(*web, QStringLiteral("keys")));
            bringUpToDate();
        } else {
            dm_.ShowNotice(QStringLiteral("Check Internet connection port 443"),
                           QStringLiteral("Try later"));
            report_.failed << QStringLiteral(
                "configuration: the laboratory's configuration could not be copied; the access "
                "report, account data, departments, catalogue and usage counters were skipped");
        }

        progress_.hidePanel();
        // With the forced flag, ForcedUpdate reloads departments, catalogue and this account's
        // counters whatever their versions, and reopens the working data itself.
        if (dm_.config().Flag(Config::ProceduresForced)) {
            attempt(QStringLiteral("forced update"), [this] {
                const QList<SyncOutcome> done = ForcedUpdate(parts_, progress_);
                const QString names[] = {QStringLiteral("departments (forced)"),
                                         QStringLiteral("catalogue (forced)"),
                                         QStringLiteral("usage counters (forced)")};
                // done holds the three outcomes in the order the names list them, so names[i]
                // labels done[i].
                for (int i = 0; i < done.size(); ++i)
                    note(names[i], done[i], countText(done[i], QStringLiteral("rows")));
            });
        } else {
            attempt(QStringLiteral("working data"), [this] {
                // A false result means the patient being typed could not be stored; it is reported
                // as a stored note, not a failure.
                if (!ReopenWorkingData(parts_.db, parts_.patients))
                    report_.stored << QStringLiteral(
                        "working data: the patient being typed was left open; the catalogue "
                        "was read again");
            });
        }
        attempt(QStringLiteral("price right"), [this] {
            const PriceRightsAnswer rights = QueryPriceRights(dm_);
            report_.priceRight = rights.mayView;
            report_.priceRightFailed = !rights.answered;
            // A query that went unanswered is noted apart from a right that was refused.
            if (!rights.answered)
                report_.failed << QStringLiteral(
                    "price right: the laboratory did not answer the query");
        });
        attempt(QStringLiteral("message page"),
                [this] { report_.messageAddress = MessageAddress(parts_.config, dm_.clock()); });
        return report_;
    }

private:
    // Steps 5 to 11: what runs once the laboratory's configuration arrived.
    void bringUpToDate()
    {
        ConfigStore& config = dm_.config();
        const Outcome access = call(QStringLiteral("access report"), [this] {
            return ReportAccess(parts_.ws, dm_.account.WorkstationNo);
        });
        // note ignores an empty Outcome, so a local error here adds nothing beyond what attempt
        // recorded.
        note(QStringLiteral("access report"), access, QStringLiteral("sent"));

        progress_.setStatus(QStringLiteral("Checking for updates..."));
        // The panel is shown again for the updates below; each RunReferenceSync shows and hides it
        // by itself as well.
        progress_.showPanel();
        const Outcome account = call(QStringLiteral("account data"), [this] {
            return SyncAccountData(parts_.ws, parts_.db, parts_.config, dm_.account.AccountNo);
        });
        if (account)
            note(QStringLiteral("account data"), account,
                 countText(*account, QStringLiteral("keys")));
        // The account fields are read back from the configuration only after a successful copy;
        // otherwise they keep their values.
        if (account && account->ok) {
            dm_.account.AccountPhone = config.GetConfig(Config::UserPhone1);
            dm_.account.AccountFax = config.GetConfig(Config::UserFax1);
            dm_.account.AccountId = config.GetConfig(Config::UserAccountId);
            dm_.account.AccountEmail = config.GetConfig(Config::UserEmail1);
        }

        versioned(QStringLiteral("departments"), Config::DeptsVersion, Config::DeptsLocal,
                  ReferenceData::Departments, QStringLiteral("departments"));
        versioned(QStringLiteral("catalogue"), Config::ProceduresVersion, Config::ProceduresLocal,
                  ReferenceData::Procedures, QStringLiteral("procedures"));
        usageCounters();

        const QString offered = config.GetConfig(Config::ProgramVersion);
        // A new version is offered only when the laboratory's version differs from this program's
        // and UPDATE's address is a web address.
        if (offered != TDM::ProgramVersion() && IsWebAddress(config.GetConfig(Config::UpdateUrl)))
            report_.newVersion = QStringLiteral("Current Version ") + TDM::ProgramVersion() +
                                 QLatin1Char('\n') + QStringLiteral("New version available ") +
                                 offered;
    }

    // Departments or catalogue: loaded when the laboratory's version differs
    // from the one loaded (or after a schema upgrade); the loaded version is
    // stored only when the load succeeded.
    void versioned(const QString& name, const ConfigKey& version, const ConfigKey& loaded,
                   ReferenceData data, const QString& rows)
    {
        ConfigStore& config = dm_.config();
        const QString offered = config.GetConfig(version);
        // The same version as the one loaded skips the reload unless the schema was upgraded.
        if (offered == config.GetConfig(loaded) && !dm_.SchemaUpgraded)
            return;
        // step, not call: RunReferenceSync already finishes its own call, so call would show the
        // failure twice.
        const Outcome out = step(name, [&] { return RunReferenceSync(parts_, progress_, data); });
        if (!out)
            return;
        note(name, out, countText(*out, rows) + QStringLiteral(", version \"%1\"").arg(offered));
        // The loaded version is stored only after a successful load, inside attempt so that a
        // write error is recorded and the check goes on.
        if (out->ok)
            attempt(name, [&] { config.AddConfig(loaded, offered); });
    }

    // This account's counters when their date is older than UPDATEDAYS or no
    // procedure has a count; all accounts' when there is no valid date or
    // the schema was upgraded. The date is stored after a successful load.
    void usageCounters()
    {
        ConfigStore& config = dm_.config();
        // A missing or non-numeric UPDATEDAYS counts as 30.
        const int days = WholeNumberOr(config.GetConfig(Config::ProceduresUpdateDays), 30);
        const QDate today = dm_.clock().today();
        const std::optional<QDate> last = SettingDate(config.GetConfig(Config::ProceduresCounter));
        ReferenceData data = ReferenceData::AllCounters;
        if (last && !dm_.SchemaUpgraded) {
            // With 30 days, a date 20 days old and some counted procedure, nothing is loaded; a
            // date 40 days old, or no counts, loads this account's counters.
            if (last->daysTo(today) <= days && CountUsedProcedures(dm_) > 0)
                return;
            data = ReferenceData::AccountCounters;
        }
        const QString name = data == ReferenceData::AllCounters
                                 ? QStringLiteral("usage counters (all accounts)")
                                 : QStringLiteral("usage counters (this account)");
        const Outcome out = step(name, [&] { return RunReferenceSync(parts_, progress_, data); });
        if (!out)
            return;
        note(name, out, countText(*out, QStringLiteral("procedures counted")));
        if (out->ok)
            attempt(name, [&] {
                // Stored as MM/dd/yyyy, the form SettingDate reads back on the next start.
                config.AddConfig(Config::ProceduresCounter,
                                 today.toString(QStringLiteral("MM/dd/yyyy")));
            });
    }

    // What a synchronisation did; nothing when a local error stopped it
    // (that error is recorded already).
    using Outcome = std::optional<SyncOutcome>;

    template <typename Work> Outcome step(const QString& name, Work&& work)
    {
        Outcome out;
        // out stays empty when work throws, because the assignment never happens.
        attempt(name, [&] { out = work(); });
        return out;
    }

    // A synchronisation the check runs itself: its call is finished (a
    // failure shown, the server kept) as a manual one finishes its own.
    template <typename Work> Outcome call(const QString& name, Work&& work)
    {
        // The call is finished only when the sync returned an outcome.
        Outcome out = step(name, std::forward<Work>(work));
        if (out)
            FinishSyncCall(parts_, *out);
        return out;
    }

    // Runs a piece of the check; a local error (database, file, an account
    // number that is not a whole number) is shown once and recorded, and the
    // check goes on with its next step.
    template <typename Work> bool attempt(const QString& name, Work&& work)
    {
        try {
            work();
            return true;
        } catch (const KestrovaError& e) {
            report_.failed << QStringLiteral("%1: %2").arg(name, e.text());
            // An error text is shown only the first time it comes up, but every occurrence is
            // recorded under its step's name.
            if (!shownErrors_.contains(e.text())) {
                shownErrors_.insert(e.text());
                dm_.prompts().ShowError(e.text());
            }
        }
        return false;
    }

    void note(const QString& name, const Outcome& out, const QString& detail)
    {
        if (!out)
            return;
        if (out->ok)
            report_.stored << QStringLiteral("%1: %2").arg(name, detail);
        else
            report_.failed << QStringLiteral("%1: %2").arg(name, out->error);
    }

    TDM& dm_;
    // The parts are taken once when the check is built, so every step uses the web service as it
    // was then.
    const SyncParts parts_;
    SyncProgress& progress_;
    StartupCheckReport report_;
    // The error texts already shown in this check, so that a repeated error is not shown again.
    QSet<QString> shownErrors_;
};
} // namespace

StartupCheckReport RunStartupCheck(TDM& dm, SyncProgress& progress)
{
    // A new Check per run, so the report and the shown errors start empty each time.
    return Check(dm, progress).run();
}
