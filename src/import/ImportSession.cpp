/*
 * Gives one import run what it needs from the TDM context: the database, validation library,
 * clock, account and program folder. It also collects the run's log and passes each line to an
 * optional listener. The prepared statements are built lazily on first use, in a transaction of
 * their own that commits at once. Lookups and new ids then run either in the transaction the
 * folder run placed in work or in one opened for the call. The journal is built on the same
 * database at construction.
 */
#include "import/ImportSession.h"

#include "app/ConfigStore.h"
#include "app/LabIds.h"
#include "app/Tdm.h"
#include "import/ImportStatements.h"
#include "platform/core/Clock.h"
#include "platform/db/DirectTransaction.h"
#include "printing/ContextLabels.h"

ImportSession::ImportSession(TDM& dm, LogListener listener)
    : dm_(dm), listener_(std::move(listener)), journal_(dm.ibdb)
{}

ImportSession::~ImportSession() = default;

ImportStatements& ImportSession::statements()
{
    // The statements are built only once. If construction throws, statements_ stays null and the
    // next call tries again.
    if (!statements_) {
        dm_.config().TakeSharedSettings();
        DirectTransaction prepare(dm_.ibdb);
        statements_ = std::make_unique<ImportStatements>(prepare);
        prepare.commit();
    }
    return *statements_;
}

void ImportSession::log(const QString& line)
{
    // Every line in log_ ends in "\r\n", so lines "A" and "B" give "A\r\nB\r\n". The listener gets
    // the line without that ending.
    log_ += line + QStringLiteral("\r\n");
    if (listener_)
        listener_(line);
}

Database& ImportSession::db()
{
    return dm_.ibdb;
}

ValidationLibrary& ImportSession::script()
{
    return dm_.script;
}

const QString& ImportSession::programFolder() const
{
    return dm_.ExeDir;
}

QDate ImportSession::today() const
{
    return dm_.clock().today();
}

QDateTime ImportSession::now() const
{
    return dm_.clock().now();
}

QString ImportSession::accountNo() const
{
    return dm_.account.AccountNo;
}

QString ImportSession::findProcedure(const QString& code)
{
    ImportStatements& lookup = statements();
    // Joining the folder run's transaction lets the lookup see that file's own uncommitted reads
    // and writes.
    if (work)
        return lookup.findProcedure(*work, code);
    DirectTransaction own(dm_.ibdb);
    return lookup.findProcedure(own, code);
}

LabIdRecord ImportSession::nextLabId(DirectTransaction& transaction)
{
    // The new index and the remembered LAST.LABID are written in the caller's transaction, so they
    // commit or are dropped together with the patient's rows.
    const LabIdRecord ids =
        LabIdsFromNextIdx(statements().nextIdx(transaction), dm_.account.WorkstationNo,
                          dm_.clock().today(), dm_.ExeDir);
    statements().rememberLastLabId(transaction, dm_.config().workstation(), ids.RLABID);
    return ids;
}

void ImportSession::printLabels(int labId)
{
    PrintPatientLabels(LabelSourcesOf(dm_), ReadLabelPatient(dm_.ibdb, labId));
}
