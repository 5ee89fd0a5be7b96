#include "import/ImportSession.h"

#include "app/Tdm.h"
#include "entry/PatientIds.h"
#include "entry/ProcedureSelection.h"
#include "platform/core/Clock.h"
#include "printing/ContextLabels.h"

ImportSession::ImportSession(TDM& dm, LogListener listener)
    : dm_(dm), listener_(std::move(listener))
{}

void ImportSession::log(const QString& line)
{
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

QString ImportSession::findProcedure(const QString& code) const
{
    return FindProcedureCode(dm_, code);
}

LabIdRecord ImportSession::nextLabId()
{
    return NextLabId(dm_);
}

void ImportSession::printLabels(int labId)
{
    PrintPatientLabels(LabelSourcesOf(dm_), ReadLabelPatient(dm_.ibdb, labId));
}
